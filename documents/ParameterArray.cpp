/*
 * Keeps a list of words or 16-bit ranges and converts it to one text and back. read cuts the text
 * at each separator, parses each item with the readItem overload for the element type and hands it
 * to add, which finds the place with precedes, inserts and transmits. write joins the elements in
 * list order through writeItem. The overloads for an element type have to stay in step: what
 * writeItem produces, readItem must be able to parse.
 */
#include "documents/ParameterArray.h"

#include "documents/Dictionary.h"

#include <locale>
#include <sstream>

namespace zevo
{

namespace
{

using ShortRange = Range<int16_t>;

constexpr char separator = '|';

template <class T>
constexpr bool isText = std::is_same_v<T, std::string>;

bool precedes(const std::string& value, const std::string& element)
{
    return value < element;
}

// Both bounds must be lower, so of two nested ranges neither precedes the other: with 10:20 in the
// list, 12:15 is placed after it, because 15 is below 20 but 12 is not below 10.
bool precedes(const ShortRange& value, const ShortRange& element)
{
    return value.low < element.low && value.high < element.high;
}

std::istringstream itemStream(const std::string& item)
{
    std::istringstream in(item);
    // The classic locale keeps the digit grouping of the global locale out of the numbers.
    in.imbue(std::locale::classic());
    return in;
}

void readItem(const std::string& item, std::string& word)
{
    std::istringstream in = itemStream(item);
    in >> word;
}

// A bound is taken only when it read whole: a stream that fails on a number out of range would
// otherwise leave the nearest limit behind.
void readItem(const std::string& item, ShortRange& range)
{
    std::istringstream in = itemStream(item);
    int16_t bound = 0;
    char between = 0;
    if (!(in >> bound))
        return;
    range.low = bound;
    if (!(in >> between) || !(in >> bound))
        return;
    range.high = bound;
}

void writeItem(std::string& out, const std::string& word)
{
    out += word;
}

void writeItem(std::string& out, const ShortRange& range)
{
    out += std::to_string(range.low);
    out += ':';
    out += std::to_string(range.high);
}

} // namespace

template <class T>
ParameterArray<T>::ParameterArray(Radio* parent, std::string name, std::string label)
    : Parameter(parent, std::move(name), std::move(label))
{
}

template <class T>
ParameterArray<T>::~ParameterArray()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

template <class T>
void ParameterArray<T>::listenerAdded(Radio* listener)
{
    if (listener)
        sendValue(MessageValue::fromWords(int32_t(elements_.size()), 0), ParameterMessage::originNewListener,
                  listener);
}

template <class T>
int32_t ParameterArray<T>::getType() const
{
    return isText<T> ? typeString : typeUnknown;
}

template <class T>
void ParameterArray<T>::read(const Dictionary& description)
{
    Parameter::read(description);
    std::string text = description.getString("value");
    while (!text.empty())
    {
        const size_t end = text.find(separator);
        const std::string item = text.substr(0, end);
        // npos has to be tested first: npos + 1 wraps to 0, so the whole text would come back and
        // the loop would not end. "a||b" yields a, an empty item and b; a final "|" yields nothing
        // after it.
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
        T value{};
        readItem(item, value);
        add(value, ParameterMessage::originDocument);
    }
}

template <class T>
void ParameterArray<T>::write(Dictionary& target) const
{
    std::string joined;
    for (size_t i = 0; i < elements_.size(); ++i)
    {
        if (i > 0)
            joined += separator;
        writeItem(joined, elements_[i]);
    }
    if (const Dictionary::View entry = target.addDict(getEntryName()))
        entry->set<std::string>("value", joined, 0, true);
}

template <class T>
T ParameterArray<T>::getAt(uint32_t index) const
{
    return index < elements_.size() ? elements_[index] : T{};
}

template <class T>
int32_t ParameterArray<T>::add(const T& value, int32_t origin)
{
    size_t position = 0;
    while (position < elements_.size() && !precedes(value, elements_[position]))
        ++position;
    elements_.insert(elements_.begin() + std::ptrdiff_t(position), value);
    // The message carries the last index, not the place: inserting in front of three elements
    // sends 3 and returns 0.
    sendValue(MessageValue::fromInt64(int64_t(elements_.size()) - 1), origin);
    return int32_t(position);
}

template <class T>
void ParameterArray<T>::setAt(uint32_t index, const T& value, int32_t origin)
{
    if (index < elements_.size())
        elements_[index] = value;
    sendValue(MessageValue::fromWords(int32_t(index), 0), origin);
}

template <class T>
void ParameterArray<T>::removeAt(uint32_t index)
{
    if (index < elements_.size())
        elements_.erase(elements_.begin() + std::ptrdiff_t(index));
}

// The member definitions are in this source file, so a further element type needs a line here as
// well as its overloads, the header's extern line and the static_assert.
template class ParameterArray<std::string>;
template class ParameterArray<Range<int16_t>>;

} // namespace zevo
