#pragma once

#include "documents/ParameterAddress.h"

#include <cstdint>
#include <string>

namespace zevo
{

// A parameter or a control named together with a section index: which copy of a replicated settings
// section holds it. Index 0 takes the first of that name in any section. The typed setters of the
// parameter tree take it as the key of the parameter they set.
class IndexedName
{
public:
    IndexedName() = default;
    IndexedName(std::string name, int32_t index) : name_(std::move(name)), index_(index) {}

    const std::string& getName() const { return name_; }
    int32_t getIndex() const { return index_; }

    // The same name and index as the parameter tree's key.
    operator ParameterAddress() const { return {name_, index_}; }

    bool operator==(const IndexedName&) const = default;

private:
    std::string name_;
    int32_t index_ = 0;
};

} // namespace zevo
