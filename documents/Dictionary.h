#pragma once

// The one document type of the framework: a view on one element of an XML document, through which
// every stored or exchanged structure passes (specifications, presets, the host's state chunk, skins).
//
// Two forms of text:
// - plain (the only form written): an entry is an element named after its key with the value in its
//   "value" attribute, <Gain value="0.5000000000000000" />, optionally with "clone" (the repeat number,
//   written only when not 0) and "display" (an alternative text);
// - typed (older documents, read only): an entry is an element named after its value type ("integer",
//   "float", "string", "bool", "index", "data", "dict", "array") and carries its key in "name".
// A document tells its form by its "file-format" entry: absent, or older than 0.6, reads typed.
//
// Views: every lookup returns a new view on a node of the same document (never a copy), or null.
// A view shares ownership of its document, so views made from a view stay valid when that view is
// destroyed, cleared, assigned or reloaded; those keep the old document alive until the last of them
// goes.
//
// Numbers go to and from text in the C locale, whatever the process locale: floating values with 16
// digits after the point ("0.5000000000000000"), booleans as "true" and "false", an index (uint32_t)
// as unsigned decimal ("4294967295").
//
// No lock: a document and its views belong to one thread at a time.

#include "foundation/SharedObject.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace zevo
{

class File;
class Version;
class XmlDocument;

// The value types of entries. int32_t stands for both "int" and "long" (both are 32 bits here);
// uint32_t is an index.
template <class T>
concept DictionaryValue =
    std::same_as<T, std::string> || std::same_as<T, int32_t> || std::same_as<T, int16_t> ||
    std::same_as<T, uint32_t> || std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, bool>;

class Dictionary : public SharedObject
{
public:
    using View = std::unique_ptr<Dictionary>;

    // A new document: the declaration <?xml version="1.0" standalone="no" ?> and an empty root "dict",
    // on which the view stands.
    Dictionary();
    // A new document holding a deep copy of the other view's element; form flags copied.
    Dictionary(const Dictionary& other);
    // The default document, then load: a file that is missing or does not parse leaves it empty.
    explicit Dictionary(File& file);
    // The default document, then parse: a text that does not parse leaves it empty.
    explicit Dictionary(const std::string& text);
    // Same as assign.
    Dictionary& operator=(const Dictionary& other);
    ~Dictionary() override;

    // The view stands on a node (an element, or the document node of a loaded text without a "dict" root).
    bool isValid() const { return node_ != nullptr; }
    bool readsTyped() const { return readTyped_; }
    // Always false: the typed form is never written.
    bool writesTyped() const { return writeTyped_; }

    // A new document with a deep copy of other's element (an empty document when other has none).
    void assign(const Dictionary& other);
    // A new document as the default constructor makes it; form flags cleared.
    void clear();
    // Both elements have as many child nodes and print to the same compact text (attribute order counts).
    bool operator==(const Dictionary& other) const;
    bool operator!=(const Dictionary& other) const { return !(*this == other); }

    // --- Values under a key -----------------------------------------------------------------------

    // The value of key: an attribute named key on this element comes first (for every index); else the
    // entry chosen by the key rule (below) and in it the attribute named `attribute`, else its text,
    // else its first child element's non-empty "value". False, out untouched, when nothing is found.
    // A text that holds no value of the type answers true and leaves out untouched.
    //
    // Key rule: among the entries of the key, in document order, the first whose "clone" equals index,
    // else the first at position index or later. Index 0 is always the first entry.
    template <DictionaryValue T>
    bool get(const std::string& key, T& out, uint32_t index = 0,
             const std::string& attribute = "value") const;
    // As get, but the entry is the one at position index (clone ignored) and this element's attributes
    // are not consulted.
    template <DictionaryValue T>
    bool getAt(const std::string& key, T& out, uint32_t index = 0,
               const std::string& attribute = "value") const;
    // Writes the value: with replace, the entry found by the key rule gets the new "value"; otherwise
    // (or when there is none) a new element is appended: key, "clone" = index when index is not 0, then
    // "value". Answers the entry, or null when this view has no node or key is no XML name.
    // Texts (here, in setAttribute and in addInfo) are stored up to their first zero and in UTF-8:
    // UTF-8 as it stands, any byte that is not part of it read as Windows-1252.
    template <DictionaryValue T>
    TiXmlElement* set(const std::string& key, const T& value, uint32_t index = 0, bool replace = false);
    TiXmlElement* set(const std::string& key, const char* value, uint32_t index = 0, bool replace = false)
    {
        return set(key, std::string(value), index, replace);
    }

    // As get (std::string) or getAt (the other types); when a value was found, keyAndDisplay becomes the
    // "display" attribute of the entry that the index alone chooses among all child elements (typed
    // form: those of the type's element name), and stays when that entry has none.
    template <DictionaryValue T>
    requires(std::same_as<T, std::string> || std::same_as<T, int32_t> || std::same_as<T, float> ||
             std::same_as<T, bool>) bool getWithDisplay(std::string& keyAndDisplay, T& out,
                                                        uint32_t index = 0,
                                                        const std::string& attribute = "value") const;
    // The text by position (as getAt), with the display text as getWithDisplay.
    bool getWithDisplayAt(std::string& keyAndDisplay, std::string& out, uint32_t index = 0,
                          const std::string& attribute = "value") const;
    // As getWithDisplay for a text, with its line-break escapes ("\\n") turned into line breaks.
    bool getMultilineWithDisplay(std::string& keyAndDisplay, std::string& out, uint32_t index = 0,
                                 const std::string& attribute = "value") const;

    // The values of the entries of the list key, in order (each entry's "value", else its text);
    // entries without a number are skipped. False, out untouched, when there is no list.
    bool get(const std::string& key, std::vector<float>& out) const;

    // The text of key (index 0, "value"); empty when absent.
    std::string getString(const std::string& key) const;
    // The integer of key (index 0, "value"); 0 when absent.
    int32_t getInt(const std::string& key) const;
    // The text of key found by the plain-form rule in either form, read as a signed decimal (leading
    // blanks, a sign, digits up to the first other character; no digits give 0; saturated to 32 bits).
    bool getInteger(const std::string& key, int32_t* out, uint32_t index = 0,
                    const std::string& attribute = "value") const;
    // The text of key found by the plain-form rule in either form, line-break escapes turned into line
    // breaks.
    bool getMultilineString(const std::string& key, std::string& out, uint32_t index = 0,
                            const std::string& attribute = "value") const;
    // The text of the typed-form entry "integer" named name (attribute, text or first child's "value"),
    // line-break escapes turned into line breaks.
    bool getIntegerText(const std::string& name, const std::string& attribute, std::string& out) const;
    // Plain form: an attribute key on this element, or a value of key. A typed document answers false.
    bool hasValue(const std::string& key) const;
    // The "display" attribute of the child element named tag (any element for an empty tag) chosen by the
    // key rule / by position.
    bool getDisplayText(std::string& out, const std::string& tag, uint32_t index = 0) const;
    bool getDisplayTextAt(std::string& out, const std::string& tag, uint32_t index = 0) const;

    // Binary values: gzip in Base64 (see foundation/DataCodec.h), so standard tools read and write them.
    // getData finds the text as get does and answers a buffer from malloc that the caller frees with
    // free. A text made only of characters of the older six-bit alphabet is decoded by that rule, for
    // the byte count the caller passes in *size. A text that does not decode, or that would make more
    // than decodeDataLimit bytes, is logged and answers false with null and 0.
    bool getData(const std::string& key, void** bytes, size_t* size, uint32_t index = 0,
                 const std::string& attribute = "value") const;
    TiXmlElement* setData(const std::string& key, const void* bytes, size_t size, uint32_t index = 0,
                          bool replace = false);

    // --- Attributes and names ---------------------------------------------------------------------

    // The attribute of this element; empty when absent or when the view stands on no element.
    std::string getAttribute(const std::string& name) const;
    // Sets attribute name on the first child element key, or on this element for an empty key; nothing
    // when that element does not exist or name is no XML name.
    void setAttribute(const std::string& key, const std::string& name, const std::string& value);
    // Sets an attribute of this element to the decimal text of value.
    void setAttribute(const std::string& name, uint32_t value);
    // Typed form: the element's "name" attribute; plain form: its tag.
    std::string getName() const;
    // Renames the element's tag; nothing when name is no XML name.
    void setName(const std::string& name);

    // --- Lists, nested dictionaries and children (every view returned is new; null when absent) ---

    // The first child element named key, in either form.
    View getElement(const std::string& key) const;
    // The list of key: plain, the child element key; typed, the child "array" named key.
    View getArray(const std::string& key) const;
    // The number of child nodes of that list (comments count); 0 when there is none.
    uint32_t getArraySize(const std::string& key) const;
    // The i-th child node of that list, counting every child node.
    View getArrayItem(const std::string& key, uint32_t i) const;
    // In the list of key, the entry name (plain: element name; typed: "dict" named name).
    View getArrayDict(const std::string& key, const std::string& name) const;
    // Appends an empty element key as the last child and answers a view on it.
    View addArray(const std::string& key);
    View addDict(const std::string& key);
    // Walks path, split at "/" and "\", one entry per part by the key rule with the same index at every
    // level; an empty path gives a view on this element.
    View findDict(const std::string& path, uint32_t index = 0) const;
    // findDict, else addDict (path).
    View findOrAddDict(const std::string& path, uint32_t index = 0);
    // With an empty tag all child nodes (text and comments too); else the child elements named tag.
    uint32_t countChildren(const std::string& tag = "") const;
    // The i-th child node (empty tag) or the i-th child element named tag.
    View getChild(uint32_t i, const std::string& tag = "") const;
    // Appends a deep copy of other's element as the last child of this element.
    bool appendCopy(const Dictionary& other);
    // Appends a deep copy of this element as the last child of target's element.
    void copyInto(Dictionary& target) const;
    // Appends a copy of the first node of other's document that is neither comment nor declaration (of
    // its first child when that node is a "dict") and answers a view on it.
    View appendDocument(const Dictionary& other);

    // --- Text and files ---------------------------------------------------------------------------

    // The element and its subtree on one line, without declaration, indentation or line breaks. This is
    // what operator== compares and what the host state chunk carries.
    void toString(std::string& out) const;
    std::string toString() const;
    // Reads the file. False, the view unchanged, when it is missing, unreadable or not one well-formed
    // document in UTF-8 (logged; see documents/XmlDocument.h). On success the view stands on the first
    // "dict" at the top, else on the document node, and the form is detected.
    bool load(File& file);
    // Reads the text into a new document after the standard declaration, which a declaration of the
    // text's own replaces. False, the view unchanged, when the text is not one well-formed document in
    // UTF-8 (logged with the reason, or the parser's description). Printing what was taken (toString,
    // save) and reading that again gives the same document.
    bool parse(const std::string& text);
    // Writes the whole document, declaration first, one element per line indented by depth, to a
    // temporary file beside the file's path that then replaces it; no half-written file is ever left.
    bool save(File& file) const;
    // Sets the form flags from the element's tag and its "file-format".
    void detectForm();

    // Appends the header entry <info creator="..." version="..." />.
    TiXmlElement* addInfo(const std::string& creator, const std::string& version);
    // Reads creator and version from the entry "info"; an output whose text is absent stays as it was.
    bool getInfo(std::string& creator, std::string& version) const;

    // May this document of plug-in state be loaded by the plug-in named pluginName, whose own documents
    // have the format fileFormat? Refused (false, message set) when its "info" names another creator, or
    // when its "file-format" has a smaller first number than fileFormat's; a larger one is taken.
    bool checkCompatibility(std::string& message, const std::string& pluginName, const Version& fileFormat);
    // The same for the plug-in that the process runs (see setDocumentOwner).
    bool checkCompatibility(std::string& message);

    // --- Number text ------------------------------------------------------------------------------

    template <DictionaryValue T>
    static std::string toText(const T& value);
    // Leading white space skipped, reading stops at the first character that is not part of the value;
    // a text is taken whole. False, out untouched, when the text holds no value of the type.
    template <DictionaryValue T>
    static bool fromText(const std::string& text, T& out);

    // True for a name in UTF-8 that the XML parser reads back as one element or attribute name.
    static bool isXmlName(const std::string& name);

private:
    using Document = std::shared_ptr<XmlDocument>;

    Dictionary(Document document, TiXmlNode* node, bool readTyped, bool writeTyped);

    View makeView(TiXmlNode* at) const;
    TiXmlElement* element() const;
    void replaceDocument(Document document, TiXmlNode* at);
    bool findText(const std::string& key, const char* typedTag, uint32_t index, const std::string& attribute,
                  bool byPosition, bool plainRule, std::string& text) const;
    // get, or getAt by position.
    template <DictionaryValue T>
    bool readValue(const std::string& key, T& out, uint32_t index, const std::string& attribute,
                   bool byPosition) const;
    TiXmlElement* writeValue(const std::string& key, const std::string& text, uint32_t index, bool replace);
    bool readDisplay(const char* typedTag, uint32_t index, bool byPosition, std::string& display) const;
    bool adopt(const std::string& text, Document document, const std::string& source);

    Document document_;
    TiXmlNode* node_ = nullptr;
    bool readTyped_ = false;
    bool writeTyped_ = false;
};

// Who may load documents of plug-in state in this process: the plug-in's name and its file-format
// version. The plug-in description installs it; checkCompatibility (message) refuses every document
// while none is installed.
struct DocumentOwner
{
    std::string pluginName;
    std::string fileFormatVersion;
};
void setDocumentOwner(std::function<DocumentOwner()> owner);

} // namespace zevo
