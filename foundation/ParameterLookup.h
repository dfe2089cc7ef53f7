#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

class Radio;

// What a radio needs of a parameter tree to tune in by name: the parameter of a name in a section
// index (0 searches the whole tree), and a parameter's scope. The parameter tree implements it;
// callers that need the whole tree ask for it with dynamic_cast.
class ParameterLookup
{
public:
    // Parameters of this scope follow a radio to its new module.
    static constexpr int32_t moduleScope = 2;

    virtual ~ParameterLookup() = default;

    // The parameter named so in that section index, or null.
    virtual Radio* findParameter(const std::string& name, int32_t index) = 0;
    // The scope of a parameter that findParameter answered.
    virtual int32_t getParameterScope(const Radio* parameter) const = 0;
};

} // namespace zevo
