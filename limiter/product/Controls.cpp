/*
 * Builds the product's own lamp and leaves other class names to the framework's factory.
 */
#include "limiter/product/Controls.h"

#include "limiter/product/LEDOver.h"

namespace Vantrel::Limiter
{

Controls::Controls(zevo::Editor* editor) : zevo::ControlFactory(editor) {}

Controls::~Controls() = default;

zevo::Control* Controls::create(const zevo::Dictionary& entry, const std::string& className,
                                zevo::Parameter* parameter, zevo::Editor* editor)
{
    // The lamp takes the factory's own editor, not the argument, and starts with a default
    // rectangle.
    if (className == "LEDOver")
        return new LEDOver(getEditor(), zevo::Rect());
    return zevo::ControlFactory::create(entry, className, parameter, editor);
}

} // namespace Vantrel::Limiter
