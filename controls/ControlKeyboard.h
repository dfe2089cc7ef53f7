#pragma once

#include "controls/Control.h"
#include "controls/ControlDropRange.h"
#include "controls/KeyboardLayout.h"
#include "editor/Color.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

class Bitmap;
class Engine;
class MidiMessage;
class Plugin;

// A piano keyboard over a range of MIDI keys ("Keyboard" in a controls file). A press plays the key
// under the mouse as a note to the plug-in, dragging glides from key to key, and keys light while the
// mouse or the engine's notes hold them. A sample file dropped on it becomes a zone over the keys the
// drag highlights. Its context menu chooses the plug-in's tuning. It is bound to no parameter.
//
// Threads: the engine's notes may arrive on another thread; they only set the keys' bits (atomics) and
// hand rectangles to the editor's dirty list.
class ControlKeyboard : public Control, public ControlDropRange<int16_t>
{
public:
    static constexpr int32_t defaultLowKey = 48;
    static constexpr int32_t defaultHighKey = 71;
    static constexpr int32_t keyAlt = 18;

    ControlKeyboard(Editor* editor, const Rect& bounds);
    ControlKeyboard(const ControlKeyboard& other);
    ~ControlKeyboard() override;

    ControlKeyboard* clone() const override { return new ControlKeyboard(*this); }
    // "lokey" and "hikey" (both, or neither is taken), the key images of "bitmaps", "colorSelect"; then
    // the keys are laid out again.
    bool read(const Dictionary& entry) override;
    // Lays the keys out, releases them all and listens to the module's engine.
    void init() override;
    bool receive(Message& message) override;
    // "Keyboard Tuning: " and the current tuning's name.
    std::string getValueText() override;
    Parameter* getParameter() const override { return nullptr; }
    // A "Keyboard Tuning" sub-menu with the plug-in's tunings (entry i + 1 for tuning i), a separator,
    // then the base's entries.
    void showContextMenu(PopupMenu* menu, const Point& point) override;

    Range<int16_t> getRangeAt(const Point& point) override;
    // Asks for a repaint through the editor's message ring.
    void rangeChanged() override;

    int32_t keyAt(const Point& point) const { return layout_.keyAt(point); }
    Rect getKeyRect(int32_t key) const { return layout_.getKeyRect(key); }
    Rect getKeysRect() const { return layout_.getKeysRect(); }
    int32_t getLoKey() const { return lowKey_; }
    int32_t getHiKey() const { return highKey_; }
    bool isKeyPressed(int32_t key) const;
    int32_t getHeldKey() const { return heldKey_; }
    // Repaints the key (at its image's frame size when it has one); nothing outside the range.
    void invalidateKey(int32_t key);
    void setKeyPressed(int32_t key, bool on);
    const Range<int16_t>& getSelectedRange() const { return selected_; }
    void setSelectedRange(const Range<int16_t>& range);
    const Color& getSelectColor() const { return color_; }

protected:
    // Where the keyboard's notes go: the editor's plug-in.
    virtual void deliverNote(MidiMessage& message);
    // Where dropped samples become zones: the module's zone manager.
    virtual ZoneManager* zoneManager() const { return getZoneManager(); }
    // White keys, then black keys on top: from the key images when there are some, else plain rectangles.
    void draw(Canvas& canvas, const Rect& r) override;

private:
    void releaseAllKeys();
    void listenToEngine();
    Engine* getEngine() const;
    Plugin* getPluginObject() const;
    // A note of the key to the plug-in: 0x90 on, 0x80 off.
    void sendNote(int32_t status, int32_t key, int32_t velocity);
    int32_t velocityAt(int32_t y, int32_t key) const;
    bool press(const Point& point);
    bool release(const Point& point);
    bool glide(const Point& point);
    bool dropSample(const WindowMessage& message);
    bool engineNote(const Message& message, int32_t id);
    std::shared_ptr<Bitmap> imageOf(int32_t key) const;
    void drawKey(Canvas& canvas, int32_t key);

    int16_t lowKey_ = defaultLowKey;
    int16_t highKey_ = defaultHighKey;
    Range<int16_t> selected_{};
    Color color_{1.0f, 0.0f, 0.0f, 1.0f};
    KeyboardLayout layout_;
    std::array<std::atomic<uint64_t>, 2> pressed_{}; // a bit for each MIDI key
    int16_t heldKey_ = 0;
    std::vector<std::shared_ptr<Bitmap>> bitmaps_;
    Engine* engine_ = nullptr;
};

} // namespace zevo
