/*
 * Selects one entry of a list of choices by index and announces the change. A normalised or float
 * value, a message, a document and the preferences all lead to setIndex, which checks the new
 * index against the list and transmits, so the choices have to be there before an index can be
 * taken. Only read sets the index directly, to 0, when it replaces the list. Values and texts are
 * looked up from the index when asked for.
 */
#include "documents/ParameterEnum.h"

#include "documents/Dictionary.h"
#include "documents/NumberText.h"
#include "foundation/Preferences.h"

#include <cmath>
#include <memory>

namespace zevo
{

namespace
{

template <class T>
constexpr bool isText = std::is_same_v<T, std::string>;

} // namespace

template <class T>
ParameterEnum<T>::ParameterEnum(Radio* parent, std::string name, std::string label)
    : Parameter(parent, std::move(name), std::move(label))
{
}

template <class T>
ParameterEnum<T>::~ParameterEnum()
{
    cutConnections();
    // The qualified call names this class's exit, as any derived part is already destroyed. An
    // earlier exit does not prevent it, so a persistent index is then written again.
    ParameterEnum::exit();
}

template <class T>
void ParameterEnum<T>::init()
{
    Parameter::init();
    int32_t stored = 0;
    // The stored index goes through setIndex like any other, so one beyond the present list is
    // dropped.
    if (const std::unique_ptr<Preferences> key = openStoredValues(Preferences::openCreate))
        if (key->getInt(getName(), stored))
            setIndex(stored, ParameterMessage::originFramework);
}

template <class T>
void ParameterEnum<T>::exit()
{
    if (const std::unique_ptr<Preferences> key = openStoredValues(Preferences::openCreate))
        key->setInt(getName(), int32_t(index_));
    Parameter::exit();
}

template <class T>
bool ParameterEnum<T>::receive(Message& message)
{
    // The zero test below covers all eight bytes but the selection uses the first four: the words
    // (0, 1) select choice 0, while (0, 0) select nothing.
    const auto* parameterMessage = message.as<ParameterMessage>();
    // A message whose whole value is zero selects nothing, even though it would name choice 0.
    if (parameterMessage && parameterMessage->getId() == ParameterMessage::idChanged &&
        parameterMessage->getValue().asInt64() != 0)
        setIndex(parameterMessage->getValue().getFirst(), parameterMessage->getOrigin());
    return false;
}

template <class T>
void ParameterEnum<T>::listenerAdded(Radio* listener)
{
    if (listener)
        sendValue(getMessageValue(), ParameterMessage::originNewListener, listener);
}

template <class T>
float ParameterEnum<T>::getNormalized() const
{
    if (choices_.size() < 2)
        return 0.0f;
    // With five choices index 2 gives 2 / 4 = 0.5, and setNormalized leads back to it: floor(0.5 *
    // 5) = 2.
    return float(double(index_) / double(uint32_t(choices_.size()) - 1));
}

template <class T>
void ParameterEnum<T>::setNormalized(float normalized, int32_t origin)
{
    if (std::isnan(normalized))
        return;
    const uint32_t count = uint32_t(choices_.size());
    // For an empty list this wraps to a position that setIndex refuses.
    const uint32_t last = count - 1;
    // With four choices 0.6 gives floor(2.4) = 2, while 1.0 gives 4 and is held at 3. A negative
    // value is caught by the bin >= 0.0 test before the cast to unsigned, which would be undefined
    // for it.
    const double bin = std::floor(double(normalized) * double(count));
    const uint32_t candidate = !(bin >= 0.0) || bin >= double(last) ? last : uint32_t(bin);
    setIndex(int32_t(candidate), origin);
}

template <class T>
float ParameterEnum<T>::getFloatValue() const
{
    if constexpr (isText<T>)
        return 0.0f;
    else
        return float(getValue());
}

template <class T>
void ParameterEnum<T>::setFloatValue(float value, int32_t origin)
{
    // The number is an index even for float choices: 2.9 selects the third choice, whatever value
    // that one holds.
    if constexpr (!isText<T>)
        if (!std::isnan(value))
            setIndex(truncateToInt32(value), origin);
}

template <class T>
std::string ParameterEnum<T>::getValueText() const
{
    return getChoiceText(index_);
}

template <class T>
bool ParameterEnum<T>::setValueText(const std::string& text, int32_t)
{
    if (index_ < choices_.size())
        choices_[index_].second = text;
    return true;
}

template <class T>
double ParameterEnum<T>::getStepSize() const
{
    return choices_.size() < 2 ? 0.0 : 1.0 / double(uint32_t(choices_.size()) - 1);
}

template <class T>
int32_t ParameterEnum<T>::getStepCount() const
{
    return int32_t(choices_.size());
}

template <class T>
int32_t ParameterEnum<T>::getType() const
{
    if constexpr (isText<T>)
        return typeEnum;
    else if constexpr (std::is_same_v<T, int32_t>)
        return typeLong;
    else
        return typeFloat;
}

template <class T>
void ParameterEnum<T>::read(const Dictionary& description)
{
    Parameter::read(description);

    if (const Dictionary::View list = description.getArray("values"))
    {
        // Reset before the loop, so the messages sent while choices are added carry index 0, and
        // the indices read afterwards are checked against the new list alone.
        choices_.clear();
        index_ = 0;
        defaultIndex_ = 0;
        // Every child node counts, comments too, while the entries are found among the elements: a
        // comment adds a last choice with an empty text, whose value is empty for texts and repeats the
        // last one read for numbers.
        const uint32_t count = list->countChildren("");
        T value{};
        for (uint32_t i = 0; i < count; ++i)
        {
            if constexpr (isText<T>)
                value.clear();
            std::string keyAndDisplay;
            list->getWithDisplay<T>(keyAndDisplay, value, i, "value");
            addChoice(value, keyAndDisplay);
        }
    }

    uint32_t selected = 0;
    // Read after the list, because setIndex drops an index that the list does not reach yet.
    if (description.get<uint32_t>("value", selected))
        setIndex(int32_t(selected), ParameterMessage::originDocument);
    uint32_t fallback = 0;
    if (description.get<uint32_t>("defval", fallback))
        setDefaultIndex(int32_t(fallback), ParameterMessage::originDocument);
    std::string unit;
    if (description.get<std::string>("unit", unit))
        setUnit(unit);

    // Comes last, so that a stored index within the list wins over the document's "value".
    if (testFlags(flagPersistent))
        if (const Preferences* user = getUserPreferences())
        {
            int32_t stored = 0;
            if (user->getInt(getName(), stored))
                setIndex(stored, ParameterMessage::originDocument);
        }
}

template <class T>
void ParameterEnum<T>::write(Dictionary& target) const
{
    target.set<uint32_t>(getEntryName(), index_, uint32_t(getSectionIndex()), true);
}

template <class T>
void ParameterEnum<T>::transmitValue()
{
    sendValue(getMessageValue(), ParameterMessage::originFramework);
}

template <class T>
void ParameterEnum<T>::addChoice(const T& value, const std::string& text)
{
    choices_.emplace_back(value, text);
    // Growing from two choices to three moves index 1 from 1.0 to 0.5, so listeners are told
    // although the index stays.
    transmitValue();
}

template <class T>
T ParameterEnum<T>::getValue() const
{
    return index_ < choices_.size() ? choices_[index_].first : T{};
}

template <class T>
T ParameterEnum<T>::getDefaultValue() const
{
    return defaultIndex_ < choices_.size() ? choices_[defaultIndex_].first : T{};
}

template <class T>
void ParameterEnum<T>::setIndex(int32_t newIndex, int32_t origin)
{
    // The unsigned cast folds negative input into the range check: -1 becomes 4294967295 and is
    // refused as beyond the list.
    const auto candidate = uint32_t(newIndex);
    if (candidate == index_ || candidate >= choices_.size())
        return;
    index_ = candidate;
    sendValue(getMessageValue(), origin);
}

template <class T>
void ParameterEnum<T>::setDefaultIndex(int32_t newIndex, int32_t)
{
    defaultIndex_ = uint32_t(newIndex);
}

template <class T>
std::string ParameterEnum<T>::getChoiceText(uint32_t at) const
{
    return at < choices_.size() ? choices_[at].second : std::string();
}

template <class T>
void ParameterEnum<T>::selectNext(int32_t origin)
{
    // An empty list would make the remainder divide by zero. With three choices index 2 leads to 3
    // % 3 = 0; a single choice leads to itself and sends nothing.
    if (!choices_.empty())
        setIndex(int32_t((index_ + 1) % uint32_t(choices_.size())), origin);
}

template <class T>
MessageValue ParameterEnum<T>::getMessageValue() const
{
    return MessageValue::fromWords(int32_t(index_), 0);
}

// These are the three types the static_assert admits; the header's extern templates rely on them
// at link time.
template class ParameterEnum<std::string>;
template class ParameterEnum<int32_t>;
template class ParameterEnum<float>;

} // namespace zevo
