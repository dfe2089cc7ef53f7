#pragma once

// The XML parser's document under the framework's rules for text.
//
// read takes one well-formed document in UTF-8 and nothing else: one root element, before it at most
// a declaration (first), comments and a document type, after it comments; no text, stray end tag or
// other markup outside the root, no character reference to U+0000, to a surrogate half or beyond
// U+10FFFF. Line ends are read as XML reads them: CR LF and a lone CR become LF (a CR that a value
// holds is printed as a reference and stays). The parser gets its own copy of the text, terminated
// and padded with zeros, and only once
// the bytes are known to be UTF-8 and nested no deeper than the parser can bear: it then never reads
// past the text, wherever the caller's bytes end.
//
// write prints the document as a file holds it, as the parser library prints it, except that an
// element holding text beside other nodes goes on one line: indenting it would add to its texts.
// So, for every text that read takes, reading what write or the compact print (TiXmlPrinter's stream
// printing) makes gives the same document again.

#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace zevo
{

class XmlDocument : public TiXmlDocument
{
public:
    // The parser's elements and attributes keep their white space (condensing off, for the process).
    XmlDocument();

    // Parses the text after the nodes the document holds already. Answers an empty text when the text
    // was taken, else why it was refused; after a refusal the document may hold part of the text, so
    // read into a fresh document and drop it then.
    std::string read(std::string_view text);
    // The whole document, a byte-order mark first when the text read began with one, each top-level
    // node on a line of its own and the elements in them indented by four blanks per level.
    bool write(std::FILE* out) const;

    // How deeply elements may nest: the parser and the destructor of its nodes recurse once per level.
    static constexpr size_t nestingLimit = 256;

private:
    bool byteOrderMark_ = false;
};

} // namespace zevo
