// The text form of dictionaries: parsing, loading, saving, the form, the header and the compatibility
// check.

#include "documents/Dictionary.h"

#include "documents/XmlDocument.h"
#include "foundation/File.h"
#include "foundation/FileReplacement.h"
#include "foundation/Logger.h"
#include "foundation/Version.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include <unistd.h>

namespace zevo
{

namespace
{

// How much of a refused document the refusal shows.
constexpr size_t excerptLength = 160;

void logLine(const std::string& text)
{
    if (Logger* logger = getLogger())
        logger->logText(3, text);
}

std::mutex& ownerLock()
{
    static std::mutex lock;
    return lock;
}

std::function<DocumentOwner()>& ownerFunction()
{
    static std::function<DocumentOwner()> owner;
    return owner;
}

std::string creatorRefusal(const std::string& creator, const std::string& documentText)
{
    return "These settings were created by " + creator + " and cannot be loaded." + "\n\n" +
           documentText.substr(0, excerptLength);
}

} // namespace

void setDocumentOwner(std::function<DocumentOwner()> owner)
{
    std::lock_guard<std::mutex> guard(ownerLock());
    ownerFunction() = std::move(owner);
}

Dictionary::Dictionary(File& file) : Dictionary()
{
    load(file);
}

bool Dictionary::adopt(const std::string& given, Document fresh, const std::string& source)
{
    // A terminating zero, as a C text or a chunk may carry it, is not part of the document.
    std::string_view text = given;
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    if (const std::string why = fresh->read(text); !why.empty())
    {
        logLine("Dictionary: " + source + " is not a well-formed document: " + why);
        return false;
    }
    TiXmlNode* at = fresh->FirstChildElement("dict");
    if (at == nullptr)
        at = fresh.get();
    replaceDocument(std::move(fresh), at);
    detectForm();
    return true;
}

bool Dictionary::parse(const std::string& text)
{
    Document fresh = std::make_shared<XmlDocument>();
    TiXmlNode* standard = fresh->LinkEndChild(new TiXmlDeclaration("1.0", "", "no"));
    if (!adopt(text, std::move(fresh), "the text"))
        return false;
    // A text with a declaration of its own keeps that one alone: a second declaration would make a
    // saved file that other XML readers refuse.
    for (const TiXmlNode* next = standard->NextSibling(); next != nullptr; next = next->NextSibling())
        if (next->ToDeclaration() != nullptr)
        {
            document_->RemoveChild(standard);
            break;
        }
    return true;
}

bool Dictionary::load(File& file)
{
    if (!file.exists())
        return false;
    const std::string path = file.path();
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
    {
        logLine("Dictionary: cannot read " + path);
        return false;
    }
    return adopt(text, std::make_shared<XmlDocument>(), path);
}

bool Dictionary::save(File& file) const
{
    const std::string path = file.path();
    if (path.empty() || !document_)
        return false;

    // Written beside the file, then renamed over it, so the file is always whole.
    const auto writeDocument = [this](int descriptor)
    {
        // The stream has a descriptor of its own to close, and leaves the file's to the replacement.
        const int own = ::dup(descriptor);
        FILE* out = own < 0 ? nullptr : ::fdopen(own, "w");
        if (out == nullptr)
        {
            const int failure = errno;
            if (own >= 0)
                ::close(own);
            return failure;
        }
        bool written = document_->write(out);
        written = std::fflush(out) == 0 && written && std::ferror(out) == 0;
        written = std::fclose(out) == 0 && written;
        return written ? 0 : errno != 0 ? errno : EIO;
    };
    const int error = replaceFile(path, writeDocument);
    if (error != 0)
    {
        logLine("Dictionary: cannot write " + path + ": " + std::strerror(error));
        return false;
    }
    return true;
}

void Dictionary::detectForm()
{
    readTyped_ = false;
    writeTyped_ = false;
    const TiXmlElement* own = element();
    if (own == nullptr || own->ValueStr() != "dict")
        return;
    std::string format;
    if (!findText("file-format", "string", 0, "value", false, true, format))
        readTyped_ = true;
    else
        readTyped_ = Version(format) < Version(0, 6);
}

bool Dictionary::checkCompatibility(std::string& message, const std::string& pluginName,
                                    const Version& fileFormat)
{
    detectForm();
    std::string creator = "an unknown plugin", version;
    getInfo(creator, version);
    std::string format;
    get("file-format", format);

    if (creator != pluginName)
    {
        message = creatorRefusal(creator, toString());
        return false;
    }
    // A later format is taken: only an older first number means the values may not be read as ours.
    if (Version(format).getMajor() >= fileFormat.getMajor())
        return true;
    const std::string shown = format.empty() ? "unspecified" : format;
    message = "These settings were created by an older version of " + creator + " and cannot be loaded.\n" +
              "(Format is " + shown + ", this plugin requires " + fileFormat.toString() + " or newer.)";
    return false;
}

bool Dictionary::checkCompatibility(std::string& message)
{
    std::function<DocumentOwner()> owner;
    {
        std::lock_guard<std::mutex> guard(ownerLock());
        owner = ownerFunction();
    }
    if (!owner)
    {
        // Nobody may load plug-in state: refuse as a document of another creator.
        std::string creator = "an unknown plugin", version;
        getInfo(creator, version);
        message = creatorRefusal(creator, toString());
        return false;
    }
    const DocumentOwner identity = owner();
    return checkCompatibility(message, identity.pluginName, Version(identity.fileFormatVersion));
}

} // namespace zevo
