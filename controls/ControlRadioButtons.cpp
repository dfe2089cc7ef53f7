/*
 * Reacts to switch changes that the children's parameters report and answers them by sending
 * changes to the siblings' parameters. init tunes the group in, so each report lands in receive,
 * which picks between switchOthersOff for a new choice and switchPreviousOn for a lost one. Both
 * work through the child-to-parameter link, and current_ and previous_ carry the history between
 * reports.
 */
#include "controls/ControlRadioButtons.h"

#include "controls/ControlValue.h"
#include "documents/Parameter.h"
#include "foundation/Message.h"

namespace zevo
{

ControlRadioButtons::ControlRadioButtons(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    setEditable(false);
}

ControlRadioButtons::~ControlRadioButtons()
{
    // The children's parameters may change on another thread.
    cutConnections();
}

void ControlRadioButtons::init()
{
    Control::init();
    for (Control* child : getChildren())
    {
        if (auto* value = dynamic_cast<ControlValue*>(child))
            value->setStayOn(true);
        // A child without a parameter can report nothing, so it is left out here and in both
        // switching loops.
        if (Parameter* parameter = child->getParameter())
            tuneIn(parameter);
    }
}

void ControlRadioButtons::switchOthersOff(const Radio* source)
{
    for (Control* child : getChildren())
    {
        Parameter* parameter = child->getParameter();
        if (!parameter)
            continue;
        if (parameter == source)
        {
            // The same button switched on again keeps the one before it.
            if (current_ != child)
            {
                // With A current, switching on B gives previous_ = A and current_ = B.
                previous_ = current_;
                current_ = child;
            }
            continue;
        }
        ParameterMessage off(this, ParameterMessage::idChanged, parameter->getName(), parameter->getSectionIndex(),
                             MessageValue::fromBool(false), 0.0f, ParameterMessage::originFramework);
        parameter->receive(off);
    }
}

void ControlRadioButtons::switchPreviousOn(int32_t origin)
{
    // previous_ must not be null here; receive tests it before calling.
    Parameter* wanted = previous_->getParameter();
    for (Control* child : getChildren())
    {
        Parameter* parameter = child->getParameter();
        if (!parameter || parameter != wanted)
            continue;
        // The caller's origin is passed on instead of the framework's, so a report that carries it
        // passes the origin test in receive and makes this child the current one.
        ParameterMessage on(this, ParameterMessage::idChanged, parameter->getName(), parameter->getSectionIndex(),
                            MessageValue::fromBool(true), 1.0f, origin);
        parameter->receive(on);
        return;
    }
}

bool ControlRadioButtons::receive(Message& message)
{
    const auto* change = message.as<ParameterMessage>();
    if (!change || change->getId() != ParameterMessage::idChanged)
        return Control::receive(message);
    if (Control::receive(message))
        return true;
    // Every normalized value above zero counts as on, not just 1.
    const bool on = change->getNormalized() > 0.0f;
    if (on && change->getOrigin() != ParameterMessage::originFramework)
    {
        switchOthersOff(change->getSource());
        return true;
    }
    // Only a switch-off brings the one before back: a current button switched on again by the
    // framework would otherwise leave two on.
    if (!on && current_ && previous_ && change->getSource() == current_->getParameter())
        switchPreviousOn(change->getOrigin());
    return true;
}

} // namespace zevo
