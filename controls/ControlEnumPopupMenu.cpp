/*
 * Turns a press into a complete menu session: the menu is built from the parameter's choices,
 * shown, and its answer written back to the parameter before the press handler returns. While the
 * menu is open, its requests to measure and draw entries come back through the same message
 * handler. The choice index ties the steps together, serving as the entry's id and as the data
 * from which its label is made. After the session a release is sent to the editor, since none
 * arrives by itself.
 */
#include "controls/ControlEnumPopupMenu.h"

#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "editor/PopupMenu.h"
#include "editor/Window.h"
#include "foundation/Message.h"

namespace zevo
{

template <class T>
ControlEnumPopupMenu<T>::ControlEnumPopupMenu(Editor* editor, const Rect& bounds) : ControlEnum<T>(editor, bounds)
{
    this->clearFlags(Control::flagTextEntry);
}

// The menu is left out because its entries point to the control that built them.
template <class T>
ControlEnumPopupMenu<T>::ControlEnumPopupMenu(const ControlEnumPopupMenu& other)
    : ControlEnum<T>(other), handle_(other.handle_), displayChoice_(other.displayChoice_)
{
}

template <class T>
ControlEnumPopupMenu<T>::~ControlEnumPopupMenu() = default;

template <class T>
void ControlEnumPopupMenu<T>::buildMenu()
{
    // The old menu is destroyed before its successor is made, so the two never exist side by side.
    menu_.reset();
    menu_ = std::make_unique<PopupMenu>(1);
    const int32_t n = this->getChoiceCount();
    // Each entry is given this control, which measures and draws it.
    for (int32_t i = 0; i < n; ++i)
        menu_->addItem(PopupMenu::Item(this, i, this->getChoiceLabel(uint32_t(i)), 0));
}

template <class T>
int32_t ControlEnumPopupMenu<T>::showMenu(Window* window)
{
    // Without a built menu the answer is the same as for a dismissed one, so callers need only one
    // test.
    if (!menu_)
        return -1;
    const PopupMenu::Item* chosen = menu_->show(window, this->getAbsoluteRect().topLeft(), this->getIndex(), true);
    return chosen ? chosen->id : -1;
}

template <class T>
bool ControlEnumPopupMenu<T>::receive(Message& message)
{
    auto* window = message.as<WindowMessage>();
    if (!window)
        return Control::receive(message);
    switch (window->getId())
    {
    case WindowMessage::idLeftDown:
    case WindowMessage::idRightDown:
        return press(*window);
    case WindowMessage::idLeftUp:
    case WindowMessage::idRightUp:
        // Nothing is left to do at the release, as the press has already handled the choice.
        return true;
    case WindowMessage::idMeasureItem:
        // A request without data counts as handled and doesn't go on to the base control.
        if (auto* item = static_cast<MeasureItem*>(window->getValue().getPointer()))
            return measure(*item);
        return true;
    case WindowMessage::idDrawItem:
        if (const auto* item = static_cast<const DrawItem*>(window->getValue().getPointer()))
            return drawEntry(*item);
        return true;
    default:
        return Control::receive(message);
    }
}

template <class T>
bool ControlEnumPopupMenu<T>::press(const WindowMessage& message)
{
    // Rebuilt at each press, so the entries match the parameter bound at that moment.
    buildMenu();
    // The index is also 0 without an enumeration, so the parameter is tested first. The entry
    // itself may be missing and is tested too.
    if (this->getEnumParameter())
        if (PopupMenu::Item* current = menu_->getItem(size_t(this->getIndex())))
            menu_->setItemFlags(*current, PopupMenu::Item::flagChecked);
    // The editor that sent the message comes first; the control's own is the fallback.
    auto* editor = dynamic_cast<Editor*>(message.getEditor());
    if (!editor)
        editor = this->getOwningEditor();
    const int32_t chosen = showMenu(editor ? editor->getWindow() : nullptr);
    // Entry 0 is a valid choice, so only a negative answer means that nothing was picked.
    if (chosen >= 0)
    {
        // The parameter is looked up again after the menu has run, not kept from before it.
        if (ParameterEnum<T>* parameter = this->getEnumParameter())
            parameter->setIndex(chosen, ParameterMessage::originEditor);
        this->setNeedsRedraw(true);
    }
    // The menu took the button's release: the editor ends the press as if it had come.
    if (editor)
    {
        // The release has to name the button that went down: a right press is ended by a right
        // release.
        const int32_t release =
            message.getId() == WindowMessage::idLeftDown ? WindowMessage::idLeftUp : WindowMessage::idRightUp;
        WindowMessage up(this, release, editor, message.getPoint(), MessageValue());
        editor->receive(up);
    }
    return true;
}

template <class T>
bool ControlEnumPopupMenu<T>::measure(MeasureItem& item)
{
    Editor* editor = this->getOwningEditor();
    // A scratch canvas, used only to measure the text. It is attached to the editor's window, if
    // there is one, before painting begins.
    Canvas canvas(Rect(0, 0, 200, 50));
    if (editor && editor->getWindow())
        canvas.attachWindow(editor->getWindow());
    canvas.beginPaint(Rect(0, 0, 200, 50), false);
    const Rect extent = canvas.measureText(this->getChoiceLabel(uint32_t(item.itemData)));
    item.itemWidth = extent.width();
    item.itemHeight = extent.height();
    canvas.endPaint();
    return true;
}

template <class T>
bool ControlEnumPopupMenu<T>::drawEntry(const DrawItem& item)
{
    // The state is a set of bits, so the selected bit is masked out instead of comparing the whole
    // value.
    const bool selected = (item.itemState & DrawItem::stateSelected) != 0;
    // Live: the highlighted entry is the choice while the menu is open.
    if (ParameterEnum<T>* parameter = this->getEnumParameter();
        selected && parameter && (this->getEffectiveFlags(Control::flagLive, 0, Control::flagsOwn) & Control::flagLive))
        parameter->setIndex(item.itemData, ParameterMessage::originEditor);
    // This test follows the live update on purpose of order: a request without a drawing context
    // still moves the choice, but paints nothing.
    if (!item.context)
        return true;
    Canvas canvas(nullptr, item.context);
    canvas.beginPaint(item.itemRect, false);
    if (selected)
    {
        canvas.setBrushColor(Color(255, 190, 50, 255));
    }
    else
    {
        canvas.setBrushColor(Color(220, 220, 220, 255));
    }
    canvas.setTextColor(Color::black);
    canvas.fillRect(item.itemRect);
    canvas.drawText(this->getChoiceLabel(uint32_t(item.itemData)), item.itemRect, 0);
    canvas.endPaint();
    return true;
}

template <class T>
bool ControlEnumPopupMenu<T>::read(const Dictionary& entry)
{
    Control::read(entry);
    readSkinImage(entry, "handle", handle_);
    entry.get("displaychoice", displayChoice_);
    // The handle must have been read by now, as it supplies the size.
    if (this->getBounds().isEmpty() && handle_)
        this->setSize(handle_->getFrameRect());
    return true;
}

template <class T>
void ControlEnumPopupMenu<T>::draw(Canvas& canvas, const Rect&)
{
    if (!this->getEnumParameter())
        return;
    const Rect local = this->getLocalRect();
    const int32_t i = this->getIndex();
    // When the choice isn't displayed, the control looks the same for every index: the handle's
    // first frame, or nothing without a handle.
    if (!displayChoice_)
    {
        if (handle_)
            canvas.drawBitmap(*handle_, handle_->getFrame(0), local);
        return;
    }
    // A choice beyond the last frame falls through to the text. With four frames, index 3 is drawn
    // as an image and index 4 as its label.
    if (handle_ && i < handle_->getFrameCount())
    {
        canvas.drawBitmap(*handle_, handle_->getFrame(uint32_t(i)), local);
        return;
    }
    canvas.setTextColor(Color::white);
    canvas.setFont(Font("Arial", 12.0f, 0, 1, 9, 14.0f));
    canvas.drawText(this->getChoiceLabel(uint32_t(i)), local, 0x24);
}

// Only these three value types are instantiated, matching the extern declarations in the header.
template class ControlEnumPopupMenu<std::string>;
template class ControlEnumPopupMenu<int32_t>;
template class ControlEnumPopupMenu<float>;

} // namespace zevo
