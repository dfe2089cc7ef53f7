#pragma once

#include "foundation/ParameterLookup.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Parameter;

// What a parameter asks of the tree section it lives in (its Radio settings): the section's number
// among the copies of a section, whether the tree steps its parameters, the section's dotted path,
// and the root that keeps the host list. The parameter tree implements it.
class ParameterSection : public ParameterLookup
{
public:
    // 0 for the first copy of a section.
    virtual int32_t getIndex() const = 0;
    virtual bool isStepped() const = 0;
    // Empty for the root and for sections whose names are unique all the way up.
    virtual std::string getPath() const = 0;
    virtual ParameterSection* getRoot() = 0;
    // The parameter's position in this section's host list; the list's length when it is not in it.
    virtual int32_t getHostParameterIndex(const Parameter* parameter) const = 0;
};

} // namespace zevo
