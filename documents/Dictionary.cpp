/*
 * Presents one node of a shared TinyXML document as a store of keyed values. Reads know two forms:
 * typed, where an element's tag is the value's type and its "name" the key, and plain, where the
 * tag is the key. A read goes through findText to pick the entry and its text, then through
 * fromText; writes go through writeValue in the plain form. Views share the document, so a write
 * through one shows in the others, whereas assign and clear move this object to a fresh document
 * and leave its earlier views on the old one.
 */
#include "documents/Dictionary.h"

#include "documents/XmlDocument.h"
#include "foundation/Logger.h"
#include "foundation/StringUtilities.h"
#include "foundation/Utf8.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <locale>
#include <new>
#include <sstream>

namespace zevo
{

namespace
{

std::shared_ptr<XmlDocument> declaredDocument()
{
    auto document = std::make_shared<XmlDocument>();
    // The document owns the declaration from here on. It counts as a child node, so code that
    // walks a document's children has to step over it, as assign and appendDocument do.
    document->LinkEndChild(new TiXmlDeclaration("1.0", "", "no"));
    return document;
}

// What a document holds of a text: the text up to its first zero, in UTF-8 (bytes that are not UTF-8
// read as Windows-1252), so that a saved document always loads again.
std::string storedText(const std::string& text)
{
    // Without a zero, find gives npos and substr keeps the whole text.
    return toUtf8(std::string_view(text).substr(0, text.find('\0')));
}

// The tag that a typed entry of this C++ type carries. Both signed integer widths share "integer",
// and float and double share "float"; the plain form does not look at it.
template <class T>
constexpr const char* typedTag()
{
    if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "index";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else
        return "integer";
}

// Null for a missing node, a node that is no element (a text, a comment, the document) and a
// missing attribute alike. The pointer leads into the element, so use it before the attribute
// changes.
const std::string* attributeOf(const TiXmlNode* node, const std::string& name)
{
    const TiXmlElement* element = node != nullptr ? node->ToElement() : nullptr;
    return element != nullptr ? element->Attribute(name) : nullptr;
}

// A signed decimal: leading blanks, a sign, digits up to the first other character; none give 0.
int64_t leadingInteger(const std::string& text, bool& hasDigits)
{
    size_t i = 0;
    // The cast matters: isspace is undefined for a negative char, which bytes from 128 up can be.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    hasDigits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        hasDigits = true;
        // The cap of 2^40 keeps value * 10 within 64 bits however many digits follow. It lies
        // above the range of int32_t and uint32_t, so saturated still clamps such a number and
        // hasClone matches it to no index.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
    }
    return negative ? -value : value;
}

int32_t saturated(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The entry's text: the named attribute, else its text, else its first child element's "value".
bool entryText(const TiXmlElement* entry, const std::string& attribute, std::string& text)
{
    if (entry == nullptr)
        return false;
    // An attribute that is present but empty still counts as the text, unlike the first child's
    // "value" below, which must not be empty.
    if (const std::string* value = entry->Attribute(attribute))
    {
        text = *value;
        return true;
    }
    // Just the first child is looked at: a comment in front of the text hides it, since a comment
    // is neither a text nor an element.
    const TiXmlNode* first = entry->FirstChild();
    if (first == nullptr)
        return false;
    if (const TiXmlText* content = first->ToText())
    {
        text = content->ValueStr();
        return true;
    }
    const std::string* value = attributeOf(first, "value");
    if (value != nullptr && !value->empty())
    {
        text = *value;
        return true;
    }
    return false;
}

// An empty tag or name places no condition, so with both empty each element is a candidate. That
// is how lookups by index alone are made.
bool isCandidate(const TiXmlElement* element, const std::string& tag, const std::string& name)
{
    if (!tag.empty() && element->ValueStr() != tag)
        return false;
    if (name.empty())
        return true;
    // The std::string argument selects the overload that answers a std::string pointer; a plain
    // literal would select the one answering a char pointer.
    const std::string* own = element->Attribute(std::string("name"));
    return own != nullptr && *own == name;
}

// An element without "clone" does not match. A "clone" without digits reads as 0 and so matches
// index 0.
bool hasClone(const TiXmlElement* element, uint32_t index)
{
    const std::string* clone = element->Attribute(std::string("clone"));
    bool digits = false;
    return clone != nullptr && leadingInteger(*clone, digits) == int64_t{index};
}

// By position, the entry at position index among the candidates. Else by the key rule: the first
// candidate whose "clone" is index, else the first at position index or later.
TiXmlElement* findElement(const TiXmlNode* parent, const std::string& tag, const std::string& name,
                          uint32_t index, bool byPosition = false)
{
    if (parent == nullptr)
        return nullptr;
    uint32_t k = 0;
    // Both tests run in a single pass and the earlier hit wins: for index 1, two candidates
    // without "clone" in front of one with clone 1 give the second of them. The const_cast lets
    // the same search serve const readers and writers.
    for (const TiXmlElement* child = parent->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        if (isCandidate(child, tag, name) && ((!byPosition && hasClone(child, index)) || k++ == index))
            return const_cast<TiXmlElement*>(child);
    return nullptr;
}

// The entry of a key: in the typed form an element of the type's tag with the key as its "name", in
// the plain form the element named by the key.
TiXmlElement* findKeyed(const TiXmlNode* parent, bool typed, const std::string& typedTag,
                        const std::string& key, uint32_t index, bool byPosition = false)
{
    // In the plain form an empty key matches elements of any tag, so the index then picks among
    // all child elements; in the typed form it picks among those of the type's tag.
    return typed ? findElement(parent, typedTag, key, index, byPosition)
                 : findElement(parent, key, "", index, byPosition);
}

// The entry's "display" attribute; false, out unchanged, when there is no entry or no such attribute.
bool displayOf(const TiXmlElement* entry, std::string& out)
{
    const std::string* text = attributeOf(entry, "display");
    if (text == nullptr)
        return false;
    out = *text;
    return true;
}

// Counts nodes of every kind, texts and comments included, where findElement counts elements. An
// index past the end gives null.
TiXmlNode* childNode(const TiXmlNode* parent, uint32_t i)
{
    if (parent == nullptr)
        return nullptr;
    for (const TiXmlNode* child = parent->FirstChild(); child != nullptr; child = child->NextSibling())
        if (i-- == 0)
            return const_cast<TiXmlNode*>(child);
    return nullptr;
}

// Counts the same nodes that childNode steps through, so each index below this count has a node
// there.
uint32_t countNodes(const TiXmlNode* parent)
{
    uint32_t count = 0;
    if (parent != nullptr)
        for (const TiXmlNode* child = parent->FirstChild(); child != nullptr; child = child->NextSibling())
            ++count;
    return count;
}

// Whether a name may be written; a refused one is logged.
bool admitName(const char* what, const std::string& name)
{
    // Writers call this before they create or change anything, so a refused name leaves the
    // document as it was.
    if (Dictionary::isXmlName(name))
        return true;
    if (Logger* logger = getLogger())
        logger->log(3, "Dictionary: %s \"%s\" is no XML name; nothing written", what, name.c_str());
    return false;
}

// Appends a child and answers it, or null (and frees it) when the parent refuses.
TiXmlNode* append(TiXmlNode* parent, TiXmlNode* child)
{
    if (child == nullptr)
        return nullptr;
    // A null parent counts as a refusal, so callers may pass element() untested and the child is
    // still freed. Once linked, the child belongs to the parent and must not be deleted by the
    // caller.
    TiXmlNode* linked = parent != nullptr ? parent->LinkEndChild(child) : nullptr;
    if (linked == nullptr)
        delete child;
    return linked;
}

TiXmlElement* appendElement(TiXmlNode* parent, TiXmlElement* child)
{
    TiXmlNode* linked = append(parent, child);
    return linked != nullptr ? linked->ToElement() : nullptr;
}

} // namespace

// --- Construction and state ----------------------------------------------------------------------

Dictionary::Dictionary() : document_(declaredDocument())
{
    node_ = append(document_.get(), new TiXmlElement("dict"));
}

// The base is built afresh instead of copied, so the new object does not take over the base state
// of the other. The content is a deep copy in a document of its own.
Dictionary::Dictionary(const Dictionary& other) : SharedObject()
{
    assign(other);
}

Dictionary::Dictionary(const std::string& text) : Dictionary()
{
    parse(text);
}

// The view holds the document, which keeps the node alive; the node must therefore belong to that
// document.
Dictionary::Dictionary(Document document, TiXmlNode* node, bool readTyped, bool writeTyped)
    : document_(std::move(document)), node_(node), readTyped_(readTyped), writeTyped_(writeTyped)
{
}

Dictionary& Dictionary::operator=(const Dictionary& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

Dictionary::~Dictionary() = default;

// Both members change together because node_ points into document_. If this was the last holder,
// the old document and its nodes are freed here, so whatever is needed from them must be copied
// before the call.
void Dictionary::replaceDocument(Document newDocument, TiXmlNode* at)
{
    document_ = std::move(newDocument);
    node_ = at;
}

void Dictionary::assign(const Dictionary& other)
{
    // A source without a node has nothing to clone: the result is an empty dictionary in the plain
    // form, whatever form the source had.
    if (other.node_ == nullptr)
    {
        clear();
        return;
    }
    // Copy first: other may be this view or stand in this view's document.
    Document copy = declaredDocument();
    TiXmlNode* at = nullptr;
    // A view of a whole document is copied child by child, because a document cannot be linked
    // below another. Its declaration is left out, as the fresh document already has one.
    if (other.node_->ToDocument() != nullptr)
    {
        for (const TiXmlNode* child = other.node_->FirstChild(); child != nullptr;
             child = child->NextSibling())
            if (child->ToDeclaration() == nullptr)
                append(copy.get(), child->Clone());
        at = copy.get();
    }
    else
        at = append(copy.get(), other.node_->Clone());
    const bool typed = other.readTyped_, typedWrites = other.writeTyped_;
    replaceDocument(std::move(copy), at);
    readTyped_ = typed;
    writeTyped_ = typedWrites;
}

// The new root is complete before the old document is let go. Views handed out earlier keep the
// old content and no longer see changes made here.
void Dictionary::clear()
{
    Document fresh = declaredDocument();
    TiXmlNode* root = append(fresh.get(), new TiXmlElement("dict"));
    replaceDocument(std::move(fresh), root);
    readTyped_ = writeTyped_ = false;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    // Without a node, a dictionary equals just another one without a node.
    if (node_ == nullptr || other.node_ == nullptr)
        return node_ == other.node_;
    // Differing numbers of direct children settle the question without printing. Otherwise the
    // printed forms decide, so the order of children and attributes matters, while the typed and
    // plain flags do not.
    return countNodes(node_) == countNodes(other.node_) && toString() == other.toString();
}

// Null when the view stands on a text or on the document itself. Writers start from here, so such
// views refuse new entries.
TiXmlElement* Dictionary::element() const
{
    return node_ != nullptr ? node_->ToElement() : nullptr;
}

// The view takes over this dictionary's forms as they are now; later changes to the flags do not
// reach it. Callers pass lookup results straight in, since a null node gives a null view.
Dictionary::View Dictionary::makeView(TiXmlNode* at) const
{
    if (at == nullptr)
        return nullptr;
    try
    {
        return View(new Dictionary(document_, at, readTyped_, writeTyped_));
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory looks the same to the caller as an entry that was not found.
        return nullptr;
    }
}

// --- Number text ---------------------------------------------------------------------------------

template <DictionaryValue T>
std::string Dictionary::toText(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else
    {
        std::ostringstream out;
        // The classic locale keeps the decimal point a point and adds no digit grouping, whatever
        // locale the program has set.
        out.imbue(std::locale::classic());
        out.precision(16);
        // Fixed form with 16 decimals: 0.5 becomes 0.5000000000000000, and 1e-20 becomes all
        // zeros. Integers are unaffected, and booleans are written as true or false.
        out << std::fixed << std::right << std::boolalpha << value;
        return out.str();
    }
}

template <DictionaryValue T>
bool Dictionary::fromText(const std::string& text, T& out)
{
    if constexpr (std::is_same_v<T, std::string>)
    {
        out = text;
        return true;
    }
    else
    {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        // Read into a local because a failing stream may overwrite its target; out changes on
        // success alone. Text after the value is ignored, so "12 px" gives the integer 12, while
        // "1" is no boolean and fails.
        T value{};
        in >> std::boolalpha >> value;
        if (in.fail())
            return false;
        out = value;
        return true;
    }
}

bool Dictionary::isXmlName(const std::string& name)
{
    if (name.empty() || !isUtf8(name))
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(name[i]);
        // Bytes from 128 up are parts of multibyte characters and pass as letters, the whole name
        // having been checked as UTF-8. Digits, hyphen, point and colon may not come first: "a-1"
        // passes and "1a" does not.
        const bool letter = c >= 128 || std::isalpha(c) != 0 || c == '_';
        const bool more = std::isdigit(c) != 0 || c == '-' || c == '.' || c == ':';
        if (!(letter || (i > 0 && more)))
            return false;
    }
    return true;
}

// --- Values under a key --------------------------------------------------------------------------

bool Dictionary::findText(const std::string& key, const char* tag, uint32_t index,
                          const std::string& attribute, bool byPosition, bool plainRule,
                          std::string& text) const
{
    if (node_ == nullptr)
        return false;
    // By key, an attribute of the node itself comes before any child entry, and then the index
    // plays no part. By position this is skipped, as the caller is counting entries.
    if (!byPosition)
        if (const std::string* own = attributeOf(node_, key))
        {
            text = *own;
            return true;
        }
    // The plain rule looks for elements named by the key even in a dictionary read as typed; the
    // tag then has no effect.
    const TiXmlElement* entry = findKeyed(node_, readTyped_ && !plainRule, tag, key, index, byPosition);
    return entryText(entry, attribute, text);
}

template <DictionaryValue T>
bool Dictionary::readValue(const std::string& key, T& out, uint32_t index, const std::string& attribute,
                           bool byPosition) const
{
    std::string text;
    if (!findText(key, typedTag<T>(), index, attribute, byPosition, false, text))
        return false;
    // True means that the entry has text. If that text does not parse as T, out keeps the value it
    // came with, so callers should set their default beforehand.
    fromText(text, out);
    return true;
}

template <DictionaryValue T>
bool Dictionary::get(const std::string& key, T& out, uint32_t index, const std::string& attribute) const
{
    return readValue(key, out, index, attribute, false);
}

// The index counts the key's entries in document order: neither "clone" attributes nor the node's
// own attributes are considered, as they are in get.
template <DictionaryValue T>
bool Dictionary::getAt(const std::string& key, T& out, uint32_t index, const std::string& attribute) const
{
    return readValue(key, out, index, attribute, true);
}

TiXmlElement* Dictionary::writeValue(const std::string& key, const std::string& text, uint32_t index,
                                     bool replace)
{
    TiXmlElement* parent = element();
    if (parent == nullptr)
        return nullptr;
    if (!admitName("the key", key))
        return nullptr;
    const std::string stored = storedText(text);
    // The entry is looked up by the same index rule that reads use, so a read of this index and a
    // replacing write reach the same element.
    if (replace)
        if (TiXmlElement* entry = findElement(parent, key, "", index))
        {
            if (!stored.empty())
                entry->SetAttribute("value", stored);
            return entry;
        }
    auto* entry = new TiXmlElement(key);
    // The index is recorded so that the entry can be found again wherever it stands: index 2
    // written into an empty dictionary gives one element at position 0 with clone 2, which a
    // lookup for index 2 then finds.
    if (index != 0)
        entry->SetAttribute("clone", toText(index));
    // An empty text adds no "value", so a later read of the new entry finds no text and answers
    // false.
    if (!stored.empty())
        entry->SetAttribute("value", stored);
    return appendElement(parent, entry);
}

template <DictionaryValue T>
TiXmlElement* Dictionary::set(const std::string& key, const T& value, uint32_t index, bool replace)
{
    return writeValue(key, toText(value), index, replace);
}

bool Dictionary::readDisplay(const char* tag, uint32_t index, bool byPosition, std::string& display) const
{
    // The key plays no part: the entry is picked by index among the elements of the type's tag, or
    // among all child elements in the plain form.
    const std::string entryTag = readTyped_ ? std::string(tag) : std::string();
    return displayOf(findElement(node_, entryTag, "", index, byPosition), display);
}

template <DictionaryValue T>
requires(std::same_as<T, std::string> || std::same_as<T, int32_t> || std::same_as<T, float> ||
         std::same_as<T, bool>) bool Dictionary::getWithDisplay(std::string& keyAndDisplay, T& out,
                                                                uint32_t index,
                                                                const std::string& attribute) const
{
    // Strings are looked up by the "clone" rule and the other types by position; the display must
    // be looked up the same way as the value.
    constexpr bool byPosition = !std::is_same_v<T, std::string>;
    const bool found =
        byPosition ? getAt(keyAndDisplay, out, index, attribute) : get(keyAndDisplay, out, index, attribute);
    // The argument holds the key until the value is found, so the display may overwrite it only
    // afterwards. Without a "display" attribute it still holds the key.
    if (found)
        readDisplay(typedTag<T>(), index, byPosition, keyAndDisplay);
    return found;
}

bool Dictionary::getWithDisplayAt(std::string& keyAndDisplay, std::string& out, uint32_t index,
                                  const std::string& attribute) const
{
    if (!getAt(keyAndDisplay, out, index, attribute))
        return false;
    readDisplay("string", index, true, keyAndDisplay);
    return true;
}

bool Dictionary::getMultilineWithDisplay(std::string& keyAndDisplay, std::string& out, uint32_t index,
                                         const std::string& attribute) const
{
    if (!get(keyAndDisplay, out, index, attribute))
        return false;
    // Unescaping follows the successful read, so a missing entry leaves out untouched.
    out = unescapeNewlines(out);
    readDisplay("string", index, false, keyAndDisplay);
    return true;
}

bool Dictionary::get(const std::string& key, std::vector<float>& out) const
{
    const View list = getArray(key);
    if (!list)
        return false;
    std::vector<float> values;
    for (const TiXmlElement* entry = list->node_->FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement())
    {
        std::string text;
        float value = 0;
        // Entries without text or without a readable number are passed over, so the list can be
        // shorter than the array: "1", "x" and "2.5" give 1 and 2.5. Positions in the result need
        // not match those in the document.
        if (entryText(entry, "value", text) && fromText(text, value))
            values.push_back(value);
    }
    // Replaced in one move at the end; a missing array returns earlier and leaves out as it was.
    out = std::move(values);
    return true;
}

// A missing key and an empty text give the same result; use get to tell them apart.
std::string Dictionary::getString(const std::string& key) const
{
    std::string text;
    get(key, text);
    return text;
}

int32_t Dictionary::getInt(const std::string& key) const
{
    // The result when the key is missing or its text is no integer, so 0 does not prove that an
    // entry exists.
    int32_t value = 0;
    get(key, value);
    return value;
}

bool Dictionary::getInteger(const std::string& key, int32_t* out, uint32_t index,
                            const std::string& attribute) const
{
    std::string text;
    if (!findText(key, "integer", index, attribute, false, true, text))
        return false;
    bool digits = false;
    // More lenient than get: "12.7" gives 12, and a text without digits gives 0 and still answers
    // true. A number such as 3000000000 is cut to 2147483647.
    const int64_t value = leadingInteger(text, digits);
    // A null pointer is allowed and turns the call into a test for the entry.
    if (out != nullptr)
        *out = saturated(value);
    return true;
}

bool Dictionary::getMultilineString(const std::string& key, std::string& out, uint32_t index,
                                    const std::string& attribute) const
{
    std::string text;
    // Uses the plain rule, so it looks for an element named by the key in typed dictionaries as
    // well.
    if (!findText(key, "string", index, attribute, false, true, text))
        return false;
    out = unescapeNewlines(text);
    return true;
}

bool Dictionary::getIntegerText(const std::string& name, const std::string& attribute, std::string& out) const
{
    std::string text;
    // Looks for an "integer" element with this "name" whatever form the dictionary is read in, and
    // hands out its text without converting it to a number.
    if (!entryText(findElement(node_, "integer", name, 0), attribute, text))
        return false;
    out = unescapeNewlines(text);
    return true;
}

bool Dictionary::hasValue(const std::string& key) const
{
    std::string text;
    // Answers false for a dictionary read in the typed form. The empty tag has no effect under the
    // plain rule.
    return !readTyped_ && findText(key, "", 0, "value", false, true, text);
}

bool Dictionary::getDisplayText(std::string& out, const std::string& tag, uint32_t index) const
{
    return displayOf(findElement(node_, tag, "", index), out);
}

bool Dictionary::getDisplayTextAt(std::string& out, const std::string& tag, uint32_t index) const
{
    // Counts by position alone, so a "clone" attribute cannot divert the lookup as it can in
    // getDisplayText.
    return displayOf(findElement(node_, tag, "", index, true), out);
}

// --- Attributes and names ------------------------------------------------------------------------

std::string Dictionary::getAttribute(const std::string& name) const
{
    const std::string* text = attributeOf(node_, name);
    // A missing attribute and an empty one give the same result.
    return text != nullptr ? *text : std::string();
}

void Dictionary::setAttribute(const std::string& key, const std::string& name, const std::string& value)
{
    // An empty key means this element itself, any other key its first child element of that tag. A
    // missing child is not created, and the call then does nothing.
    TiXmlElement* target = key.empty() ? element() : findElement(node_, key, "", 0);
    if (target == nullptr || !admitName("the attribute", name))
        return;
    target->SetAttribute(name, storedText(value));
}

void Dictionary::setAttribute(const std::string& name, uint32_t value)
{
    setAttribute("", name, toText(value));
}

std::string Dictionary::getName() const
{
    const TiXmlElement* own = element();
    if (own == nullptr)
        return std::string();
    // In the typed form the tag tells the type, so the name has to come from the attribute.
    if (readTyped_)
        return getAttribute("name");
    return own->ValueStr();
}

void Dictionary::setName(const std::string& name)
{
    TiXmlElement* own = element();
    if (own == nullptr || !admitName("the name", name))
        return;
    // Renames the tag, which is the key under which the parent finds this element in the plain
    // form.
    own->SetValue(name);
}

TiXmlElement* Dictionary::addInfo(const std::string& creator, const std::string& version)
{
    auto* info = new TiXmlElement("info");
    info->SetAttribute("creator", storedText(creator));
    info->SetAttribute("version", storedText(version));
    // Each call appends another element, while getInfo reads the first. If this view stands on no
    // element, the new one is freed and null comes back.
    return appendElement(element(), info);
}

bool Dictionary::getInfo(std::string& creator, std::string& version) const
{
    const TiXmlElement* info = findElement(node_, "info", "", 0);
    std::string text;
    if (!entryText(info, "creator", text))
        return false;
    // The creator is handed out before the version is looked for, so it may have changed even when
    // the answer is false.
    creator = text;
    if (!entryText(info, "version", text))
        return false;
    version = text;
    return true;
}

// --- Lists, nested dictionaries and children -----------------------------------------------------

Dictionary::View Dictionary::getElement(const std::string& key) const
{
    // Goes by the tag alone in both forms, unlike getArray, which looks for the "name" in the
    // typed form.
    return makeView(node_ != nullptr ? node_->FirstChildElement(key) : nullptr);
}

Dictionary::View Dictionary::getArray(const std::string& key) const
{
    return makeView(findKeyed(node_, readTyped_, "array", key, 0));
}

uint32_t Dictionary::getArraySize(const std::string& key) const
{
    const View list = getArray(key);
    // Texts and comments inside the array count too, in step with getArrayItem, which reaches them
    // by the same numbering.
    return list ? countNodes(list->node_) : 0;
}

Dictionary::View Dictionary::getArrayItem(const std::string& key, uint32_t i) const
{
    // The array is searched again and its children are walked from the start on each call, so a
    // loop over a long array takes quadratic time.
    const View list = getArray(key);
    return list ? makeView(childNode(list->node_, i)) : nullptr;
}

Dictionary::View Dictionary::getArrayDict(const std::string& key, const std::string& name) const
{
    const View list = getArray(key);
    if (!list)
        return nullptr;
    return makeView(findKeyed(list->node_, readTyped_, "dict", name, 0));
}

Dictionary::View Dictionary::addArray(const std::string& key)
{
    // An array is written as an ordinary element, since the plain form has no tag of its own for
    // arrays.
    return addDict(key);
}

Dictionary::View Dictionary::addDict(const std::string& key)
{
    TiXmlElement* parent = element();
    if (parent == nullptr)
        return nullptr;
    if (!admitName("the key", key))
        return nullptr;
    // Appends even if the key already exists; findOrAddDict is the call that reuses an entry. A
    // failed append passes null on to makeView.
    return makeView(append(parent, new TiXmlElement(key)));
}

Dictionary::View Dictionary::findDict(const std::string& path, uint32_t index) const
{
    // An empty path skips the loop and gives a view of this node.
    TiXmlNode* at = node_;
    std::string rest = path;
    while (at != nullptr && !rest.empty())
    {
        // Slash and backslash both separate: "a/b\c" takes three steps. A separator at the end
        // adds no step, but one at the start or a doubled one gives an empty part, which matches a
        // child of any name.
        const size_t cut = rest.find_first_of("\\/");
        const std::string part = rest.substr(0, cut);
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        // The same index applies at each level, so index 1 on "a/b" asks for the second "a" and
        // then for the second "b" within it, unless a "clone" attribute matches first.
        at = findKeyed(at, readTyped_, "dict", part, index);
    }
    return makeView(at);
}

Dictionary::View Dictionary::findOrAddDict(const std::string& path, uint32_t index)
{
    View found = findDict(path, index);
    // The whole path becomes the new element's name, and a separator is not allowed in a name: a
    // path of several parts can be found here but not created, and gives null. The index is not
    // recorded on the new element.
    return found ? std::move(found) : addDict(path);
}

uint32_t Dictionary::countChildren(const std::string& tag) const
{
    // Without a tag, texts and comments count as well; with one, just the elements of that tag.
    if (tag.empty())
        return countNodes(node_);
    uint32_t count = 0;
    if (node_ != nullptr)
        for (const TiXmlElement* child = node_->FirstChildElement(tag); child != nullptr;
             child = child->NextSiblingElement(tag))
            ++count;
    return count;
}

Dictionary::View Dictionary::getChild(uint32_t i, const std::string& tag) const
{
    // Uses the same counting as countChildren for the same tag, so the indices from 0 to that
    // count minus 1 each give a child.
    return makeView(tag.empty() ? childNode(node_, i) : findElement(node_, tag, "", i, true));
}

bool Dictionary::appendCopy(const Dictionary& other)
{
    const TiXmlElement* source = other.element();
    // The copy is complete before it is linked, so a dictionary can be appended to itself. If this
    // view has no element, append frees the copy and the answer is false.
    return source != nullptr && append(element(), source->Clone()) != nullptr;
}

void Dictionary::copyInto(Dictionary& target) const
{
    target.appendCopy(*this);
}

Dictionary::View Dictionary::appendDocument(const Dictionary& other)
{
    if (element() == nullptr || !other.document_)
        return nullptr;
    // Starts from the top of the other document, not from the node the other view stands on.
    const TiXmlNode* first = other.document_->FirstChild();
    while (first != nullptr && (first->ToComment() != nullptr || first->ToDeclaration() != nullptr))
        first = first->NextSibling();
    // A "dict" root is only a wrapper, so its first child is taken in its place. Just that one
    // node is copied, and an empty wrapper leaves nothing to append and gives null.
    if (first != nullptr && first->ToElement() != nullptr && first->ValueStr() == "dict")
        first = first->FirstChild();
    return first != nullptr ? makeView(append(element(), first->Clone())) : nullptr;
}

// --- Text ----------------------------------------------------------------------------------------

void Dictionary::toString(std::string& out) const
{
    out.clear();
    if (node_ == nullptr)
        return;
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the text depends on the content
    // alone, which the comparison in operator== relies on.
    printer.SetStreamPrinting();
    node_->Accept(&printer);
    out = printer.Str();
}

std::string Dictionary::toString() const
{
    std::string text;
    toString(text);
    return text;
}

// --- Instances -----------------------------------------------------------------------------------

#define ZEVO_DICTIONARY_VALUE(T)                                                                             \
    template std::string Dictionary::toText<T>(const T&);                                                    \
    template bool Dictionary::fromText<T>(const std::string&, T&);                                           \
    template bool Dictionary::get<T>(const std::string&, T&, uint32_t, const std::string&) const;            \
    template bool Dictionary::getAt<T>(const std::string&, T&, uint32_t, const std::string&) const;          \
    template TiXmlElement* Dictionary::set<T>(const std::string&, const T&, uint32_t, bool);

// The templates are defined in this source file, so other files can use them just for the types
// instantiated here; a type missing from the list fails at link time. A new type also needs a
// fitting tag from typedTag.
ZEVO_DICTIONARY_VALUE(std::string)
ZEVO_DICTIONARY_VALUE(int32_t)
ZEVO_DICTIONARY_VALUE(int16_t)
ZEVO_DICTIONARY_VALUE(uint32_t)
ZEVO_DICTIONARY_VALUE(float)
ZEVO_DICTIONARY_VALUE(double)
ZEVO_DICTIONARY_VALUE(bool)

template bool Dictionary::getWithDisplay<std::string>(std::string&, std::string&, uint32_t,
                                                      const std::string&) const;
// These instances follow the types that the requires clause of getWithDisplay admits, so the two
// lists have to change together.
template bool Dictionary::getWithDisplay<int32_t>(std::string&, int32_t&, uint32_t, const std::string&) const;
template bool Dictionary::getWithDisplay<float>(std::string&, float&, uint32_t, const std::string&) const;
template bool Dictionary::getWithDisplay<bool>(std::string&, bool&, uint32_t, const std::string&) const;

} // namespace zevo
