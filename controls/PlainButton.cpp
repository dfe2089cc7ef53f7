/*
 * Draws a framed, filled and labelled button, setting each canvas attribute before the call that
 * needs it. The fill is inset by one pixel so that it does not paint over the frame.
 */
#include "controls/PlainButton.h"

#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/Font.h"
#include "foundation/Rect.h"
#include "plugin/PluginInfo.h"

namespace zevo
{

void drawPlainButton(Canvas& canvas, const Rect& local, const Color& pen, const Color& fill, const std::string& label)
{
    canvas.setPenColor(pen);
    canvas.frameRect(local);
    Rect inner = local;
    inner.inset(1);
    canvas.setBrushColor(fill);
    canvas.fillRect(inner);
    canvas.setTextColor(Color::black);
    // Without plug-in info the canvas keeps its current font.
    if (const PluginInfo* info = getPluginInfo())
        canvas.setFont(info->getFont(2));
    Rect text = local;
    text.inset(2, 0);
    canvas.drawText(label, text, Font::alignCentre | Font::alignMiddle);
}

} // namespace zevo
