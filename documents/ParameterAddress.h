#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

// Where a parameter lives in a tree: its name and the index of its section (0 for the first copy of a
// section; 0 also finds the first parameter of that name anywhere).
struct ParameterAddress
{
    std::string name;
    int32_t index = 0;

    bool operator==(const ParameterAddress&) const = default;
};

} // namespace zevo
