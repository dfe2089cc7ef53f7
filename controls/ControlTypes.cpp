/*
 * Turns the class text of a controls file entry into a control object, through a table that pairs
 * each text with a maker function. A caller takes the table from controlTypes(), looks for the row
 * whose text equals the entry's and calls that row's maker with a ControlRequest. Some makers need
 * nothing but the editor, makeText also reads the entry, and the button, display and menu makers
 * look at the parameter to choose between template instances. The answer is a control created with
 * new, or null when the class does not go with the parameter.
 */
#include "controls/ControlTypes.h"

#include "controls/Control.h"
#include "controls/ControlAboutScreen.h"
#include "controls/ControlBitmap.h"
#include "controls/ControlContainer.h"
#include "controls/ControlEQCurve.h"
#include "controls/ControlEQSection.h"
#include "controls/ControlEnumButton.h"
#include "controls/ControlEnumPopupMenu.h"
#include "controls/ControlFFT.h"
#include "controls/ControlFFTSpectrum.h"
#include "controls/ControlFavoriteButton.h"
#include "controls/ControlHelp.h"
#include "controls/ControlKelto.h"
#include "controls/ControlKeyboard.h"
#include "controls/ControlPresetsPopup.h"
#include "controls/ControlRadioButtons.h"
#include "controls/ControlText.h"
#include "controls/ControlTriggerButton.h"
#include "controls/ControlURL.h"
#include "controls/ControlVUMeter.h"
#include "controls/ControlValue.h"
#include "controls/ControlValueButton.h"
#include "controls/ControlValueButtonChoice.h"
#include "controls/ControlValueDisplay.h"
#include "controls/ControlValueKnob.h"
#include "controls/ControlValueLED.h"
#include "controls/ControlValueRange.h"
#include "controls/ControlValueSlider.h"
#include "controls/ControlVersionInfo.h"
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterValue.h"

