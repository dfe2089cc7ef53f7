#pragma once

#include <memory>

namespace zevo
{

class Dictionary;
class Parameter;
class Radio;

// The parameter factory: turns the entries of a plug-in specification into parameter objects and copies
// existing parameters when a parameter tree is copied. It is the one place that knows which entry
// becomes which parameter class. Every parameter it makes gets the factory's owner as its parent.
//
// An entry names its class in "class" and, for some classes, its value type in "type"; "name" is the
// label. The kind's own keys are read afterwards by the parameter itself (its read), not here:
//
//   class             type                       parameter
//   ParameterArray    custom                     ParameterArray<std::string>
//   ParameterCustom   (any)                      ParameterCustom, with its first "value"
//   ParameterEnum     string | integer | float   ParameterEnum<std::string | int32_t | float>
//   ParameterText     (any)                      ParameterText
//   ParameterValue    bool | float | integer     ParameterValue<bool | float | int32_t>, with its
//                                                range ("minval", "defval", "maxval") and "value"
//
// A class outside the table makes no parameter; a class of the table with another type throws
// ErrorNoSuchParameterType. The factory keeps no state besides its owner; it runs on the thread that
// loads or copies the tree.
class ParameterManager
{
public:
    explicit ParameterManager(Radio* owner);
    virtual ~ParameterManager();

    // A new parameter for the entry, or null for a class outside the table (logged at level 1 with the
    // address 0, as every creation is logged with its address).
    virtual std::unique_ptr<Parameter> createFromDictionary(const Dictionary& entry) const;
    // A new parameter of the same class holding a copy of the given one: its description, its value and
    // its kind's fields, but no connections. Not re-parented or initialised. Throws
    // ErrorNoSuchParameterType for a class that cannot be copied; null for a null parameter.
    virtual std::unique_ptr<Parameter> createCopy(const Parameter* parameter) const;

    Radio* getOwner() const { return owner_; }

private:
    Radio* owner_;
};

} // namespace zevo
