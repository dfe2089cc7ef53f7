/*
 * Measures element nesting in a single forward pass, with a counter in place of recursion, so the
 * depth of the text costs no stack. The main loop looks at what follows each "<" and has the
 * scanner jump past the whole construct, so that markup characters inside comments, CDATA or
 * quoted values are not counted. Start tags raise the depth and end tags lower it, without
 * comparing names.
 */
#include "documents/XmlDepth.h"

#include <algorithm>
#include <cctype>

namespace zevo
{

namespace
{

bool isNameStart(char c)
{
    // std::isalpha is undefined for negative values, hence the cast. Bytes from 127 up count as
    // name starts, so names may begin with a multi-byte UTF-8 character.
    const auto u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u) != 0 || c == '_';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A cursor over text it does not own. at_ never exceeds the size, which keeps substr from throwing
// and the subtraction in startsWithNoCase from wrapping.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }
    // Only the text is lowered, so word must be given in lower case.
    bool startsWithNoCase(std::string_view word) const
    {
        if (text_.size() - at_ < word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text_[at_ + i])) != word[i])
                return false;
        return true;
    }
    // Past the end this yields a zero, which equals none of the characters callers test for, so
    // looking ahead needs no bounds check.
    char peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    void advance(size_t count = 1) { at_ = std::min(text_.size(), at_ + count); }
    void skipPast(std::string_view end)
    {
        // A construct that is never closed swallows the rest of the text and so ends the scan.
        const size_t found = text_.find(end, at_);
        at_ = found == std::string_view::npos ? text_.size() : found + end.size();
    }
    void skipSpace()
    {
        while (!atEnd() && isSpace(peek()))
            advance();
    }
    // An attribute value after its "=": quoted up to the same quote, else up to a blank, "/" or ">".
    void skipValue()
    {
        skipSpace();
        const char quote = peek();
        if (quote == '"' || quote == '\'')
        {
            advance();
            skipPast(std::string_view(&quote, 1));
            return;
        }
        while (!atEnd() && !isSpace(peek()) && peek() != '/' && peek() != '>')
            advance();
    }
    // The rest of a start tag; true when it closes itself with "/>".
    bool skipStartTag()
    {
        while (!atEnd())
        {
            const char c = peek();
            if (c == '>')
            {
                advance();
                return false;
            }
            if (c == '/' && peek(1) == '>')
            {
                advance(2);
                return true;
            }
            // Steps on before reading a value, so a ">" inside quotes, as in a="x>y", does not end
            // the tag.
            advance();
            if (c == '=')
                skipValue();
        }
        return false;
    }
    // A declaration reads its three known attributes with their quotes and steps over anything else.
    void skipDeclaration()
    {
        while (!atEnd())
        {
            if (peek() == '>')
            {
                advance();
                return;
            }
            skipSpace();
            // Only these names get their quotes honoured; a ">" in the value of another attribute
            // ends the declaration.
            if (startsWithNoCase("version") || startsWithNoCase("encoding") || startsWithNoCase("standalone"))
            {
                while (!atEnd() && peek() != '=' && peek() != '>')
                    advance();
                if (peek() == '=')
                {
                    advance();
                    skipValue();
                }
            }
            else
            {
                while (!atEnd() && peek() != '>' && !isSpace(peek()))
                    advance();
            }
        }
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

size_t xmlNestingDepth(std::string_view text, size_t limit)
{
    Scanner scan(text);
    size_t depth = 0, deepest = 0;
    // deepest grows by at most one a round, so a text that is too deep returns limit + 1.
    while (!scan.atEnd() && deepest <= limit)
    {
        if (scan.peek() != '<')
        {
            scan.advance();
            continue;
        }
        if (scan.startsWith("<?xml"))
        {
            scan.advance(5);
            scan.skipDeclaration();
        }
        else if (scan.startsWith("<!--"))
            scan.skipPast("-->");
        else if (scan.startsWith("<![CDATA["))
            scan.skipPast("]]>");
        else if (scan.startsWith("</"))
        {
            // An end tag without a start tag must not take the unsigned depth below zero.
            depth -= depth > 0 ? 1 : 0;
            scan.skipPast(">");
        }
        else if (isNameStart(scan.peek(1)))
        {
            scan.advance();
            const bool closed = scan.skipStartTag();
            // A self-closing element counts as a level but does not stay open: "<a><b/></a>" gives
            // 2.
            deepest = std::max(deepest, depth + 1);
            depth += closed ? 0 : 1;
        }
        else
            scan.skipPast(">");
    }
    return deepest;
}

} // namespace zevo
