#include "controls/ControlAboutScreen.h"

#include "controls/ControlContainer.h"
#include "controls/EntryRect.h"
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "editor/Canvas.h"
#include "editor/Font.h"
#include "foundation/Message.h"
#include "foundation/ParameterLookup.h"
#include "foundation/ResourceCache.h"
#include "plugin/PluginInfo.h"

#include <algorithm>

namespace zevo
{

namespace
{
constexpr int32_t aboutFont = 7;
}

ControlAboutScreen::ControlAboutScreen(Editor* editor, const Rect& bounds)
    : Control(editor, bounds), text_(buildText())
{
    clearFlags(flagVisible);
    if (ResourceCache* resources = getResources())
        tuneIn(resources);
}

ControlAboutScreen::ControlAboutScreen(const ControlAboutScreen& other)
    : Control(other), hotSpot_(other.hotSpot_), text_(other.text_), textRect_(other.textRect_),
      triggerName_(other.triggerName_)
{
    if (ResourceCache* resources = getResources())
        tuneIn(resources);
}

ControlAboutScreen::~ControlAboutScreen()
{
    // Parameter and skin notices arrive on other threads.
    cutConnections();
}

Control* ControlAboutScreen::clone() const
{
    return new ControlAboutScreen(*this);
}

std::string ControlAboutScreen::buildText()
{
    const PluginInfo* info = getPluginInfo();
    if (!info)
        return {};
    std::string text = info->getPluginName() + " " + info->getVersionText() + "\n" + info->getLegalNotice() +
                       "\n\n" + info->getAboutText();
    // The lead byte of UTF-8's two-byte forms of 0xA0 to 0xBF: what is left is their single-byte form.
    std::erase(text, '\xC2');
    return text;
}

bool ControlAboutScreen::read(const Dictionary& entry)
{
    Control::read(entry);
    if (const auto text = entry.getElement("text"))
    {
        EntryRect place{textRect_.left, textRect_.top, textRect_.width(), textRect_.height()};
        place.read(*text);
        textRect_ = place.toRect();
    }
    std::string name;
    if (entry.get("parameter", name) && !name.empty())
    {
        triggerName_ = name;
        tuneIn(triggerName_);
    }
    if (const auto trigger = entry.getElement("trigger"))
    {
        auto hotSpot = std::make_shared<ControlContainer>(getOwningEditor(), Rect());
        hotSpot->read(*trigger);
        hotSpot_ = std::move(hotSpot);
    }
    return true;
}

void ControlAboutScreen::setTrigger(bool on)
{
    if (triggerName_.empty())
        return;
    ParameterLookup* settings = getSettings();
    auto* parameter =
        dynamic_cast<Parameter*>(settings ? settings->findParameter(triggerName_, getParameterIndex()) : nullptr);
    if (parameter)
        parameter->setFloatValue(on ? 1.0f : 0.0f, ParameterMessage::originEditor);
}

bool ControlAboutScreen::receive(Message& message)
{
    if (const auto* parameter = message.as<ParameterMessage>())
    {
        if (parameter->getId() == ParameterMessage::idChanged && !triggerName_.empty() &&
            parameter->getName() == triggerName_)
        {
            if (parameter->getValue().asBool())
            {
                setOpacity(startOpacity);
                setVisible(true);
            }
            else
                setVisible(false);
            setNeedsRedraw(true);
        }
        return false;
    }
    if (const auto* resource = message.as<ResourceMessage>())
    {
        if (resource->getId() != ResourceMessage::idSkinFolderSet)
            return false;
        text_ = buildText();
        return true;
    }
    auto* window = message.as<WindowMessage>();
    if (!window)
        return false;
    switch (window->getId())
    {
    case WindowMessage::idLeftDown:
    case WindowMessage::idRightDown:
        if (hotSpot_ && hotSpot_->isInside(window->getPoint()))
        {
            hotSpot_->setVisible(!hotSpot_->getEffectiveFlags(flagVisible, 0, flagsOwn));
            // The hot spot is drawn at the screen's corner, whatever its own bounds: repaint the screen.
            setNeedsRedraw(true);
            if (Editor* editor = getOwningEditor())
                editor->addDirtyRect(getAbsoluteRect());
            return true;
        }
        setVisible(false);
        setNeedsRedraw(true);
        // The switch that showed the screen goes off with it, so the next click on it shows it again.
        setTrigger(false);
        return false;
    case idMouseEntered:
        return true;
    default:
        return false;
    }
}

void ControlAboutScreen::setNeedsRedraw(bool on)
{
    if (!fading_.load())
        Control::setNeedsRedraw(on);
}

void ControlAboutScreen::draw(Canvas& canvas, const Rect&)
{
    const float opacity = getAlpha() + fadeStep;
    // Setting the opacity asks for a repaint of its own; whether one follows is decided below.
    fading_.store(true);
    setOpacity(opacity);
    fading_.store(false);
    if (hotSpot_)
    {
        // Drawn and clipped at the screen's corner, the frame its presses are tested in, whatever
        // place the skin gave it.
        const Point corner = getAbsoluteRect().topLeft();
        if (Rect place = hotSpot_->Control::getBounds(); place.topLeft() != corner)
            hotSpot_->setBounds(place.moveTo(corner));
        const Rect area = getOwningEditor() ? getOwningEditor()->getBounds() : getLocalRect();
        hotSpot_->render(canvas, area);
    }
    if (const PluginInfo* info = getPluginInfo())
        canvas.setFont(info->getFont(aboutFont));
    canvas.setTextColor(getTextColor());
    canvas.drawText(text_, textRect_, 0);
    // The sum, not the clamped opacity: the fade ends once it passes 1.
    if (opacity <= 1.0f)
        invalidate(true);
    else
        invalidate(false);
}

} // namespace zevo
