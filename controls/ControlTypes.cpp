#include "controls/ControlTypes.h"

#include "controls/Control.h"
#include "controls/ControlAboutScreen.h"
#include "controls/ControlBitmap.h"
#include "controls/ControlContainer.h"
#include "controls/ControlEQCurve.h"
#include "controls/ControlEQSection.h"
#include "controls/ControlFFT.h"
#include "controls/ControlFFTSpectrum.h"
#include "controls/ControlKeyboard.h"
#include "controls/ControlText.h"
#include "controls/ControlVUMeter.h"
#include "controls/ControlValue.h"
#include "controls/ControlValueKnob.h"
#include "controls/ControlValueLED.h"
#include "controls/ControlVersionInfo.h"
#include "documents/Dictionary.h"

namespace zevo
{

namespace
{

Control* makeNothing(const ControlRequest&)
{
    return nullptr;
}

// Classes made from the editor alone.
template <class T>
Control* makeOfEditor(const ControlRequest& request)
{
    return new T(request.editor);
}

Control* makeText(const ControlRequest& request)
{
    return new ControlText(request.editor, request.entry.getString("text"), Rect());
}

// One row per class of the library, in the order the class text is compared with them. A class joins
// the library with its row here: {"Knob", makeControl<ControlValueKnob>}, or a maker of its own where
// the parameter's kind chooses the class.
constexpr ControlType table[] = {
    {"About", makeControl<ControlAboutScreen>},
    {"Background", makeControl<ControlBackground>},
    {"Bitmap", makeControl<ControlBitmap>},
    {"Container", makeControl<ControlContainer>},
    {"EQCurve", makeControl<ControlEQCurve>},
    {"EQSection", makeControl<ControlEQSection>},
    {"FFT", makeControl<ControlFFT>},
    {"Keyboard", makeControl<ControlKeyboard>},
    {"Knob", makeControl<ControlValueKnob>},
    {"LED", makeOfEditor<ControlValueLED>},
    {"None", makeNothing},
    {"SpectrumAnalyzer", makeControl<ControlFFTSpectrum>},
    {"Text", makeText},
    {"TextValue", makeControl<ControlValueText>},
    {"VersionInfo", makeControl<ControlVersionInfo>},
    {"VUMeter", makeOfEditor<ControlVUMeter>},
    {"VUMeterLED", makeOfEditor<ControlVUMeterLEDs>},
};

} // namespace

std::span<const ControlType> controlTypes()
{
    return table;
}

} // namespace zevo
