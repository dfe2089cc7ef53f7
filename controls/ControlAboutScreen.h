#pragma once

#include "controls/Control.h"

#include <atomic>
#include <memory>
#include <string>

namespace zevo
{

class ControlContainer;
class Dictionary;

// The panel's about box ("About"): hidden until its switch parameter turns on, then fading in, with the
// product's name, version, notice and credits in a rectangle of its own. A click hides it again and
// turns the switch off, unless the click falls on its optional hot spot ("trigger"), which it shows and
// hides instead. The text follows the skin.
//
// The hot spot is no child: the screen draws it at its own top-left corner and tests presses against
// it there. Copies share it.
class ControlAboutScreen : public Control
{
public:
    static constexpr float startOpacity = 0.01f;
    static constexpr float fadeStep = 0.02f;

    ControlAboutScreen(Editor* editor, const Rect& bounds);
    ControlAboutScreen& operator=(const ControlAboutScreen&) = delete;
    ~ControlAboutScreen() override;

    bool receive(Message& message) override;
    Control* clone() const override;
    // The control keys, then "text" (x, y, width, height of the text), "parameter" (the switch) and
    // "trigger" (a container entry: the hot spot).
    bool read(const Dictionary& entry) override;

    // The plug-in's name and version, its notice and its about text, in the single-byte forms of the
    // characters from 0xA0 to 0xBF.
    static std::string buildText();

    const std::string& getText() const { return text_; }
    const Rect& getTextRect() const { return textRect_; }
    const std::string& getTriggerName() const { return triggerName_; }
    ControlContainer* getHotSpot() const { return hotSpot_.get(); }

    // Not while a frame of the fade sets the opacity.
    void setNeedsRedraw(bool on) override;

protected:
    ControlAboutScreen(const ControlAboutScreen& other);

    // One fade step per frame until opaque.
    void draw(Canvas& canvas, const Rect& r) override;

private:
    void setTrigger(bool on);

    std::shared_ptr<ControlContainer> hotSpot_;
    std::string text_;
    Rect textRect_;
    std::string triggerName_;
    std::atomic<bool> fading_{false};
};

} // namespace zevo
