/*
 * Draws a bar that shows a parameter's amount next to the handle of the slider it belongs to. With
 * an image and upright, draw passes the amount, the direction and the slider's handle to
 * RangeGeometry, which picks the strip to reveal. read sets the image, the orientation and the
 * direction that draw relies on.
 */
#include "controls/ControlValueRange.h"

#include "controls/ControlValueSlider.h"
#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "documents/ParameterValue.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"

namespace zevo
{

ControlValueRange::ControlValueRange(Editor* editor) : ControlValue(editor, Rect())
{
}

ControlValueRange::ControlValueRange(Editor* editor, const Rect& bounds) : ControlValue(editor, bounds)
{
}

ControlValueRange::~ControlValueRange() = default;

Rect ControlValueRange::getSliderHandle() const
{
    // The parent is asked at each call, so a redraw finds the handle where it is now.
    if (const auto* slider = dynamic_cast<const ControlValueSlider*>(getParentControl()))
        return slider->getHandleRect();
    return Rect();
}

bool ControlValueRange::read(const Dictionary& entry)
{
    ControlValue::read(entry);
    readSkinImage(entry, "handle", handle_);
    if (handle_ && getLocalRect().isEmpty())
    {
        Rect bounds = getBounds();
        bounds.setSize(handle_->getFrameRect().width(), handle_->getFrameRect().height());
        setBounds(bounds);
    }
    bool horizontal = false;
    if (entry.get("horizontal", horizontal))
        vertical_ = horizontal ? 0 : 1;
    std::string word;
    // An unknown word leaves the direction as it was.
    if (entry.get("direction", word))
    {
        if (word == "min2max")
            direction_ = RangeGeometry::minToMax;
        else if (word == "max2min")
            direction_ = RangeGeometry::maxToMin;
        else if (word == "centered")
            direction_ = RangeGeometry::centered;
    }
    return true;
}

void ControlValueRange::draw(Canvas& canvas, const Rect& area)
{
    Parameter* parameter = getParameter();
    if (!parameter)
        return;
    const Rect local = getLocalRect();
    if (!handle_)
    {
        canvas.setPenColor(Color::black);
        canvas.frameRect(local);
        Rect bar = local;
        bar.inset(1);
        // The fraction is cut off: a bar 98 wide at position 0.25 is 24 pixels long, not 24.5.
        bar.right = bar.left + int32_t(float(bar.width()) * getPosition());
        canvas.setBrushColor(Color(255, 0, 0, 255));
        canvas.fillRect(bar.intersection(area));
        canvas.setTextColor(Color::black);
        Rect text = local;
        text.inset(2, 0);
        canvas.drawText(getLabel(), text.intersection(area), 0);
        return;
    }
    const Rect image = handle_->getImageRect();
    // A horizontal bar shows its whole image whatever the amount.
    if (!isVertical())
    {
        canvas.drawBitmap(*handle_, image, local);
        return;
    }
    // The parameter's own value is used, not its normalised position, so that the sign is kept.
    // Any other kind of parameter counts as 0.
    const auto* value = dynamic_cast<const ParameterValue<float>*>(parameter);
    const float amount = value ? value->getValue() : 0.0f;
    if (const auto strip = RangeGeometry::verticalStrip(image, local, getSliderHandle(), direction_, amount))
        canvas.drawBitmap(*handle_, strip->source, strip->destination);
}

} // namespace zevo
