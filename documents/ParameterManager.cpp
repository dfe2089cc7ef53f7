/*
 * Builds parameters from document entries and copies existing ones. createFromDictionary picks the
 * class by the entry's "class" and, for templates, the element type by its "type", passes owner_
 * to the new parameter and logs the result. createCopy finds the class by dynamic_cast and uses
 * its copy constructor; owner_ plays no part there. Both hand ownership to the caller, answer null
 * when memory runs out and can throw ErrorNoSuchParameterType, so a caller has to be ready for
 * null and for the exception.
 */
#include "documents/ParameterManager.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterArray.h"
#include "documents/ParameterCustom.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterKeyranges.h"
#include "documents/ParameterText.h"
#include "documents/ParameterValue.h"
#include "foundation/Error.h"
#include "foundation/Logger.h"

#include <cstdint>
#include <limits>
#include <new>
#include <string>

namespace zevo
{

namespace
{

// Meant for the %lx of the log alone: where unsigned long is narrower than a pointer, the upper
// bits are lost.
unsigned long address(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The entry's key at index 0, or the fallback when it is absent.
template <class T>
T read(const Dictionary& entry, const std::string& key, T fallback)
{
    // fallback is a copy that get overwrites when the key is there, so one variable serves as both
    // input and result.
    entry.get<T>(key, fallback);
    return fallback;
}

// A value parameter with its range; "value", when given, goes through the parameter's own setter.
template <class T>
std::unique_ptr<Parameter> makeValue(Radio* owner, const std::string& name, const std::string& label,
                                     const Dictionary& entry, T minimum, T defaultValue, T maximum)
{
    // Range and default come first and "value" after them, so the range is already in place when
    // the setter runs. Without "value" the parameter keeps what its constructor gave it.
    auto parameter = std::make_unique<ParameterValue<T>>(owner, name, label, read(entry, "minval", minimum),
                                                         read(entry, "defval", defaultValue),
                                                         read(entry, "maxval", maximum));
    T value{};
    if (entry.get<T>("value", value))
        parameter->setValue(value, ParameterMessage::originDocument);
    return parameter;
}

} // namespace

ParameterManager::ParameterManager(Radio* owner) : owner_(owner) {}

ParameterManager::~ParameterManager() = default;

std::unique_ptr<Parameter> ParameterManager::createFromDictionary(const Dictionary& entry) const
{
    // Two names are in play: the entry's own name becomes the parameter's name, and the text under
    // its "name" key becomes the label.
    const std::string name = entry.getName();
    const std::string kind = read<std::string>(entry, "class", "");
    const std::string type = read<std::string>(entry, "type", "");
    // Builds the error only when called, with class and type as they were read, so the exception
    // names both.
    auto unknownType = [&] { return ErrorNoSuchParameterType(__PRETTY_FUNCTION__, kind, type); };

    std::unique_ptr<Parameter> parameter;
    // Only a failed allocation is turned into null; the error from unknownType passes through to
    // the caller.
    try
    {
        // A class that no branch below knows throws nothing: parameter stays null, is logged as
        // such and is returned as null.
        if (kind == "ParameterArray")
        {
            const std::string label = read<std::string>(entry, "name", "");
            if (type != "custom")
                throw unknownType();
            // The list starts empty: the entry's "value" is not used here but by the parameter's
            // own read.
            parameter = std::make_unique<ParameterArray<std::string>>(owner_, name, label);
        }
        else if (kind == "ParameterCustom")
        {
            auto custom =
                std::make_unique<ParameterCustom>(owner_, name, read<std::string>(entry, "name", ""));
            std::string value;
            if (entry.get<std::string>("value", value))
                custom->set(value, ParameterMessage::originDocument);
            parameter = std::move(custom);
        }
        else if (kind == "ParameterEnum")
        {
            const std::string label = read<std::string>(entry, "name", "");
            // No choices are added here. Until read or addChoice brings some, setIndex refuses
            // every index.
            if (type == "string")
                parameter = std::make_unique<ParameterEnum<std::string>>(owner_, name, label);
            else if (type == "integer")
                parameter = std::make_unique<ParameterEnum<int32_t>>(owner_, name, label);
            else if (type == "float")
                parameter = std::make_unique<ParameterEnum<float>>(owner_, name, label);
            else
                throw unknownType();
        }
        else if (kind == "ParameterText")
            parameter =
                std::make_unique<ParameterText>(owner_, name, read<std::string>(entry, "name", ""), "");
        else if (kind == "ParameterValue")
        {
            const std::string label = read<std::string>(entry, "name", "");
            if (type == "bool")
            {
                // The range of a bool is fixed and its "value" is passed as the default; "minval",
                // "defval" and "maxval" are not looked at.
                const bool defaultValue = read(entry, "value", false);
                parameter =
                    std::make_unique<ParameterValue<bool>>(owner_, name, label, false, defaultValue, true);
            }
            else if (type == "float")
                parameter = makeValue<float>(owner_, name, label, entry, 0.0f, 0.5f, 1.0f);
            else if (type == "integer")
                parameter =
                    makeValue<int32_t>(owner_, name, label, entry, std::numeric_limits<int32_t>::min(), 0,
                                       std::numeric_limits<int32_t>::max());
            else
                throw unknownType();
        }
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    if (Logger* logger = getLogger())
    {
        // A float value named gain is logged as ParameterValue<float>::gain; without a type the
        // angle brackets are left out.
        std::string text = kind;
        if (!type.empty())
            text.append("<").append(type).append(">");
        text.append("::").append(name);
        logger->log(1, "  [0x%lx] %s", address(parameter.get()), text.c_str());
    }
    return parameter;
}

std::unique_ptr<Parameter> ParameterManager::createCopy(const Parameter* parameter) const
{
    if (!parameter)
        return nullptr;
    // The first class that matches is copied: order matters where one kind derives from another.
    try
    {
        // dynamic_cast also matches classes derived from the one named. A derived kind needs its
        // own branch ahead of its base's, or it is copied as the base and loses what it adds.
        if (const auto* words = dynamic_cast<const ParameterArray<std::string>*>(parameter))
            return std::make_unique<ParameterArray<std::string>>(*words);
        if (const auto* text = dynamic_cast<const ParameterText*>(parameter))
            return std::make_unique<ParameterText>(*text);
        if (const auto* custom = dynamic_cast<const ParameterCustom*>(parameter))
            return std::make_unique<ParameterCustom>(*custom);
        if (const auto* value = dynamic_cast<const ParameterValue<bool>*>(parameter))
            return std::make_unique<ParameterValue<bool>>(*value);
        if (const auto* value = dynamic_cast<const ParameterValue<float>*>(parameter))
            return std::make_unique<ParameterValue<float>>(*value);
        if (const auto* value = dynamic_cast<const ParameterValue<int32_t>*>(parameter))
            return std::make_unique<ParameterValue<int32_t>>(*value);
        // Key ranges are the one kind of range list that can be copied.
        if (const auto* ranges = dynamic_cast<const ParameterKeyranges*>(parameter))
            return std::make_unique<ParameterKeyranges>(*ranges);
        if (const auto* choices = dynamic_cast<const ParameterEnum<float>*>(parameter))
            return std::make_unique<ParameterEnum<float>>(*choices);
        if (const auto* choices = dynamic_cast<const ParameterEnum<int32_t>*>(parameter))
            return std::make_unique<ParameterEnum<int32_t>>(*choices);
        if (const auto* choices = dynamic_cast<const ParameterEnum<std::string>*>(parameter))
            return std::make_unique<ParameterEnum<std::string>>(*choices);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    // A plain list of ranges ends here, since it is not a ParameterKeyranges. Null was answered at
    // the top, so parameter can be asked for its type name.
    throw ErrorNoSuchParameterType(__PRETTY_FUNCTION__, parameter->getTypeName(), "");
}

} // namespace zevo
