#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zevo
{

// A four-part version a.b.c.d of one byte each. Comparisons go part by part, so two versions can be
// neither less nor greater than each other (1.5 against 2.0).
class Version
{
public:
    Version() = default;
    Version(uint8_t major, uint8_t minor, uint8_t third = 0, uint8_t fourth = 0);
    explicit Version(std::string_view text) { parse(text); }

    // Reads the leading digits of each part (0 when there are none), keeping their lowest 8 bits, and
    // skips one character after them whatever it is. Missing parts are 0.
    void parse(std::string_view text);
    // The parts up to the last non-zero one, at least two: "1.0", "0.7", "1.2.3", "1.0.0.4".
    std::string toString() const;
    // major << 24 | minor << 16 | third << 8 | fourth.
    uint32_t toNumber() const;

    uint8_t getMajor() const { return parts_[0]; }
    uint8_t getMinor() const { return parts_[1]; }
    uint8_t getThird() const { return parts_[2]; }
    uint8_t getFourth() const { return parts_[3]; }

    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const { return !(*this == other); }
    // Every part at most / at least the other's.
    bool operator<=(const Version& other) const;
    bool operator>=(const Version& other) const;
    bool operator<(const Version& other) const { return *this <= other && *this != other; }
    bool operator>(const Version& other) const { return other < *this; }
    // Every one of the first count parts at least the other's; true for count <= 0.
    bool isAtLeast(const Version& other, int32_t count) const;

private:
    uint8_t parts_[4] = {0, 0, 0, 0};
};

} // namespace zevo
