#pragma once

#include "foundation/Radio.h"
#include "foundation/Rect.h"

#include <memory>
#include <string>

namespace zevo
{

class Editor;

// The small text-entry box the editor shows over a control when the user types a value, or a name for
// a preset: a label on the left, a one-line field and a second label on the right, one text line high.
// Showing it runs a modal loop on the GUI thread, with the editor's window disabled meanwhile; the
// call returns when the user has confirmed or cancelled. One box serves one entry: made on the stack,
// edit once, gone.
class PopupEditBox : public Radio
{
public:
    static constexpr const char* className = "Kelto PopupEditBox";
    static constexpr int32_t minimumFieldWidth = 40;

    // Where the box and its parts go. The box is in the editor window's coordinates, the parts in the
    // box's own.
    struct Layout
    {
        Rect box;
        Rect label;
        Rect field;
        Rect suffix;
    };

    // The editor's window owns the box; without a window no box is made and edit answers false.
    PopupEditBox(Editor* editor, Radio* parent);
    PopupEditBox(const PopupEditBox&) = delete;
    PopupEditBox& operator=(const PopupEditBox&) = delete;
    ~PopupEditBox() override;

    // Registers the box's window class once per process, and gets the box ready when the editor has a
    // window.
    void init() override;

    // Shows the box at the rectangle (the editor window's coordinates; the box keeps its bottom edge)
    // with the field holding the text, all of it selected. True when the user confirmed with Enter: the
    // text then holds what was entered (at most 255 characters), even when unchanged. False when the
    // entry was cancelled, the box was not ready or is used up, or the editor went away meanwhile: the
    // text stays as it was.
    bool edit(const Rect& rect, const std::string& label, std::string& text, const std::string& suffix);

    bool isReady() const { return ready_; }
    // Where the box was last shown, on the screen; empty before.
    const Rect& getScreenRect() const { return screenRect_; }

    // The layout for a box at the rectangle, given the measured height of one text line and the
    // measured sizes of the label and the suffix (empty for empty texts): the box one line high on the
    // rectangle's bottom edge, the labels 8 pixels in from the sides, the field between them 4 pixels
    // away and at least 40 wide (the box grows to the right as much as it falls short).
    static Layout layout(const Rect& rect, int32_t lineHeight, const Rect& labelSize, const Rect& suffixSize);

private:
    Editor* editor_;
    bool ready_ = false;
    Rect screenRect_;
};

} // namespace zevo
