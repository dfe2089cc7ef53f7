/*
 * Routes messages for a group of controls and switches the whole group's visibility. receive sends
 * window events on to the child under the point, hands changes of the bound parameter to
 * switchVisibility, and leaves the rest to the base. Focus changes are sent as control messages
 * through receive itself, so an overriding class sees them too.
 */
#include "controls/ControlContainer.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "foundation/Message.h"

namespace zevo
{

namespace
{
constexpr const char* leaveModalMode = "LeaveModalMode";
}

ControlContainer::ControlContainer(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    setSize(bounds);
    clearFlags(flagFocusable | flagShowValue);
}

ControlContainer::ControlContainer(const ControlContainer& other) : Control(other), invertValue_(other.invertValue_)
{
}

ControlContainer::~ControlContainer() = default;

Control* ControlContainer::clone() const
{
    return new ControlContainer(*this);
}

bool ControlContainer::read(const Dictionary& entry)
{
    const bool result = Control::read(entry);
    entry.get("invertvalue", invertValue_);
    return result;
}

Rect ControlContainer::getBounds() const
{
    // The base's version is named because the virtual call would recurse. Children are placed
    // relative to this control, so the union is made at the origin and moved back: an own
    // rectangle of 200 by 100 at (100, 50) with a child of 100 by 40 at (150, 20) gives 250 by 100
    // at (100, 50).
    const Rect own = Control::getBounds();
    Rect extent = own.atOrigin();
    for (const Control* child : getChildren())
        extent.unite(child->getBounds());
    return extent + own.topLeft();
}

void ControlContainer::addChild(Control* child)
{
    Control::addChild(child);
    boundsChanged();
}

void ControlContainer::draw(Canvas&, const Rect&)
{
}

void ControlContainer::bind(const std::string& name)
{
    setParameterName(name);
    if (Parameter* parameter = getParameter())
        tuneIn(parameter);
}

void ControlContainer::unbind(const std::string& name)
{
    if (name != getParameterName())
        return;
    // Tuning out comes before the name is cleared, while getParameter can still find the parameter
    // by it.
    if (Parameter* parameter = getParameter())
        tuneOut(parameter);
    setParameterName("");
}

bool ControlContainer::receive(Message& message)
{
    if (auto* window = message.as<WindowMessage>(); window && window->getId() != WindowMessage::idLeftDoubleClick)
    {
        Control* target = findTargetAt(window->getPoint());
        if (target && target != this)
        {
            // A copy is shifted, so the caller's message keeps its point. With this control at
            // (100, 50) and the target at (130, 70) on the panel, the point (40, 30) becomes (10,
            // 10).
            WindowMessage forwarded(*window);
            forwarded.setPoint(window->getPoint() -
                               (target->getAbsoluteRect().topLeft() - getAbsoluteRect().topLeft()));
            return target->receive(forwarded);
        }
        return Control::receive(message);
    }
    if (const auto* parameter = message.as<ParameterMessage>();
        parameter && parameter->getId() == ParameterMessage::idChanged)
    {
        if (!getParameterName().empty() && parameter->getName() == getParameterName())
            return switchVisibility(*parameter);
        if (parameter->getName() == leaveModalMode)
        {
            ControlMessage lost(this, ControlMessage::idFocusLost);
            return receive(lost);
        }
    }
    return Control::receive(message);
}

bool ControlContainer::switchVisibility(const ParameterMessage& message)
{
    const bool on = message.getValue().asBool();
    const bool modalEdit = message.getOrigin() == ParameterMessage::originEditor &&
                           getEffectiveFlags(flagModal, 0, flagsOwn) != 0;
    // Differing values mean shown: on without inversion, or off with it. Changes from outside the
    // editor show or hide the control but leave the focus alone.
    if (on != invertValue_)
    {
        setVisible(true);
        if (modalEdit)
        {
            ControlMessage gained(this, ControlMessage::idFocusGained);
            receive(gained);
            if (Editor* editor = getOwningEditor())
                editor->setFocus(this);
        }
    }
    else
    {
        setVisible(false);
        if (modalEdit)
        {
            ControlMessage lost(this, ControlMessage::idFocusLost);
            receive(lost);
            // The focus is dropped only if this control still holds it, so a control that took it
            // meanwhile keeps it.
            if (Editor* editor = getOwningEditor(); editor && editor->getFocusedControl() == this)
                editor->setFocus(nullptr);
        }
    }
    return true;
}

} // namespace zevo
