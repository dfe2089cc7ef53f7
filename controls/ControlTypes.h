#pragma once

#include "foundation/Rect.h"

#include <cstdint>
#include <span>

namespace zevo
{

class Control;
class Dictionary;
class Editor;
class Parameter;

// What making one control of the table is given: the entry of the controls file, the parameter it
// names (or null) and the editor. typeCode is the parameter's type code (Parameter::typeBool ...
// typeString), Parameter::typeUnknown without a parameter.
struct ControlRequest
{
    const Dictionary& entry;
    Parameter* parameter;
    Editor* editor;
    int32_t typeCode;
};

// One row of the table: the "class" text and what makes the control, which may answer null (the
// class does not go with that parameter).
struct ControlType
{
    const char* className;
    Control* (*make)(const ControlRequest& request);
};

// The table of the control classes, in the order the class text is compared with them; the first
// equal text decides.
std::span<const ControlType> controlTypes();

// A row's maker for a class built from the editor and an all-zero rectangle.
template <class T>
Control* makeControl(const ControlRequest& request)
{
    return new T(request.editor, Rect());
}

} // namespace zevo
