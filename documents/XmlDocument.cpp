/*
 * Reads UTF-8 text into a TinyXML tree and prints the tree back. read first checks the raw bytes,
 * then parses a copy with unified line ends, then walks the new nodes for things the parser
 * accepts but documents may not hold. Its result is empty on success and otherwise a phrase that
 * says what is wrong. write lays the nodes out with indentation except where that would change
 * text, and puts back a byte order mark that read removed.
 */
#include "documents/XmlDocument.h"

#include "documents/XmlDepth.h"
#include "foundation/Utf8.h"

#include <sstream>

namespace zevo
{

namespace
{

// A character of a well-formed text takes at most four bytes: the parser, stepping over one that the
// text cuts short, still lands on a zero.
constexpr size_t padding = 8;

// Stripped before parsing and remembered in byteOrderMark_, so that write can put it back.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// A null pointer counts as nothing left, so parse errors have to be caught separately.
bool onlyWhiteSpace(const char* rest)
{
    for (; rest != nullptr && *rest != '\0'; ++rest)
        if (*rest != ' ' && *rest != '\t' && *rest != '\n' && *rest != '\r')
            return false;
    return true;
}

// What a document can hold: UTF-8 without U+0000. Character references can make anything else.
bool isDocumentText(const std::string& text)
{
    return text.find('\0') == std::string::npos && isUtf8(text);
}

const char* const unreadableReference =
    "a character reference to a character that documents cannot hold (U+0000, a surrogate half or "
    "beyond U+10FFFF)";

// The declaration prints its fields between quotes as they stand.
bool isDeclarationField(const std::string& text)
{
    // An empty field passes, as when the declaration leaves out its encoding.
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == '_' || c == ':'))
            return false;
    return true;
}

std::string markupFault(const TiXmlNode& node)
{
    // The library keeps an end tag that matches nothing as an unknown node whose value begins with
    // "/".
    const std::string& value = node.ValueStr();
    if (value.starts_with("/"))
        return "the end tag <" + value.substr(0, 40) + "> has no start tag";
    return "the markup <" + value.substr(0, 40) + "> is not read";
}

// Returns the first fault found, or an empty string: an element's attributes come before its
// children, and children go in document order. It recurses once per level, which the depth check
// in read keeps bounded.
std::string contentFault(const TiXmlElement& element)
{
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
        if (!isDocumentText(attribute->ValueStr()))
            return std::string(unreadableReference) + " in the attribute " + attribute->NameTStr() + " of <" +
                   element.ValueStr() + ">";
    for (const TiXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling())
    {
        switch (child->Type())
        {
        case TiXmlNode::TINYXML_ELEMENT:
            if (std::string fault = contentFault(*child->ToElement()); !fault.empty())
                return fault;
            break;
        case TiXmlNode::TINYXML_TEXT:
            if (!isDocumentText(child->ValueStr()))
                return std::string(unreadableReference) + " in the text of <" + element.ValueStr() + ">";
            break;
        // References are not decoded inside comments, so the checks read makes on the raw text
        // already cover them.
        case TiXmlNode::TINYXML_COMMENT:
            break;
        case TiXmlNode::TINYXML_DECLARATION:
            return "a declaration inside <" + element.ValueStr() + ">";
        default:
            return markupFault(*child);
        }
    }
    return std::string();
}

// Indenting text beside other nodes would add white space to it, which the parser keeps.
bool holdsTextBesideOthers(const TiXmlElement& element)
{
    // True for no child (both null) and for a single child, whose text can be printed without
    // added blanks.
    if (element.FirstChild() == element.LastChild())
        return false;
    // "<a>x<b/></a>" gives true. CDATA does not count, so "<a><![CDATA[x]]><b/></a>" gives false.
    for (const TiXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling())
        if (const TiXmlText* text = child->ToText(); text != nullptr && !text->CDATA())
            return true;
    return false;
}

void indent(std::FILE* out, int depth)
{
    for (int i = 0; i < depth; ++i)
        std::fputs("    ", out);
}

// The library's own printing, but for elements that hold text beside other nodes.
void writeNode(const TiXmlNode& node, int depth, std::FILE* out)
{
    const TiXmlElement* element = node.ToElement();
    if (element == nullptr)
    {
        // Comments, declarations, unknown markup and text need no special layout. Only elements
        // are taken apart here, since the library would indent mixed content as well.
        node.Print(out, depth);
        return;
    }
    indent(out, depth);
    if (holdsTextBesideOthers(*element))
    {
        // Stream printing puts the whole subtree on one line without indentation, so no blanks
        // enter the text. Descendants are written by the printer too, and writeNode does not visit
        // them.
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        element->Accept(&printer);
        std::fputs(printer.CStr(), out);
        return;
    }
    std::fprintf(out, "<%s", element->Value());
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
        std::fputc(' ', out);
        attribute->Print(out, depth);
    }
    const TiXmlNode* first = element->FirstChild();
    if (first == nullptr)
        std::fputs(" />", out);
    else if (first == element->LastChild() && first->ToText() != nullptr)
    {
        // A lone text stays on the line of its tags, as in "<a>x</a>"; a line break here would
        // become part of it.
        std::fputc('>', out);
        first->Print(out, depth + 1);
        std::fprintf(out, "</%s>", element->Value());
    }
    else
    {
        std::fputc('>', out);
        for (const TiXmlNode* child = first; child != nullptr; child = child->NextSibling())
        {
            // Text that gets here beside other nodes is CDATA, and the library's Print begins that
            // with its own line break.
            if (child->ToText() == nullptr)
                std::fputc('\n', out);
            writeNode(*child, depth + 1, out);
        }
        std::fputc('\n', out);
        indent(out, depth);
        std::fprintf(out, "</%s>", element->Value());
    }
}

