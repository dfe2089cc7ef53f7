#pragma once

#include "controls/Control.h"
#include "foundation/CriticalSection.h"

#include <map>
#include <memory>
#include <string>

namespace zevo
{

class Bitmap;

// A picture on the panel: its own image and, over it, the image of the listed switch that was turned
// on last, until that switch turns off. Bound to no parameter of its own; presses pass through to
// what lies behind.
//
// Threads: the switches' changes arrive on the changing thread and swap the shown image under the
// control's lock; drawing reads it on the GUI thread.
class ControlBitmap : public Control
{
public:
    ControlBitmap(Editor* editor, const Rect& bounds);
    // With its own image; drawn unclipped and showing no value.
    ControlBitmap(Editor* editor, std::shared_ptr<Bitmap> image, const Rect& bounds);
    ControlBitmap(const ControlBitmap& other);
    ~ControlBitmap() override;
    ControlBitmap* clone() const override { return new ControlBitmap(*this); }

    // The control keys; then its image: "id" when the resource cache knows an image of that id, else
    // "handle" (an id that names no image keeps the image the "background" key gave); a width or
    // height of 0 takes the image frame's; then "bitmaps", entries of a parameter name (the "name"
    // attribute, else the tag) and an image id, to each of which the control tunes in.
    bool read(const Dictionary& entry) override;
    bool receive(Message& message) override;
    Parameter* getParameter() const override { return nullptr; }
    void drawBackground(Canvas& canvas, const Rect& area) override;

    std::shared_ptr<Bitmap> getImage() const { return getBackgroundImage(); }
    // The switch image shown now, or null.
    std::shared_ptr<Bitmap> getCurrentImage() const;
    const std::map<std::string, std::string>& getImageTable() const { return images_; }

private:
    std::map<std::string, std::string> images_;
    std::shared_ptr<Bitmap> current_ ZEVO_GUARDED_BY(lock_);
    mutable CriticalSection lock_;
};

// The panel's background: a bitmap control that takes no drops.
class ControlBackground : public ControlBitmap
{
public:
    ControlBackground(Editor* editor, const Rect& bounds);
    ControlBackground(const ControlBackground& other) = default;
    ~ControlBackground() override;
    ControlBackground* clone() const override { return new ControlBackground(*this); }
};

} // namespace zevo
