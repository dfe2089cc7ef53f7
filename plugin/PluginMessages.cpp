// The plug-in's messages, MIDI input, program changes and tunings.

#include "plugin/Plugin.h"

#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "plugin/PluginEditor.h"
#include "plugin/SampleFileTypes.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/Note.h"

#include <map>
#include <optional>
#include <utility>

namespace zevo
{

namespace
{

// Scales a 7-bit data byte, 0 to 127, to 0..1.
constexpr float oneOver127 = 0.007874015718698502f;
// Scales the 14-bit pitch bend by 16384 rather than 16383, which puts the centre, 8192, at exactly
// 0.5 and the top just below 1.
constexpr float oneOver16384 = 6.103515625e-05f;

// The plain range of a numeric value parameter; other kinds have none.
std::optional<std::pair<double, double>> rangeOf(const Parameter* target)
{
    // A null target fails both casts and so ends as a parameter without a range.
    if (const auto* number = dynamic_cast<const ParameterValue<float>*>(target))
        return std::pair{double(number->getMinimum()), double(number->getMaximum())};
    if (const auto* whole = dynamic_cast<const ParameterValue<int32_t>*>(target))
        return std::pair{double(whole->getMinimum()), double(whole->getMaximum())};
    return std::nullopt;
}

// Lays a controller's 0..1 onto the normalised value of a parameter of range [min, max] by the
// controller's range mode: Positive covers 0 to max, Negative 0 to min, Full the whole range.
float mapController(float value, bool inverted, int32_t mode, const std::optional<std::pair<double, double>>& range)
{
    // The polarity modes need a range with zero strictly inside it. Without one, such as 0 to 10,
    // the controller covers the whole range whatever the mode.
    if (!range || !(range->first < 0.0 && 0.0 < range->second))
        return inverted ? 1.0f - value : value;
    const double min = range->first;
    const double max = range->second;
    const double width = max - min;
    switch (mode)
    {
    // Zero lies at -min / width. For -12 to 6 that is 12 / 18 = 0.667; a value of 0.5 gives (3 +
    // 12) / 18 = 0.833, which is plain 3 on a linear scale. Inverted, the value runs from 1 down
    // to 0.667.
    case MidiMapper<Parameter*>::rangePositive:
        return float(inverted ? 1.0 - value * max / width : (value * max - min) / width);
    // With -12 to 6, a value of 0.5 gives (-6 + 12) / 18 = 0.333, plain -6 on a linear scale; a
    // value of 1 reaches 0, the minimum. Inverted, it runs from 0 up to 0.667.
    case MidiMapper<Parameter*>::rangeNegative:
        return float(inverted ? -value * min / width : (value * min - min) / width);
    default:
        return inverted ? 1.0f - value : value;
    }
}

// Lets one nested call through: the value message of "CurrentProgram" that a program change sets.
class ReentryGuard
{
public:
    // Keeps a reference, so the counter must outlive the guard; the destructor restores it on an
    // early return or exception too.
    explicit ReentryGuard(int32_t& depth) : depth_(depth) { ++depth_; }
    ~ReentryGuard() { --depth_; }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

private:
    int32_t& depth_;
};

// The live instances by serial number; a delivery holds the lock, so an instance's end waits for it.
struct Instances
{
    CriticalSection lock;
    uint64_t lastSerial = 0;
    std::map<uint64_t, Plugin*> bySerial;
};

Instances& instances()
{
    // Built on first use, so it is ready however early the first plug-in is enlisted.
    static Instances registry;
    return registry;
}

} // namespace

void Plugin::enlist(Plugin* plugin)
{
    Instances& registry = instances();
    const CriticalSection::Guard guard(registry.lock);
    // Serials start at 1 and are not reused, so one kept after its plug-in has gone finds nothing
    // instead of a newer instance.
    plugin->serial_ = ++registry.lastSerial;
    registry.bySerial[plugin->serial_] = plugin;
}

void Plugin::discharge(Plugin* plugin)
{
    Instances& registry = instances();
    const CriticalSection::Guard guard(registry.lock);
    registry.bySerial.erase(plugin->serial_);
}

// Callers hold a serial instead of a pointer, so a late event for an ended instance gives false.
// The lock stays held through midiIn, which keeps discharge from finishing while the plug-in is in
// use.
bool Plugin::deliverMidi(uint64_t serial, const MidiEvent& event)
{
    Instances& registry = instances();
    const CriticalSection::Guard guard(registry.lock);
    const auto found = registry.bySerial.find(serial);
    if (found == registry.bySerial.end())
        return false;
    found->second->midiIn(event);
    return true;
}

// Sorts a message by its class and then by its id. True means the message was dealt with here;
// false is also the answer in some branches that have already passed it on.
bool Plugin::receive(Message& message)
{
    if (auto* midi = message.as<MidiMessage>())
    {
        if (midi->getId() == MidiMessage::idNoteOn || midi->getId() == MidiMessage::idNoteOther)
        {
            const auto* note = static_cast<const Note*>(midi->getValue().getPointer());
            if (!note)
                return true;
            // Each engine gets its own copy of the note, bound to its module; the one midiIn sends
            // carries no module and lives just for that call.
            for (Module* module : modules_)
                if (Engine* engine = module->getEngine())
                    engine->midiIn(Note(module, *note));
            return true;
        }
        if (midi->getId() == MidiMessage::idEvent && midi->getNumber() == controllerProgramChange)
        {
            programChanged(int32_t(midi->getAmount() * 127.0f));
            return true;
        }
        return false;
    }
    if (auto* change = message.as<ParameterMessage>())
    {
        // Tested before the origin filter below, because programChanged sets this parameter with
        // originFramework, which the filter would turn away.
        if (change->getId() == ParameterMessage::idChanged && change->getName() == keyCurrentProgram)
        {
            programChanged(change->getValue().getFirst());
            return true;
        }
        if (change->getOrigin() != ParameterMessage::originEditor && change->getOrigin() != ParameterMessage::originMidi)
            return false;
        auto* tree = dynamic_cast<Settings*>(getSettings());
        // The section 0 parameter stands for the name: its scope decides the route, whatever
        // section the message is meant for.
        const Parameter* parameter = tree ? tree->findParameter(change->getName(), 0) : nullptr;
        Program* program = parameter ? getTargetProgram() : nullptr;
        if (!program)
            return false;
        if (parameter->getScope() == Parameter::scopeModule)
            return program->receive(message);
        // A zone change is delivered but still answered with false, unlike a module change, which
        // returns the program's own answer.
        if (parameter->getScope() == Parameter::scopeZone)
            program->deliverToZone(message);
        return false;
    }
    if (auto* window = message.as<WindowMessage>())
    {
        if (window->getId() == WindowMessage::idDragOver)
        {
            const auto* source = dynamic_cast<const FileDragSource*>(window->getSource());
            if (!source)
                return false;
            // The first dragged file alone decides whether the drag is accepted.
            File dragged = source->getFile(0);
            return acceptsFile(dragged);
        }
        if (window->getId() == WindowMessage::idHostDrop)
        {
            const auto* path = static_cast<const char*>(window->getValue().getPointer());
            File dropped(path ? std::string(path) : std::string());
            return dropFile(dropped);
        }
        return false;
    }
    if (message.as<SystemMessage>() && message.getId() == SystemMessage::idDisconnect)
    {
        if (Radio* editor = getEditor())
            editor->receive(message);
        return false;
    }
    return false;
}

// Gives null when there is no current preset, which makes receive leave the parameter change
// unhandled.
Program* Plugin::getTargetProgram()
{
    const Preset* preset = getCurrent();
    if (!preset)
        return nullptr;
    // The editor's module, as the editor's parent names it; the first module without an editor.
    int32_t position = 0;
    if (Radio* editor = getEditor())
        if (const auto* module = dynamic_cast<const Module*>(editor->getParent()))
            position = module->getIndex();
    return preset->getProgram(position);
}

void Plugin::midiIn(const MidiEvent& event)
{
    // Data bytes are 7 bits wide: a stray high bit must not make a controller of another kind.
    const int32_t first = event.data1 & 0x7F;
    const int32_t second = event.data2 & 0x7F;
    int32_t type = event.status & 0xF0;
    switch (type)
    {
    case 0x80:
    case 0x90:
    {
        // By MIDI convention a note-on with velocity 0 is a note-off, so it must take the
        // idNoteOther route below.
        if (type == 0x90 && second == 0)
            type = 0x80;
        Note note(nullptr);
        note.setMidi(type, event.status & 0x0F, first, second, event.word16, event.sampleOffset, event.word32);
        MidiMessage message(this, type == 0x90 ? MidiMessage::idNoteOn : MidiMessage::idNoteOther, &note, 0);
        receive(message);
        break;
    }
    case 0xB0:
        handleController(first, float(second) * oneOver127, event.sampleOffset);
        break;
    // Channel pressure carries its value in the first data byte; the second is unused.
    case 0xD0:
        handleController(controllerPressure, float(first) * oneOver127, event.sampleOffset);
        break;
    // The first byte is the low part: 0 and 64 give 64 * 128 + 0 = 8192, or 0.5, while 127 and 127
    // give 16383, about 0.99994.
    case 0xE0:
        handleController(controllerPitchBend, float(second * 128 + first) * oneOver16384, event.sampleOffset);
        break;
    default:
        break;
    }
}

void Plugin::handleController(int32_t controller, float value, int32_t sampleOffset)
{
    if (Parameter* target = mapper_ ? mapper_->getTarget(controller) : nullptr)
    {
        value = mapController(value, mapper_->getTargetMode(controller) == 1, mapper_->getRange(controller),
                              rangeOf(target));
        applyController(target->getName(), target->getSectionIndex(), value, sampleOffset);
    }
    MidiMessage::Event record{controller, value, sampleOffset};
    MidiMessage message(this, MidiMessage::idEvent, &record, controller);
    if (mapper_)
        mapper_->receive(message);
    if (Radio* editor = getEditor())
        editor->receive(message);
    if (controller == controllerModulation)
        for (Module* module : modules_)
            if (Engine* engine = module->getEngine())
                engine->setModulation(value);
}

// Goes through all modules, since each has its own settings tree. The value is scheduled at its
// sample offset and also set on the parameter, marked originMidi so that receive can route the
// change on to the target program.
void Plugin::applyController(const std::string& name, int32_t sectionIndex, float normalized, int32_t sampleOffset)
{
    for (Module* module : modules_)
    {
        Settings* tree = module->getSettings();
        tree->scheduleValue(name, sampleOffset, normalized);
        if (Parameter* parameter = tree->findParameter(name, sectionIndex))
            parameter->setNormalized(normalized, ParameterMessage::originMidi);
    }
}

bool Plugin::acceptsFile(File& file)
{
    return file.extension() == "xml" || isSampleFileType(file);
}

bool Plugin::dropFile(File&)
{
    return false;
}

void Plugin::createPrograms()
{
    prepareModules();
    PresetsLibrary::createPrograms();
}

void Plugin::setModified(bool modified)
{
    // The library's state changes before the notice goes out, so a listener that asks back sees
    // the new one.
    PresetsLibrary::setModified(modified);
    PluginMessage notice(this, modified ? PluginMessage::idModified : PluginMessage::idUnmodified);
    transmit(notice);
}

void Plugin::programChanged(int32_t position)
{
    // The value message of "CurrentProgram" below comes back here once, whatever the parameter's
    // broadcast mode; a second return would start an endless round.
    if (programChangeDepth_ >= 2)
        return;
    // The outer call raises the depth from 0 to 1 and the returning value message raises it to 2;
    // a third call stops at the test above.
    const ReentryGuard guard(programChangeDepth_);
    select(position);
    // Before ready_ is set the selection and the parameter still change, but no notices go out.
    if (ready_)
    {
        PluginMessage notice(this, PluginMessage::idProgramChanged, MessageValue::fromWords(position, 0));
        transmit(notice);
        Radio* editor = getEditor();
        if (PluginEditor* services = pluginEditor(editor))
            services->programChanged(position);
        WindowMessage redraw(this, WindowMessage::idProgramChanged, editor);
        transmit(redraw);
    }
    // Comes last, so the nested call it may cause starts after this one has selected the preset
    // and sent its notices.
    if (auto* tree = dynamic_cast<Settings*>(getSettings()))
        tree->setLong({keyCurrentProgram, 0}, position, ParameterMessage::originFramework);
}

void Plugin::selectTuning(int32_t position)
{
    // A position outside the list keeps the current tuning and sends no notice.
    if (position < 0 || position >= getTuningCount())
        return;
    currentTuning_ = position;
    MidiMessage notice(this, MidiMessage::idTuningChanged, nullptr, 0);
    transmit(notice);
}

int32_t Plugin::addTuning(const Tuning& tuning)
{
    // A tuning is known by its name: if one is already held under it, that one is selected and the
    // new contents are not stored. Otherwise the tuning is appended, so with three held it becomes
    // position 3.
    const auto known = std::find_if(tunings_.begin(), tunings_.end(),
                                    [&tuning](const Tuning& held) { return held.hasName(tuning); });
    if (known != tunings_.end())
        currentTuning_ = int32_t(known - tunings_.begin());
    else
    {
        tunings_.push_back(tuning);
        currentTuning_ = int32_t(tunings_.size()) - 1;
    }
    // Sent on both paths, after currentTuning_ is set, so listeners can read the new selection.
    MidiMessage notice(this, MidiMessage::idTuningChanged, nullptr, 0);
    transmit(notice);
    return currentTuning_;
}

} // namespace zevo
