#pragma once

#include <string>

namespace zevo
{

class Canvas;
class Color;
class Rect;

// How a button without images draws itself: the rectangle framed in the pen colour, filled inside in
// the fill colour, and its label in black in the product's small font (its font 2), centred.
void drawPlainButton(Canvas& canvas, const Rect& local, const Color& pen, const Color& fill, const std::string& label);

} // namespace zevo
