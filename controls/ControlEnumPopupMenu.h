#pragma once

#include "controls/ControlEnum.h"
#include "editor/PopupMenu.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

class Bitmap;
class Window;

// Shows the current choice of its enumeration (its text and unit, or a frame of the "handle" image) and
// on a click opens a menu of every choice at the control's top-left corner, the current one checked;
// choosing an entry selects that choice. The menu's entries are measured and drawn by the control; with
// the "live" flag the choice follows the highlighted entry while the menu is open (the menu hands each
// entry the user lights to the control as a drawing request in the selected state).
template <class T>
class ControlEnumPopupMenu : public ControlEnum<T>
{
public:
    using MeasureItem = PopupMenu::MeasureItem;
    using DrawItem = PopupMenu::DrawItem;

    // Not a text entry.
    ControlEnumPopupMenu(Editor* editor, const Rect& bounds);
    // The copy starts without a menu.
    ControlEnumPopupMenu(const ControlEnumPopupMenu& other);
    ~ControlEnumPopupMenu() override;

    bool receive(Message& message) override;
    Control* clone() const override { return new ControlEnumPopupMenu(*this); }
    // The control's keys, then "handle" (image), "displaychoice" (bool); an empty rectangle takes the
    // handle's frame size.
    bool read(const Dictionary& entry) override;

    // A new menu: one entry per choice, its id the choice index, its text the choice and unit.
    virtual void buildMenu();
    // Runs the menu at the control's top-left corner with the current choice under the pointer; the
    // chosen entry's id, or -1 when it was dismissed.
    virtual int32_t showMenu(Window* window);

    PopupMenu* getMenu() const { return menu_.get(); }
    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }
    bool getDisplayChoice() const { return displayChoice_; }
    void setDisplayChoice(bool display) { displayChoice_ = display; }

protected:
    void draw(Canvas& canvas, const Rect& r) override;

private:
    bool press(const WindowMessage& message);
    bool measure(MeasureItem& item);
    bool drawEntry(const DrawItem& item);

    std::unique_ptr<PopupMenu> menu_;
    std::shared_ptr<Bitmap> handle_;
    bool displayChoice_ = true;
};

extern template class ControlEnumPopupMenu<std::string>;
extern template class ControlEnumPopupMenu<int32_t>;
extern template class ControlEnumPopupMenu<float>;

} // namespace zevo
