#pragma once

namespace zevo
{

class Parameter;

// What a control bound to a parameter answers about it. The gesture messages of a control
// (ControlMessage::idGestureBegin and idGestureEnd) carry the control as this interface in the value's
// pointer, so the host binding finds the parameter being edited without knowing the control library.
class ParameterBinding
{
public:
    virtual ~ParameterBinding() = default;
    // The parameter, or null when the control is bound to none.
    virtual Parameter* getParameter() const = 0;
};

} // namespace zevo
