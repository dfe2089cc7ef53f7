#pragma once

// Text built in a fixed buffer, with no allocation, no locale and no formatting library: what a signal
// handler may use. A text that would not fit is cut and stays terminated.

#include <cstddef>
#include <cstdint>

namespace zevo::platform
{

template <size_t Capacity>
class FixedText
{
    static_assert(Capacity > 1, "room for one character and the terminator");

public:
    FixedText() noexcept { text_[0] = '\0'; }

    FixedText& append(const char* text) noexcept
    {
        for (; text && *text && length_ + 1 < Capacity; ++text)
            text_[length_++] = *text;
        text_[length_] = '\0';
        return *this;
    }
    FixedText& append(const char* text, size_t count) noexcept
    {
        for (size_t i = 0; text && i < count && length_ + 1 < Capacity; ++i)
            text_[length_++] = text[i];
        text_[length_] = '\0';
        return *this;
    }
    // The decimal digits, at least minimumDigits of them (zeros in front), with "-" for a negative value.
    FixedText& appendDecimal(int64_t value, int minimumDigits = 1) noexcept
    {
        const bool negative = value < 0;
        // Through the unsigned value, so the most negative number has its digits too.
        uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
        char digits[24];
        int count = 0;
        do
        {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 && count < 24);
        while (count < minimumDigits && count < 24)
            digits[count++] = '0';
        if (negative)
            append("-");
        while (count > 0)
            append(&digits[--count], 1);
        return *this;
    }
    // Lowercase hexadecimal digits, exactly digitCount of them.
    FixedText& appendHex(uint64_t value, int digitCount = 16) noexcept
    {
        static constexpr char hex[] = "0123456789abcdef";
        for (int shift = 4 * (digitCount - 1); shift >= 0; shift -= 4)
            append(&hex[(value >> shift) & 15], 1);
        return *this;
    }

    const char* c_str() const noexcept { return text_; }
    size_t size() const noexcept { return length_; }
    void clear() noexcept
    {
        length_ = 0;
        text_[0] = '\0';
    }

private:
    char text_[Capacity];
    size_t length_ = 0;
};

} // namespace zevo::platform
