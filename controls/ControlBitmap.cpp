/*
 * Maps switch parameter names to skin image ids and turns the switches' changes into one shown
 * image. read fills the table and tunes in to each name; receive looks a change up there, finds
 * the image and stores or clears current_; drawBackground paints what is stored at the next
 * repaint. After construction, current_ is reached under lock_, since changes and drawing run on
 * different threads.
 */
#include "controls/ControlBitmap.h"

#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "controls/SkinImage.h"
#include "foundation/Message.h"

namespace zevo
{

ControlBitmap::ControlBitmap(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
}

ControlBitmap::ControlBitmap(Editor* editor, std::shared_ptr<Bitmap> image, const Rect& bounds)
    : Control(editor, bounds)
{
    setBackgroundImage(std::move(image));
    setClipMode(0);
    clearFlags(flagShowValue, 0);
}

ControlBitmap::ControlBitmap(const ControlBitmap& other) : Control(other), images_(other.images_)
{
    // Read through the locked getter, as a switch may change the source on another thread during
    // the copy.
    current_ = other.getCurrentImage();
    for (const auto& [name, id] : images_)
        tuneIn(name);
}

ControlBitmap::~ControlBitmap()
{
    // The switches may change on another thread while this control goes.
    cutConnections();
}

std::shared_ptr<Bitmap> ControlBitmap::getCurrentImage() const
{
    CriticalSection::Guard guard(lock_);
    return current_;
}

bool ControlBitmap::read(const Dictionary& entry)
{
    const bool result = Control::read(entry);
    (void)result;
    std::string imageId;
    std::shared_ptr<Bitmap> image;
    if (entry.get("id", imageId))
        image = findSkinImage(imageId);
    if (!image && entry.get("handle", imageId))
        image = findSkinImage(imageId);
    if (image)
        setBackgroundImage(image);
    // Asked for again, so an image set by the base's keys sizes the control too. Only a zero side
    // is filled in: bounds of 0 by 40 with a frame of 120 by 80 become 120 by 40.
    if (const std::shared_ptr<Bitmap> own = getBackgroundImage())
    {
        Rect bounds = getBounds();
        const Rect frame = own->getFrameRect();
        if (bounds.width() == 0 || bounds.height() == 0)
        {
            bounds.setSize(bounds.width() == 0 ? frame.width() : bounds.width(),
                           bounds.height() == 0 ? frame.height() : bounds.height());
            setBounds(bounds);
        }
    }
    if (const Dictionary::View list = entry.getArray("bitmaps"))
    {
        const uint32_t count = list->countChildren();
        for (uint32_t i = 0; i < count; ++i)
        {
            const Dictionary::View item = list->getChild(i);
            if (!item || !item->isValid())
                continue;
            std::string name = item->getAttribute("name");
            if (name.empty())
                name = item->getName();
            const std::string id = item->getAttribute("value");
            if (name.empty() || id.empty())
                continue;
            // Stored before tuning in, so that receive finds the name when the switch's messages
            // arrive. A repeated name keeps the last id.
            images_[name] = id;
            tuneIn(name);
        }
    }
    return true;
}

bool ControlBitmap::receive(Message& message)
{
    if (const auto* change = message.as<ParameterMessage>())
    {
        const auto found = images_.find(change->getName());
        // Other parameters (the visibility switch among them) are the control base's.
        if (found == images_.end())
            return Control::receive(message);
        if (change->getId() != ParameterMessage::idChanged)
            return true;
        const std::shared_ptr<Bitmap> image = findSkinImage(found->second);
        // On above the switch's lowest value, so float and whole-number switches show too.
        const bool on = change->getNormalized() > 0.0f;
        // Earlier switches are not remembered: with A on, then B with another image, A going off
        // changes nothing, and B going off leaves null, not A's image. The flag lets the repaint
        // be requested after the lock is released.
        bool changed = false;
        {
            CriticalSection::Guard guard(lock_);
            if (on)
            {
                current_ = image;
                changed = true;
            }
            else if (current_ && current_ == image)
            {
                current_.reset();
                changed = true;
            }
        }
        if (changed)
            setNeedsRedraw(true);
        return true;
    }
    if (const auto* window = message.as<WindowMessage>())
    {
        if (window->getId() == WindowMessage::idLeftDown || window->getId() == WindowMessage::idLeftUp)
            return false;
    }
    return Control::receive(message);
}

void ControlBitmap::drawBackground(Canvas& canvas, const Rect&)
{
    // The local pointer keeps the image alive while it is drawn, even if a switch replaces
    // current_ meanwhile.
    if (const std::shared_ptr<Bitmap> image = getCurrentImage())
    {
        const Rect frame = image->getFrame(0);
        canvas.drawBitmap(*image, frame, frame);
    }
}

ControlBackground::ControlBackground(Editor* editor, const Rect& bounds) : ControlBitmap(editor, bounds)
{
    clearFlags(flagAcceptsDrops, 0);
}

ControlBackground::~ControlBackground() = default;

} // namespace zevo