// The text's own nodes, from first on.
std::string topLevelFault(const TiXmlNode* first)
{
    int elements = 0;
    for (const TiXmlNode* node = first; node != nullptr; node = node->NextSibling())
    {
        switch (node->Type())
        {
        case TiXmlNode::TINYXML_DECLARATION:
        {
            const TiXmlDeclaration* declaration = node->ToDeclaration();
            // first is the first node of the latest parse, so a declaration after even a comment
            // is refused.
            if (node != first)
                return "a declaration that does not begin it";
            // A value read from single quotes may hold a double quote: '1"0' would be printed as
            // "1"0" and no longer read back.
            if (!isDeclarationField(declaration->Version()) || !isDeclarationField(declaration->Encoding()) ||
                !isDeclarationField(declaration->Standalone()))
                return "its declaration holds other characters than letters, digits and \".-_:\"";
            break;
        }
        case TiXmlNode::TINYXML_COMMENT:
            break;
        case TiXmlNode::TINYXML_ELEMENT:
            if (++elements > 1)
                return "a second root element <" + node->ValueStr() + ">";
            if (std::string fault = contentFault(*node->ToElement()); !fault.empty())
                return fault;
            break;
        case TiXmlNode::TINYXML_UNKNOWN:
            // A document type is accepted only before the root element and only in capitals; other
            // unknown markup is a fault.
            if (elements == 0 && node->ValueStr().starts_with("!DOCTYPE"))
                break;
            return markupFault(*node);
        default:
            return "text outside its root element";
        }
    }
    // A text of nothing but comments or a declaration parses without error and is refused here.
    if (elements == 0)
        return "it holds no element";
    return std::string();
}

} // namespace

XmlDocument::XmlDocument()
{
    // The switch is process-wide and nothing in the process turns condensing on.
    static const bool keepWhiteSpace = (TiXmlBase::SetCondenseWhiteSpace(false), true);
    (void)keepWhiteSpace;
}

// Parse adds its nodes to the document, and a fault found afterwards does not remove them, so
// callers must not use the content after a non-empty result.
std::string XmlDocument::read(std::string_view text)
{
    // The parser reads a zero-terminated string and would silently stop at an embedded zero.
    if (text.find('\0') != std::string_view::npos)
        return "it holds a zero byte";
    if (!isUtf8(text))
        return "it is not UTF-8 text";
    // Has to come before Parse, which recurses once per level and could exhaust the stack.
    if (xmlNestingDepth(text, nestingLimit) > nestingLimit)
        return "its elements nest deeper than " + std::to_string(nestingLimit) + " levels";
    if (text.starts_with(byteOrderMark))
    {
        byteOrderMark_ = true;
        text.remove_prefix(byteOrderMark.size());
    }

    // Line ends as XML reads them (and as the library loads files): CR LF and a lone CR become LF.
    std::string copy;
    copy.reserve(text.size() + padding);
    // A CR before an LF is dropped and the LF copied on the next round: "a\r\nb\rc" becomes
    // "a\nb\nc". A CR at the very end becomes LF as well.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\r')
            copy += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            copy += '\n';
    }
    copy.append(padding, '\0');
    // Marks where the new nodes will begin, so topLevelFault leaves aside those already in the
    // document.
    const TiXmlNode* before = LastChild();
    // UTF-8 whatever the declaration names: the bytes are UTF-8, and character references become UTF-8.
    const char* rest = Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (Error())
    {
        std::ostringstream why;
        why << ErrorDesc() << " (line " << ErrorRow() << ", column " << ErrorCol() << ")";
        return why.str();
    }
    // Parse stops at the first thing that starts no node, such as loose words after the root
    // element.
    if (!onlyWhiteSpace(rest))
        return "text follows its end";
    return topLevelFault(before != nullptr ? before->NextSibling() : FirstChild());
}

bool XmlDocument::write(std::FILE* out) const
{
    if (byteOrderMark_)
        std::fwrite(byteOrderMark.data(), 1, byteOrderMark.size(), out);
    for (const TiXmlNode* node = FirstChild(); node != nullptr; node = node->NextSibling())
    {
        writeNode(*node, 0, out);
        std::fputc('\n', out);
    }
    // The stream's error flag stays set, so one test covers all the writes above. Output still in
    // the buffer can fail later, when the caller flushes or closes the stream.
    return std::ferror(out) == 0;
}

} // namespace zevo
