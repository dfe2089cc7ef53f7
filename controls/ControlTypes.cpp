#include "controls/ControlTypes.h"

#include "controls/Control.h"
#include "controls/ControlAboutScreen.h"
#include "controls/ControlContainer.h"

namespace zevo
{

namespace
{

Control* makeNothing(const ControlRequest&)
{
    return nullptr;
}

// One row per class of the library, in the order the class text is compared with them. A class joins
// the library with its row here: {"Knob", makeControl<ControlValueKnob>}, or a maker of its own where
// the parameter's kind chooses the class.
constexpr ControlType table[] = {
    {"About", makeControl<ControlAboutScreen>},
    {"Container", makeControl<ControlContainer>},
    {"None", makeNothing},
};

} // namespace

std::span<const ControlType> controlTypes()
{
    return table;
}

} // namespace zevo
