#pragma once

#include "platform/Geometry.h"
#include "platform/NativeMenu.h"

#include <cstdint>
#include <memory>
#include <vector>

union _XEvent;

namespace zevo::platform
{

class DrawContext;
class X11WindowSystem;

// Popup menus on an X display: override-redirect windows drawn through Cairo, one per open level, with
// the pointer and the keyboard grabbed while the menu is open. track() turns the window system's GUI
// loop meanwhile, so the other windows keep painting and the window timers keep running the editor's
// idle; it returns when an entry is picked (its command id) or the menu is dismissed (0): a click
// outside, Escape, or the grab lost.
//
// Entries are 17 pixels high below a margin of 2, so that the point the editor asks for (17 pixels an
// entry, 8 for the top) lies inside the entry it means. Keys: up and down move, right opens a sub-menu,
// left closes one, Return picks.
class X11Menus : public PopupMenus
{
public:
    static constexpr int32_t entryHeight = 17;
    static constexpr int32_t separatorHeight = 7;
    static constexpr int32_t margin = 2;

    explicit X11Menus(X11WindowSystem& system);
    X11Menus(const X11Menus&) = delete;
    X11Menus& operator=(const X11Menus&) = delete;
    ~X11Menus() override;

    uint32_t track(const NativeMenu& menu, NativePoint screenPoint, WindowHandle owner) override;

    // The open levels, outermost first, while a menu is tracked and has not answered yet: for tests and
    // the host's scripts.
    struct Level
    {
        const NativeMenu* menu = nullptr;
        unsigned long window = 0;
        NativeRect bounds;             // on the screen
        std::vector<NativeRect> entries; // on the screen, one per entry of the menu
        int32_t highlighted = -1;
    };
    const std::vector<Level>& levels() const { return levels_; }

private:
    void open(const NativeMenu& menu, NativePoint topLeft);
    void closeFrom(size_t level);
    void paint(size_t level);
    void highlight(size_t level, int32_t entry);
    // The level and entry at a screen point; level -1 when outside every level.
    std::pair<int32_t, int32_t> hit(NativePoint screen) const;
    bool handle(_XEvent& event);
    bool selectable(const Level& level, int32_t entry) const;
    void step(int32_t direction);
    void finish(uint32_t result);
    void close();

    X11WindowSystem& system_;
    std::vector<Level> levels_;
    std::vector<std::unique_ptr<DrawContext>> contexts_; // on the level windows
    std::vector<std::unique_ptr<DrawContext>> buffers_;  // what each level is drawn into first
    bool tracking_ = false;
    bool done_ = false;
    uint32_t result_ = 0;
};

} // namespace zevo::platform
