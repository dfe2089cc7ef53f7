#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

// What a parameter asks of the module it belongs to (its parent radio) to name itself where several
// modules share one host: the module's name and how many modules the product makes. The module
// implements it.
class ModuleIdentity
{
public:
    virtual ~ModuleIdentity() = default;

    virtual std::string getModuleName() const = 0;
    virtual int32_t getModuleCount() const = 0;
};

} // namespace zevo
