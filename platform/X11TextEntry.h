#pragma once

#include "platform/TextEntry.h"

#include <functional>
#include <memory>
#include <string>

union _XEvent;

namespace zevo::platform
{

class DrawContext;
class X11WindowSystem;

// Text entry on an X display: an override-redirect window at the box's place, drawn through Cairo
// (white with a black outline, the labels and the field, the selection shown lit), with the keyboard
// and the pointer grabbed while it runs. run() turns the window system's GUI loop meanwhile, so the
// other windows keep painting and the window timers keep running the editor's idle; every event of the
// box goes through textEntryStep. The window's opacity goes to the window manager as a hint.
class X11TextEntry : public TextEntries
{
public:
    explicit X11TextEntry(X11WindowSystem& system);
    X11TextEntry(const X11TextEntry&) = delete;
    X11TextEntry& operator=(const X11TextEntry&) = delete;
    ~X11TextEntry() override;

    bool run(const TextEntryRequest& request, std::string& text) override;

    // Called once the box is on the screen, with its window: for tests and the host's scripts.
    void setShown(std::function<void(unsigned long window)> shown) { shown_ = std::move(shown); }
    // What the field holds while an entry runs.
    const std::string& field() const { return field_.text; }

private:
    enum class State
    {
        Running,
        Confirmed,
        Cancelled,
    };

    bool handle(_XEvent& event);
    void apply(const TextEntryEvent& event);
    void paint();

    X11WindowSystem& system_;
    const TextEntryRequest* request_ = nullptr;
    unsigned long window_ = 0;
    std::unique_ptr<DrawContext> context_;
    std::unique_ptr<DrawContext> buffer_;
    TextEntryField field_;
    State state_ = State::Cancelled;
    std::function<void(unsigned long)> shown_;
};

} // namespace zevo::platform
