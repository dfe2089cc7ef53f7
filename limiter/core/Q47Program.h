#pragma once

#include <cstdint>

namespace zevo
{

// One program of the bank: a name and one normalised value in [0, 1] per parameter.
struct Q47Program
{
    static constexpr int32_t nameSize = 24;
    static constexpr int32_t valueCount = 7;

    char name[nameSize];
    float values[valueCount];
};

static_assert(sizeof(Q47Program) == 52);

} // namespace zevo
