/*
 * Moves a number between three scales: the plain value in T, the normalised position in the range,
 * and the shown value of the display. Requests to change it are converted towards the plain scale
 * and end in setValue, while getValueText goes the other way, from value_ through getNormalized to
 * the display. Only value_ is atomic; the range, default, step size and display are ordinary
 * fields, so set them while no other thread uses the parameter.
 */
#include "documents/ParameterValue.h"

#include "documents/Dictionary.h"
#include "documents/NumberText.h"
#include "documents/ParameterSection.h"
#include "foundation/Preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zevo
{

namespace
{

// The step size of a parameter without a grid, and the step count that goes with it.
constexpr double unsteppedSize = 0x1p-52;
// Counted grids have at least 1 step, so a negative number cannot be mistaken for a real count.
constexpr int32_t unsteppedCount = std::numeric_limits<int32_t>::min();
// Steps at or below this size put no grid on the value.
constexpr double gridThreshold = 0x1p-23;

// These pick the branches at compile time. The class admits just three types, so a final else
// stands for the one type not tested before it.
template <class T>
constexpr bool isBool = std::is_same_v<T, bool>;
template <class T>
constexpr bool isFloat = std::is_same_v<T, float>;
template <class T>
constexpr bool isInteger = std::is_same_v<T, int32_t>;

// A computed plain value in T: not zero for bool, truncated toward zero for int32_t.
template <class T>
T truncated(double value)
{
    if constexpr (isBool<T>)
        return value != 0.0;
    else if constexpr (isInteger<T>)
        return truncateToInt32(value);
    else
        return float(value);
}

// The same, but an int32_t takes the nearest whole number: a result computed through a fraction
// (a grid of 1/48, a float normalised value) may lie just below the integer it stands for.
template <class T>
T rounded(double value)
{
    if constexpr (isInteger<T>)
        return roundToInt32(value);
    else
        return truncated<T>(value);
}

// ValueDisplay is not a template, so T's conversion reaches it as a plain function from double to
// double: 2.9 becomes 2 for int32_t and 1 for bool.
template <class T>
double truncatedAsDouble(double value)
{
    return double(truncated<T>(value));
}

// The counterpart of getMessageValue: an integer travels as the first word of the message value.
template <class T>
T fromMessage(const MessageValue& value)
{
    if constexpr (isBool<T>)
        return value.asBool();
    else if constexpr (isFloat<T>)
        return value.asFloat();
    else
        return value.getFirst();
}

template <class T>
bool readPreference(const Preferences& key, const std::string& name, T& out)
{
    if constexpr (isBool<T>)
        return key.getBool(name, out);
    else if constexpr (isFloat<T>)
        return key.getFloat(name, out);
    else
        return key.getInt(name, out);
}

template <class T>
void writePreference(Preferences& key, const std::string& name, const T& value)
{
    if constexpr (isBool<T>)
        key.setBool(name, value);
    else if constexpr (isFloat<T>)
        key.setFloat(name, value);
    else
        key.setInt(name, value);
}

template <class T>
bool readText(const std::string& text, T& out)
{
    if constexpr (isBool<T>)
    {
        // Its own texts ("1.0", "0") as well as the words, so a text it shows reads back.
        double number = 0.0;
        // Words are tried first. Other texts must read as a number, and any number but zero means
        // true, so "0.5" gives true.
        if (readBoolWord(text, out))
            return true;
        if (!readDecimal(text, number))
            return false;
        out = number != 0.0;
        return true;
    }
    else if constexpr (isFloat<T>)
        return readDecimal(text, out);
    else
        return readInteger(text, out);
}

// "steps" carries its mode as an attribute of its own entry (or of the typed-form "integer" entry).
bool readStepsMode(const Dictionary& description, std::string& mode)
{
    if (description.readsTyped())
        return description.getIntegerText("steps", "mode", mode);
    return description.get<std::string>("steps", mode, 0, "mode");
}

} // namespace

// The default is stored as given, without clamping, grid or message. The display range starts
// equal to the plain range, but later calls of setMinimum and setMaximum do not move it.
template <class T>
ParameterValue<T>::ParameterValue(Radio* parent, std::string name, std::string label, const T& minimum,
                                  const T& defaultValue, const T& maximum)
    : Parameter(parent, std::move(name), std::move(label)), value_(defaultValue), minimum_(minimum),
      maximum_(maximum), defaultValue_(defaultValue), display_(float(minimum), float(maximum))
{
}

template <class T>
ParameterValue<T>::ParameterValue(const ParameterValue& other)
    : Parameter(other), value_(other.getValue()), minimum_(other.minimum_), maximum_(other.maximum_),
      defaultValue_(other.defaultValue_), stepSize_(other.stepSize_), alwaysStepped_(other.alwaysStepped_),
      display_(other.display_), secondary_(other.secondary_)
{
}

template <class T>
ParameterValue<T>::~ParameterValue()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

template <class T>
void ParameterValue<T>::init()
{
    Parameter::init();
    T stored{};
    // Without stored values or an entry of this name the current value stays. A stored value takes
    // the normal way through setValue, so a stored 200 becomes 127 if the range is now 0..127.
    if (const std::unique_ptr<Preferences> key = openStoredValues(Preferences::openRead))
        if (readPreference(*key, getName(), stored))
            setValue(stored, ParameterMessage::originFramework);
}

template <class T>
void ParameterValue<T>::exit()
{
    if (const std::unique_ptr<Preferences> key = openStoredValues(Preferences::openCreate))
        writePreference(*key, getName(), getValue());
    Parameter::exit();
}

template <class T>
bool ParameterValue<T>::receive(Message& message)
{
    const auto* parameterMessage = message.as<ParameterMessage>();
    if (!parameterMessage)
        return false;
    // Handed on so that the value message sent by setValue carries the origin of the request;
    // setSecondaryValue ignores it.
    const int32_t origin = parameterMessage->getOrigin();
    switch (parameterMessage->getId())
    {
    case ParameterMessage::idChanged:
        setNormalized(parameterMessage->getNormalized(), origin);
        break;
    case ParameterMessage::idReset:
        setValue(defaultValue_, origin);
        break;
    case ParameterMessage::idSecondary:
        setSecondaryValue(fromMessage<T>(parameterMessage->getValue()), origin);
        break;
    default:
        break;
    }
    return false;
}

template <class T>
void ParameterValue<T>::listenerAdded(Radio* listener)
{
    if (listener)
        sendValue(getMessageValue(), ParameterMessage::originNewListener, listener);
}

template <class T>
void ParameterValue<T>::resetToDefault(int32_t origin)
{
    setValue(defaultValue_, origin);
}

template <class T>
float ParameterValue<T>::getNormalized() const
{
    if constexpr (isBool<T>)
        return getValue() ? 1.0f : 0.0f;
    else
    {
        // Wide enough for the whole 32-bit range; a range of one point has no defined position.
        const double span = double(maximum_) - double(minimum_);
        // A reversed range works too, since both differences change sign: with minimum 10 and
        // maximum 0, the value 10 gives 0 and the value 0 gives 1.
        return span == 0.0 ? 0.0f : float((double(getValue()) - double(minimum_)) / span);
    }
}

template <class T>
void ParameterValue<T>::setNormalized(float normalized, int32_t origin)
{
    if constexpr (isBool<T>)
        setValue(normalized >= 0.5f, origin);
    else if constexpr (isFloat<T>)
        setValue(minimum_ + (maximum_ - minimum_) * normalized, origin);
    else
    {
        // The finite check in setValue covers float only, so a NaN has to be stopped here, before
        // it is converted to an integer.
        if (std::isnan(normalized))
            return;
        // Clamping in double comes before the conversion to int32_t, so a position outside 0..1
        // cannot ask for an integer outside the range. Within 0..127, position 0.5 gives 63.5,
        // which rint takes to the even neighbour 64.
        const double low = std::min(minimum_, maximum_), high = std::max(minimum_, maximum_);
        const double target =
            double(minimum_) + std::rint((double(maximum_) - double(minimum_)) * normalized);
        setValue(truncateToInt32(std::clamp(target, low, high)), origin);
    }
}

template <class T>
float ParameterValue<T>::getFloatValue() const
{
    if constexpr (isBool<T>)
        return getValue() ? 1.0f : 0.0f;
    else
        return float(getValue());
}

template <class T>
void ParameterValue<T>::setFloatValue(float newValue, int32_t origin)
{
    if constexpr (isBool<T>)
        setValue(newValue != 0.0f, origin);
    else if constexpr (isFloat<T>)
        setValue(newValue, origin);
    else if (!std::isnan(newValue))
        setValue(truncateToInt32(newValue), origin);
}

template <class T>
std::string ParameterValue<T>::getValueText() const
{
    return display_.getText(double(getDisplayValue()), getNormalized());
}

template <class T>
bool ParameterValue<T>::setValueText(const std::string& text, int32_t origin)
{
    switch (display_.getType())
    {
    case ValueDisplay::pan:
    case ValueDisplay::mix:
        break;
    case ValueDisplay::ratio:
        setNormalized(float(ValueDisplay::ratioToNormalized(text)), origin);
        break;
    default:
    {
        // Only a text that was read completes the way through setDisplayValue, so the zero that
        // typed starts with is never set by mistake.
        T typed{};
        if (readText(text, typed))
            setDisplayValue(typed, origin);
        break;
    }
    }
    return true;
}

template <class T>
double ParameterValue<T>::getStepSize() const
{
    if constexpr (isBool<T>)
        return isStepped() ? 1.0 : unsteppedSize;
    else if constexpr (isFloat<T>)
        return isStepped() ? double(stepSize_) : unsteppedSize;
    else
    {
        if (stepSize_ != 0)
            return std::fabs(double(stepSize_));
        // For 0..127 this gives 1/127. A range of one point gives 0, which also avoids the
        // division and makes setValue skip the grid.
        const double span = std::fabs(double(maximum_) - double(minimum_));
        return span > 0.0 ? 1.0 / span : 0.0;
    }
}

template <class T>
int32_t ParameterValue<T>::getStepCount() const
{
    const double span = std::fabs(double(maximum_) - double(minimum_));
    if constexpr (isBool<T>)
        return isStepped() ? 2 : unsteppedCount;
    else if constexpr (isFloat<T>)
    {
        // A float can count as stepped because its tree steps while no step size was given; the
        // zero test then prevents a division by zero.
        if (!isStepped() || stepSize_ == 0.0f)
            return unsteppedCount;
        // The added 1 counts both ends of the range: 0..1 in steps of 0.25 has 5 positions.
        return roundToInt32(span / std::fabs(double(stepSize_)) + 1.0);
    }
    else
    {
        if (stepSize_ != 0)
            return roundToInt32(span / std::fabs(double(stepSize_)) + 1.0);
        return roundToInt32(span + 1.0);
    }
}

template <class T>
int32_t ParameterValue<T>::getType() const
{
    if constexpr (isBool<T>)
        return typeBool;
    else if constexpr (isFloat<T>)
        return typeFloat;
    else
        return typeLong;
}

template <class T>
void ParameterValue<T>::read(const Dictionary& description)
{
    Parameter::read(description);

    // Fewer than two steps make no grid.
    int32_t steps = 0;
    if (description.get<int32_t>("steps", steps) && steps >= 2)
    {
        // The range must already be set, because the grid is derived from it: a float range 0..1
        // with 5 steps has 4 gaps of 0.25.
        stepSize_ = truncated<T>(std::fabs(double(maximum_) - double(minimum_)) / double(steps - 1));
        std::string mode;
        if (readStepsMode(description, mode) && mode == "always")
            alwaysStepped_ = true;
    }

    std::string unit;
    if (description.get<std::string>("unit", unit))
        setUnit(unit);

    // Read after "steps", because getPlain passes the step size along with the range.
    if (const Dictionary::View entry = description.findDict("display", 0))
        display_.read(*entry, getPlain(), &truncatedAsDouble<T>);

    T stored{};
    // The value comes last so that setValue already applies the grid read above.
    if (description.get<T>("value", stored))
        setValue(stored, ParameterMessage::originDocument);
}

template <class T>
void ParameterValue<T>::write(Dictionary& target) const
{
    target.set<T>(getEntryName(), getValue(), uint32_t(getSectionIndex()), true);
}

template <class T>
void ParameterValue<T>::transmitValue()
{
    sendValue(getMessageValue(), ParameterMessage::originFramework);
}

template <class T>
T ParameterValue<T>::getDisplayValue() const
{
    return rounded<T>(display_.toDisplay(getNormalized(), this, getPlain()));
}

template <class T>
T ParameterValue<T>::getDisplayMinimum() const
{
    return truncated<T>(display_.getMinimum());
}

template <class T>
T ParameterValue<T>::getDisplayMaximum() const
{
    return truncated<T>(display_.getMaximum());
}

template <class T>
void ParameterValue<T>::setSecondaryValue(const T& newValue, int32_t)
{
    if (!(newValue == secondary_))
        secondary_ = newValue;
}

template <class T>
void ParameterValue<T>::setDisplayMinimum(float newMinimum, int32_t)
{
    display_.setMinimum(newMinimum);
}

template <class T>
void ParameterValue<T>::setDisplayMaximum(float newMaximum, int32_t)
{
    display_.setMaximum(newMaximum);
}

template <class T>
void ParameterValue<T>::setDisplayRange(float newMinimum, float newMaximum, int32_t origin)
{
    setDisplayMinimum(newMinimum, origin);
    setDisplayMaximum(newMaximum, origin);
}

template <class T>
T ParameterValue<T>::getMappedValue() const
{
    return rounded<T>(double(minimum_) + (double(maximum_) - double(minimum_)) * getNormalized());
}

template <class T>
void ParameterValue<T>::setValue(const T& newValue, int32_t origin)
{
    // The clamp would not catch a NaN: its comparisons are all false, so std::max and std::min
    // would return it unchanged. Infinities are dropped here as well, not clamped to an end of the
    // range.
    if constexpr (isFloat<T>)
        if (!std::isfinite(newValue))
            return;

    // Sorted first, because minimum_ may be the larger of the two.
    const T low = std::min(minimum_, maximum_), high = std::max(minimum_, maximum_);
    T candidate = std::min(std::max(newValue, low), high);

    // For an integer without "steps" this is 1 / span, at most one whole unit, so the grid below
    // leads back to the same integer.
    const double step = getStepSize();
    if (step > gridThreshold)
    {
        // The grid starts at the minimum, not at zero: in 1..10 with step 3, the value 5 lies 1.33
        // steps up and becomes 4. In 0..11 with step 4, the value 11 would become 12, and the
        // second clamp returns it to 11.
        const double onGrid =
            double(minimum_) + std::rint((double(candidate) - double(minimum_)) / step) * step;
        // A step that does not divide the range must not carry the value beyond it.
        candidate = std::min(std::max(rounded<T>(onGrid), low), high);
    }

    // Done after the clamp and the grid, so their results are covered too, and before the
    // comparison with the current value.
    if constexpr (isFloat<T>)
        if (std::fpclassify(candidate) == FP_ZERO || std::fpclassify(candidate) == FP_SUBNORMAL)
            candidate = 0.0f;

    const int32_t mode = getBroadcast();
    // In this mode the value is not even stored, so the parameter keeps what it has.
    if (mode == broadcastNever)
        return;
    // An unchanged value ends here, which also stops two parameters that set each other from
    // echoing the same value endlessly. With broadcastAlways it is stored and sent again.
    if (mode != broadcastAlways && candidate == getValue())
        return;

    // Must precede the sending: getMessageValue reads value_ back, and a receiver that asks the
    // parameter during delivery gets the new value.
    value_.store(candidate);
    sendValue(getMessageValue(), origin);
}

template <class T>
void ParameterValue<T>::setMinimum(const T& newMinimum, int32_t)
{
    minimum_ = newMinimum;
}

template <class T>
void ParameterValue<T>::setMaximum(const T& newMaximum, int32_t)
{
    maximum_ = newMaximum;
}

template <class T>
void ParameterValue<T>::setRange(const T& newMinimum, const T& newMaximum, int32_t origin)
{
    // A value left outside the new range stays there until the next setValue that stores: after
    // 0..127 shrinks to 0..10, a value of 64 has the normalised position 6.4.
    setMinimum(newMinimum, origin);
    setMaximum(newMaximum, origin);
}

template <class T>
void ParameterValue<T>::setDefault(const T& newDefault, int32_t)
{
    defaultValue_ = newDefault;
}

template <class T>
void ParameterValue<T>::setStepSize(const T& newStepSize, int32_t)
{
    stepSize_ = newStepSize;
}

template <class T>
void ParameterValue<T>::setDisplayValue(const T& displayValue, int32_t origin)
{
    // The display curve yields a position in the range, not a plain value. setNormalized then does
    // the rest, so clamp and grid apply to the plain value after the curve.
    const double normalized = display_.toNormalized(double(displayValue), this, getPlain());
    // Bounds that leave the curve undefined set nothing.
    if (!std::isnan(normalized))
        setNormalized(float(normalized), origin);
}

template <class T>
bool ParameterValue<T>::isStepped() const
{
    if (alwaysStepped_)
        return true;
    // Asked anew on every call, so a change in the tree takes effect without notice to the
    // parameter. Without a section there is no stepping.
    const ParameterSection* section = getSection();
    return section && section->isStepped();
}

template <class T>
ValueDisplay::Plain ParameterValue<T>::getPlain() const
{
    // Built from the fields on every call, so conversions follow a later setMinimum or setStepSize
    // without an update of display_.
    return {double(minimum_), double(maximum_), getStepSize()};
}

template <class T>
MessageValue ParameterValue<T>::getMessageValue() const
{
    if constexpr (isBool<T>)
        return MessageValue::fromBool(getValue());
    else if constexpr (isFloat<T>)
        return MessageValue::fromFloat(getValue());
    else
        return MessageValue::fromWords(getValue(), 0);
}

// The member bodies are visible only in this source, so these lines generate the code that the
// extern template declarations in the header tell other sources to link against.
template class ParameterValue<bool>;
template class ParameterValue<float>;
template class ParameterValue<int32_t>;

} // namespace zevo
