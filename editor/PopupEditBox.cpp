/*
 * Lets the user type one line of text in a small box over the editor window. An entry is a single
 * pass: label and suffix are measured, the parts laid out, the request handed to the platform's
 * text entry, and the answer copied back only when confirmed. The editor may vanish during that
 * run, so a life token taken beforehand decides whether it may still be touched.
 */
#include "editor/PopupEditBox.h"

#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "editor/Window.h"
#include "foundation/ProductDescription.h"
#include "foundation/System.h"
#include "platform/TextEntry.h"
#include "platform/WindowSystem.h"

namespace zevo
{

namespace
{

platform::NativeRect native(const Rect& rect)
{
    platform::NativeRect out;
    rect.copyTo(out);
    return out;
}

// A measured text's rectangle in the box: moved right by dx, one pixel off its top and bottom.
Rect placed(const Rect& size, int32_t dx)
{
    return Rect(Point(size.left + dx, size.top + 1), Point(size.right + dx, size.bottom - 1));
}

} // namespace

PopupEditBox::PopupEditBox(Editor* editor, Radio* parent) : Radio(parent), editor_(editor)
{
    PopupEditBox::init();
}

PopupEditBox::~PopupEditBox()
{
    cutConnections();
}

void PopupEditBox::init()
{
    platform::WindowSystem& system = platform::windowSystem();
    if (!system.isClassRegistered(className))
        system.registerClass(className);
    ready_ = editor_ && editor_->getWindow();
}

PopupEditBox::Layout PopupEditBox::layout(const Rect& rect, int32_t lineHeight, const Rect& labelSize,
                                          const Rect& suffixSize)
{
    Layout out;
    out.box = rect;
    out.box.top = out.box.bottom - (lineHeight + 1);
    const int32_t width = out.box.width();
    const int32_t height = out.box.height();
    out.field = Rect(Point(0, 1), Point(width, height - 1));
    if (!labelSize.isEmpty())
    {
        out.label = placed(labelSize, 8);
        out.field.left = out.label.right + 4;
    }
    if (!suffixSize.isEmpty())
    {
        out.suffix = placed(suffixSize, width - 8 - suffixSize.width());
        out.field.right = out.suffix.left - 4;
    }
    // A box 100 wide with a 30-wide label and a 20-wide suffix leaves the field 42 to 68, only 26
    // wide. The shortfall of 14 moves the field's right edge to 82 and the suffix from 72 to 86,
    // and widens the box to 114, so the gaps of 4 and 8 pixels stay.
    if (out.field.width() < minimumFieldWidth)
    {
        const int32_t shortfall = minimumFieldWidth - out.field.width();
        out.field.right += shortfall;
        if (!suffixSize.isEmpty())
            out.suffix.offset(shortfall, 0);
        out.box.right += shortfall;
    }
    return out;
}

bool PopupEditBox::edit(const Rect& rect, const std::string& label, std::string& text, const std::string& suffix)
{
    Window* window = editor_ ? editor_->getWindow() : nullptr;
    if (!ready_ || !window)
        return false;
    ready_ = false; // one entry per box

    Layout parts;
    {
        // The measuring canvas lives only in this block, so it is gone before the modal loop
        // starts.
        Canvas measure(window, window->getDC());
        parts = layout(rect, measure.measureText("gmX").height(), label.empty() ? Rect() : measure.measureText(label),
                       suffix.empty() ? Rect() : measure.measureText(suffix));
    }
    screenRect_ = parts.box + window->getClientRectOnScreen().topLeft();

    platform::TextEntryRequest request;
    request.owner = window->getHandle();
    if (const ProductDescription* product = getProductDescription())
        request.title = product->getPluginName();
    else
        request.title = System::getPluginName();
    request.box = native(screenRect_);
    request.label = native(parts.label);
    request.field = native(parts.field);
    request.suffix = native(parts.suffix);
    request.labelText = label;
    request.text = text;
    request.suffixText = suffix;

    // The loop turns the GUI thread's queue, so anything may happen meanwhile, the editor's going
    // included: it is asked for again afterwards rather than trusted.
    const std::weak_ptr<const void> editorAlive = editor_->getLifeToken();
    editor_->enableWindow(false);
    // The entry works on a copy, so a cancelled one cannot change the caller's text.
    std::string entered = text;
    const bool confirmed = platform::textEntries().run(request, entered);
    // Even a confirmed entry is dropped here, and editor_ must not be followed any more, since the
    // editor it points to is gone.
    if (editorAlive.expired())
        return false;
    editor_->enableWindow(true);
    if (confirmed)
        text = entered;
    return confirmed;
}

} // namespace zevo