namespace zevo
{

namespace
{

// Gives the text "None" a row of its own: the text is found in the table, yet no control comes of
// it.
Control* makeNothing(const ControlRequest&)
{
    return nullptr;
}

// Classes made from the editor alone.
template <class T>
Control* makeOfEditor(const ControlRequest& request)
{
    // Needs a constructor that takes the editor as its one argument; classes that also want a
    // rectangle go through makeControl instead.
    return new T(request.editor);
}

Control* makeText(const ControlRequest& request)
{
    // The text is handed over at construction, with an empty rectangle as in makeControl.
    return new ControlText(request.editor, request.entry.getString("text"), Rect());
}

// A value parameter makes the value button of its type; an enumeration of whole numbers, floats or
// texts makes the enumeration button. Enumerations over bool do not exist, so a bool that is not a
// value makes nothing.
Control* makeButton(const ControlRequest& request)
{
    Parameter* parameter = request.parameter;
    // The type code tells the number type but not whether the parameter is a plain value or an
    // enumeration, so the casts below settle that. Without a parameter the code is typeUnknown and
    // the default case answers null.
    switch (request.typeCode)
    {
    case Parameter::typeBool:
        return dynamic_cast<ParameterValue<bool>*>(parameter) ? new ControlValueButton<bool>(request.editor)
                                                               : nullptr;
    case Parameter::typeLong:
        if (dynamic_cast<ParameterValue<int32_t>*>(parameter))
            return new ControlValueButton<int32_t>(request.editor);
        // Reached when the cast above fails: a whole-number parameter that is not a value
        // parameter is taken to be an enumeration without a further check.
        return new ControlEnumButton<int32_t>(request.editor, Rect());
    case Parameter::typeFloat:
        if (dynamic_cast<ParameterValue<float>*>(parameter))
            return new ControlValueButton<float>(request.editor);
        return new ControlEnumButton<float>(request.editor, Rect());
    case Parameter::typeEnum:
        return new ControlEnumButton<std::string>(request.editor, Rect());
    default:
        return nullptr;
    }
}

Control* makeButtonChoice(const ControlRequest& request)
{
    // Decided by the type code alone, so values and enumerations get the same class. Bool and text
    // parameters, or no parameter, end in the null below.
    if (request.typeCode == Parameter::typeLong)
        return new ControlValueButtonChoice<int32_t>(request.editor, Rect());
    if (request.typeCode == Parameter::typeFloat)
        return new ControlValueButtonChoice<float>(request.editor, Rect());
    return nullptr;
}

Control* makeDisplay(const ControlRequest& request)
{
    // dynamic_cast of a null parameter gives null, so an entry without a parameter makes
    // wholeNumbers false and needs no check of its own.
    const bool wholeNumbers = dynamic_cast<ParameterValue<int32_t>*>(request.parameter) ||
                              dynamic_cast<ParameterEnum<int32_t>*>(request.parameter);
    // The && binds tighter than the ?:, so both conditions must hold before a display is made.
    return request.typeCode == Parameter::typeLong && wholeNumbers ? new ControlValueDisplay(request.editor)
                                                                   : nullptr;
}

// Our enumerations of texts report the enumeration code.
Control* makePopupMenu(const ControlRequest& request)
{
    // Unlike makeButton this does not cast the parameter: the code alone picks the element type of
    // the menu.
    switch (request.typeCode)
    {
    case Parameter::typeEnum:
        return new ControlEnumPopupMenu<std::string>(request.editor, Rect());
    case Parameter::typeLong:
        return new ControlEnumPopupMenu<int32_t>(request.editor, Rect());
    case Parameter::typeFloat:
        return new ControlEnumPopupMenu<float>(request.editor, Rect());
    default:
        return nullptr;
    }
}

// One row per class of the library, in the order the class text is compared with them. A class joins
// the library with its row here: {"Knob", makeControl<ControlValueKnob>}, or a maker of its own where
// the parameter's kind chooses the class.
constexpr ControlType table[] = {
    {"About", makeControl<ControlAboutScreen>},
    {"Background", makeControl<ControlBackground>},
    {"Bitmap", makeControl<ControlBitmap>},
    {"Button", makeButton},
    {"ButtonChoice", makeButtonChoice},
    {"Container", makeControl<ControlContainer>},
    {"Display", makeDisplay},
    {"EQCurve", makeControl<ControlEQCurve>},
    {"EQSection", makeControl<ControlEQSection>},
    {"FavoriteButton", makeOfEditor<ControlFavoriteButton>},
    {"FFT", makeControl<ControlFFT>},
    {"Help", makeControl<ControlHelp>},
    {"Kelto", makeOfEditor<ControlKelto>},
    {"Keyboard", makeControl<ControlKeyboard>},
    {"Knob", makeControl<ControlValueKnob>},
    {"LED", makeOfEditor<ControlValueLED>},
    {"None", makeNothing},
    {"PopupMenu", makePopupMenu},
    {"PresetsMenu", makeControl<ControlPresetsPopup>},
    {"RadioButtons", makeControl<ControlRadioButtons>},
    {"Range", makeOfEditor<ControlValueRange>},
    {"Slider", makeOfEditor<ControlValueSlider>},
    {"SpectrumAnalyzer", makeControl<ControlFFTSpectrum>},
    {"Text", makeText},
    {"TextValue", makeControl<ControlValueText>},
    {"Trigger", makeOfEditor<ControlTriggerButton>},
    {"URL", makeOfEditor<ControlURL>},
    {"VersionInfo", makeControl<ControlVersionInfo>},
    {"VUMeter", makeOfEditor<ControlVUMeter>},
    {"VUMeterLED", makeOfEditor<ControlVUMeterLEDs>},
};

} // namespace

std::span<const ControlType> controlTypes()
{
    // The span is a view of a constexpr array with static storage, so it stays valid while the
    // program runs and the caller has nothing to free.
    return table;
}

} // namespace zevo
