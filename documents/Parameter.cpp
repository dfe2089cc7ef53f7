/*
 * Holds what the parameter kinds have in common, while the value itself stays with them behind
 * virtual methods. A dictionary description is laid over the defaults by read, names for display
 * are composed from aliases, module and section, and value changes go out as messages through
 * sendValue. The section is looked up through the radio's settings each time it is needed, so a
 * parameter outside a tree still works, with index 0 and no path in its name.
 */
#include "documents/Parameter.h"

#include "documents/Dictionary.h"
#include "documents/ModuleIdentity.h"
#include "documents/ParameterSection.h"
#include "foundation/Error.h"
#include "foundation/Logger.h"
#include "foundation/Preferences.h"
#include "foundation/StringUtilities.h"

#include <algorithm>
#include <vector>

namespace zevo
{

namespace
{

constexpr int lettersAndDigits = 2;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Parameter::Parameter(Radio* parent) : Radio(parent) {}

Parameter::Parameter(Radio* parent, std::string name, std::string label)
    : Radio(parent), label_(std::move(label)), name_(std::move(name))
{
}

Parameter::~Parameter()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

// Empty because the base holds no value to reset.
void Parameter::resetToDefault(int32_t) {}

std::string Parameter::getName() const
{
    return name_;
}

// Takes the name unchecked: isStorableName and admitName are separate steps for the caller. The
// entry name follows at once, since it is derived from name_ on each call.
void Parameter::setName(std::string newName)
{
    name_ = std::move(newName);
}

std::string Parameter::getLabel() const
{
    return label_;
}

void Parameter::setLabel(const std::string& newLabel)
{
    label_ = newLabel;
}

double Parameter::getStepSize() const
{
    return 0.0;
}

void Parameter::read(const Dictionary& description)
{
    description.get<float>("version", version_);

    if (const Dictionary::View info = description.findDict("info", 0))
    {
        // Entries by position, so an "alias" attribute of "info" (which answers for every index) is
        // taken once below instead of looping for ever.
        std::string alias;
        for (uint32_t index = 0; info->getAt<std::string>("alias", alias, index); ++index)
            aliases_.insert(alias);
        if (info->get<std::string>("alias", alias, 0))
            aliases_.insert(alias);
    }

    // Automatable, meta and persistent can only be switched on by a description. A false or
    // missing entry leaves the flag as it was, and flag is reset before each read so that an
    // earlier answer can't carry over.
    bool flag = false;
    if (description.get<bool>("automatable", flag) && flag)
        setFlags(flagAutomatable);
    flag = false;
    if (description.get<bool>("meta", flag) && flag)
        setFlags(flagMeta);

    std::string word;
    // The word "none" is accepted but leaves scope_ unchanged; it doesn't clear it. An unknown
    // word throws here, so broadcast, export, realm and persistent are then not read.
    if (description.get<std::string>("scope", word))
    {
        if (word == "plugin")
            scope_ = scopePlugin;
        else if (word == "program")
            scope_ = scopeProgram;
        else if (word == "module")
            scope_ = scopeModule;
        else if (word == "zone")
            scope_ = scopeZone;
        else if (word != "none")
            throw GeneralError(__PRETTY_FUNCTION__, "unknown scope!");
    }

    if (description.get<std::string>("broadcast", word))
    {
        // The position in this table is the stored mode, so the order must match the broadcast
        // constants: "change" at position 3 is broadcastChange. An unknown word keeps the present
        // mode.
        static constexpr const char* modes[] = {"never", "editor", "internal", "change", "always"};
        for (int32_t mode = 0; mode < int32_t(std::size(modes)); ++mode)
            if (word == modes[mode])
                broadcast_ = mode;
    }

    // Unlike the other flags, export is set from the start, so a false entry has to clear it.
    if (description.get<bool>("export", flag))
    {
        if (flag)
            setFlags(flagExport);
        else
            clearFlags(flagExport);
    }

    if (description.get<std::string>("realm", word) && word == "host")
        realm_ = realmHost;

    flag = false;
    if (description.get<bool>("persistent", flag) && flag)
        setFlags(flagPersistent);
}

void Parameter::write(Dictionary&) const {}

void Parameter::transmitValue() {}

std::string Parameter::getTypeName() const
{
    switch (getType())
    {
    case typeBool:
        return "bool";
    case typeEnum:
        return "enum";
    case typeLong:
        return "long";
    case typeFloat:
        return "float";
    case typeString:
        return "string";
    default:
        return "unknown";
    }
}

// The aliases are a sorted set, so the one shown is the first in byte order, not the first in the
// description.
std::string Parameter::getDisplayName() const
{
    return aliases_.empty() ? getLabel() : *aliases_.begin();
}

int32_t Parameter::getSectionIndex() const
{
    const ParameterSection* section = getSection();
    return section ? section->getIndex() : 0;
}

// A result of 0 is ambiguous: it is the first host position as well as the answer outside a tree.
int32_t Parameter::getIndex() const
{
    ParameterSection* section = getSection();
    return section ? section->getRoot()->getHostParameterIndex(this) : 0;
}

// With aliases "Cut" and "Cutoff", section path "Filter" and no module prefix, a limit of 16
// leaves 7 characters beside " (Filter)" and gives "Cutoff (Filter)". A limit of 12 leaves 5
// beside " Filter" and gives "Cut Filter".
std::string Parameter::getFittingName(uint32_t maximumLength) const
{
    std::vector<std::string> texts(aliases_.begin(), aliases_.end());
    if (texts.empty())
        texts.push_back(getLabel());
    // Longest first, so the first text found to fit below is the longest that does, and the last
    // one is the shortest, which is the one cut when none fits. Equal lengths go by byte order to
    // keep the choice stable.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b)
                     { return a.size() != b.size() ? a.size() > b.size() : a < b; });

