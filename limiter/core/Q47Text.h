#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zevo
{

// Builds a text in a fixed buffer: a longer text is cut at the size less one and always keeps its
// terminator. Numbers are written as in the C locale, whatever locale the host has set.
class Q47Text
{
public:
    // size must be at least 1; the buffer starts empty.
    Q47Text(char* buffer, size_t size);

    Q47Text& append(std::string_view text);
    Q47Text& append(char c);
    Q47Text& appendBlanks(int32_t count);
    // As printf's "%<width>d".
    Q47Text& appendInteger(int32_t value, int32_t width = 0);
    // As printf's "%<width>.<precision>f", with "%+" when withSign is set.
    Q47Text& appendFixed(double value, int32_t precision, bool withSign = false, int32_t width = 0);

    size_t length() const { return length_; }
    const char* c_str() const { return buffer_; }

    // The text in a field of size bytes that may lack its terminator.
    static std::string_view field(const char* text, size_t size);

private:
    char* buffer_;
    size_t size_;
    size_t length_ = 0;
};

} // namespace zevo
