#pragma once

// Text helpers shared by the framework. They treat text as bytes and never consult the process locale:
// case mapping changes the ASCII letters only, as the C locale does.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zevo
{

std::string toLower(const std::string& text);
std::string toUpper(const std::string& text);

// Every backslash, backslash, "n" (three characters) becomes one newline.
std::string unescapeNewlines(const std::string& text);

// Every occurrence of pattern, searched left to right, replaced; replacements are not searched again.
// An empty pattern replaces nothing.
std::string replaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);

// The text wrapped into lines of at most width characters where blanks allow, joined with "\r\n".
// Each cut is at the last newline within width characters, else (for a longer rest) at the last blank
// within them, else at the first blank, newline or carriage return; the character at a cut is dropped.
// Newlines before the last one of a window stay as they are; a word longer than width keeps a line of
// its own; empty pieces at the start add nothing.
std::string convertLineEndings(const std::string& text, size_t width);

// Alphabet 0: letters, digits and "+-._()!@ "; 1: letters, digits and "+-./?&="; 2: letters and digits.
// Any other number keeps nothing.
std::string filterCharacters(const std::string& text, int alphabet);

// Each character found at position i of from becomes to[i], or the last character of to when to is
// shorter. An empty to changes nothing.
std::string mapCharacters(const std::string& text, const std::string& from, const std::string& to);

// Hexadecimal digits of either case, up to the first other character; "" gives 0.
uint64_t parseHex(const std::string& text);
// The lowest count hexadecimal digits of value, in lower case, most significant first.
std::string toHex(uint64_t value, int count);
// Every byte of the text as two lowercase hexadecimal digits, in order, without separators.
std::string toHexBytes(const std::string& bytes);
// The text for a URL's query (RFC 3986): letters, digits and "-._~" as they are, every other byte as
// "%" and two uppercase hexadecimal digits.
std::string percentEncode(const std::string& text);

// The digits of number in radix 2 to 36 ('0' plus each digit's value, so radixes above 10 use the
// characters after '9'), with a terminating zero, in buffer. Zero and negative numbers give "0".
// An empty text when the radix is out of range or the digits do not fit in capacity bytes.
char* intToString(int32_t number, char* buffer, size_t capacity, int radix);

// The text's length in the first byte of destination and its characters after it, without a
// terminator; at most 255 characters, or at most maximum.
void toPascalString(unsigned char* destination, const char* text);
void toPascalString(unsigned char* destination, const char* text, size_t maximum);

} // namespace zevo