    // Below 16 characters the brackets are dropped to leave more room for the name.
    const bool roomy = maximumLength >= 16;
    std::string prefix;
    // The cast gives null when the parent is missing or is not a ModuleIdentity, and the name then
    // has no prefix.
    const auto* module = dynamic_cast<const ModuleIdentity*>(const_cast<Parameter*>(this)->getParent());
    if (module && module->getModuleCount() > 1)
        prefix.append(roomy ? "[" : "").append(module->getModuleName()).append(roomy ? "] " : " ");
    std::string suffix;
    if (const ParameterSection* section = getSection())
        if (const std::string path = section->getPath(); !path.empty())
            suffix.append(roomy ? " (" : " ").append(path).append(roomy ? ")" : "");

    // A prefix and suffix longer than the limit leave no room, and the result is cut to the limit.
    const size_t frame = prefix.size() + suffix.size();
    // The comparison comes first because the unsigned subtraction would wrap round to a huge room.
    const size_t room = maximumLength > frame ? maximumLength - frame : 0;
    const auto fitting = std::find_if(texts.begin(), texts.end(),
                                      [room](const std::string& text) { return text.size() <= room; });
    std::string result = prefix;
    result.append(fitting != texts.end() ? *fitting : texts.back().substr(0, room)).append(suffix);
    if (result.size() > maximumLength)
        result.resize(maximumLength);
    return result;
}

// Different names can share one entry: "Gain 1" and "Gain1" both reduce to "Gain1".
std::string Parameter::toEntryName(const std::string& name)
{
    return filterCharacters(name, lettersAndDigits);
}

bool Parameter::isStorableName(const std::string& name)
{
    // The test is on the reduced form, so "-Gain" passes as "Gain" while "1 Gain" fails as
    // "1Gain".
    const std::string reduced = toEntryName(name);
    return !reduced.empty() && !isDigit(reduced[0]);
}

bool Parameter::admitName(const std::string& name)
{
    if (isStorableName(name))
        return true;
    if (Logger* logger = getLogger())
        logger->log(3, "Parameter : refusing the name \"%s\": stored values need a letter first",
                    name.c_str());
    return false;
}

// Null when the settings are missing or of another type, so callers must test the result.
ParameterSection* Parameter::getSection() const
{
    return dynamic_cast<ParameterSection*>(getSettings());
}

// The normalised value is read here, not passed in, so a kind has to store its new value before
// calling; otherwise the message would pair the new value with the old normalised one.
void Parameter::sendValue(const MessageValue& value, int32_t origin, Radio* onlyTo)
{
    ParameterMessage message(this, ParameterMessage::idChanged, getName(), getSectionIndex(), value,
                             getNormalized(), origin);
    if (onlyTo)
        onlyTo->receive(message);
    else
        transmit(message);
}

std::unique_ptr<Preferences> Parameter::openStoredValues(int flags) const
{
    // Tested first, so a parameter that is not persistent never touches the user preferences.
    if (!testFlags(flagPersistent))
        return nullptr;
    const Preferences* user = getUserPreferences();
    return user ? user->openKey("Preferences", flags) : nullptr;
}

} // namespace zevo
