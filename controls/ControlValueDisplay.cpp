/*
 * Shows a whole-number parameter as a row of characters. read settles how many characters there
 * are, getDisplayText formats the current value to that width, and draw writes the result.
 */
#include "controls/ControlValueDisplay.h"

#include "controls/DigitText.h"
#include "documents/Dictionary.h"
#include "documents/ParameterValue.h"
#include "editor/Canvas.h"

#include <algorithm>

namespace zevo
{

ControlValueDisplay::ControlValueDisplay(Editor* editor) : ControlValue(editor, Rect())
{
}

ControlValueDisplay::~ControlValueDisplay() = default;

bool ControlValueDisplay::read(const Dictionary& entry)
{
    ControlValue::read(entry);
    if (!entry.get("digits", digits_))
    {
        // Both ends are measured because the minimum can be the longer one, as in -100 to 5.
        // Without a whole-number parameter the count stays as it was, 0 in a new control.
        if (const auto* parameter = dynamic_cast<const ParameterValue<int32_t>*>(getParameter()))
            digits_ = std::max(DigitText::widthOf(parameter->getMinimum()), DigitText::widthOf(parameter->getMaximum()));
    }
    entry.get("minval", lowest_);
    entry.get("maxval", highest_);
    return true;
}

std::string ControlValueDisplay::getDisplayText() const
{
    const auto* parameter = dynamic_cast<const ParameterValue<int32_t>*>(getParameter());
    return parameter ? DigitText::format(parameter->getValue(), digits_) : std::string();
}

void ControlValueDisplay::draw(Canvas& canvas, const Rect& area)
{
    if (!dynamic_cast<const ParameterValue<int32_t>*>(getParameter()))
        return;
    Rect r = getLocalRect();
    // Just the right edge is cut to the area being drawn.
    r.right = std::min(r.right, area.right);
    drawText(canvas, r, getDisplayText());
}

} // namespace zevo
