/*
 * Works as a drum-style pad: mouse presses and incoming notes set the bound parameter through
 * trigger, and a change of editor origin comes back to receive, where playChange turns it into a
 * note for the engine. Notes that arrive from outside set the parameter with the MIDI origin, so
 * they light the pad without being played a second time. The parameter index ties the parts
 * together: it selects the zone for a dropped file, the key the pad answers to and the tag on the
 * notes it sends.
 */
#include "controls/ControlTriggerButton.h"

#include "controls/DroppedFile.h"
#include "documents/ParameterValue.h"
#include "foundation/Message.h"
#include "plugin/Module.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/Note.h"
#include "sampler/SampleStore.h"
#include "sampler/ZoneManager.h"

#include <limits>

namespace zevo
{

ControlTriggerButton::ControlTriggerButton(Editor* editor) : ControlValueButton<float>(editor)
{
    setFlags(flagAcceptsDrops, 0);
    setDropKinds(dropKindFiles);
}

ControlTriggerButton::~ControlTriggerButton()
{
    // Before the members go: the engine may be delivering a note on its own thread.
    cutConnections();
}

Engine* ControlTriggerButton::getEngine() const
{
    const auto* module = dynamic_cast<const Module*>(const_cast<ControlTriggerButton*>(this)->getParent());
    // Null when the parent is not a module; callers have to test for it.
    return module ? module->getEngine() : nullptr;
}

void ControlTriggerButton::init()
{
    ControlValueButton<float>::init();
    if (Engine* engine = getEngine())
        tuneIn(engine);
}

int32_t ControlTriggerButton::getPadState() const
{
    const ParameterValue<float>* parameter = getValueParameter();
    // The pad is on for every value other than the off value, however small.
    return parameter && parameter->getValue() != getOffValue() ? 1 : 0;
}

void ControlTriggerButton::trigger(int32_t state, float value, int32_t origin)
{
    ParameterValue<float>* parameter = getValueParameter();
    // A state the pad already has is ignored, so a second press while it is on neither changes the
    // value nor plays again, and a release without a press does nothing.
    if (!parameter || state == getPadState())
        return;
    parameter->setValue(state == 1 ? value : getOffValue(), origin);
    setNeedsRedraw(true);
}

bool ControlTriggerButton::dropSample(const WindowMessage& message)
{
    SampleStore* store = sampleStore();
    const std::string id = store ? store->addFile(File(droppedFile(message).text)) : std::string();
    // A non-empty id also proves that store is not null, which the release below relies on.
    if (!id.empty())
    {
        if (ZoneManager* zones = zoneManager())
            if (const ZoneManager::ZonePtr zone = zones->getZone(getParameterIndex()))
                zone->setSampleName(id);
        // Must follow setSampleName: released earlier, the sample could be left without a user
        // before the zone takes it.
        store->releaseSample(id); // the zone holds its own use
    }
    setNeedsRedraw(true);
    return true;
}

void ControlTriggerButton::playChange(const ParameterMessage& change)
{
    const float value = change.getValue().asFloat() * 127.0f;
    // Limited before the cast, because converting a float outside the int16_t range is undefined;
    // negative values and NaN end up as 0. The fraction is cut off, so 0.5 gives 63.5 and then
    // velocity 63.
    const auto velocity = static_cast<int16_t>(
        value >= static_cast<float>(std::numeric_limits<int16_t>::max()) ? std::numeric_limits<int16_t>::max()
                                                                         : (value > 0.0f ? value : 0.0f));
    Note note(getParent());
    // The status follows the truncated velocity: a value of 0.005 gives 0.635, hence 0, and is
    // sent as a note-off (0x80) instead of a note-on (0x90).
    note.setMidi(velocity > 0 ? 0x90 : 0x80, 0, playedKey, velocity, 0, 0, 0);
    // The key sent is playedKey and not the pad's own trigger key, so the tag is what carries the
    // pad's index.
    note.setTag(getParameterIndex());
    if (Engine* engine = getEngine())
        engine->midiIn(note);
}

bool ControlTriggerButton::receive(Message& message)
{
    if (auto* window = message.as<WindowMessage>())
    {
        switch (window->getId())
        {
        case WindowMessage::idLeftDown:
        case WindowMessage::idLeftDoubleClick:
        case WindowMessage::idRightDown:
        case WindowMessage::idRightDoubleClick:
        {
            const int32_t height = getLocalRect().height();
            // The higher the press, the louder: in a pad 80 high, y = 20 gives 0.75 and the top
            // edge 1. A pad without height uses 1, which avoids dividing by zero.
            const float value =
                height > 0 ? 1.0f - static_cast<float>(window->getPoint().y) / static_cast<float>(height) : 1.0f;
            trigger(1, value, ParameterMessage::originEditor);
            return true;
        }
        case WindowMessage::idLeftUp:
        case WindowMessage::idRightUp:
            trigger(0, getOffValue(), ParameterMessage::originEditor);
            return true;
        case WindowMessage::idHostDrop:
        case WindowMessage::idDrop:
            return dropSample(*window);
        default:
            return ControlValueButton<float>::receive(message);
        }
    }
    if (message.as<MidiMessage>() &&
        (message.getId() == MidiMessage::idNoteOn || message.getId() == MidiMessage::idNoteOther))
    {
        const auto* note = static_cast<const Note*>(message.getValue().getPointer());
        // A pad with index 3 answers only to firstKey + 3. The note's velocity is not used: the
        // pad takes its on value. Notes for other keys, or a null pointer, change nothing but
        // still count as handled.
        if (note && note->getKey() == firstKey + getParameterIndex())
            trigger(message.getId() == MidiMessage::idNoteOn ? 1 : 0, getOnValue(), ParameterMessage::originMidi);
        return true;
    }
    // Only changes of editor origin for this pad's own section are played; others go to the base
    // class below and make no sound here.
    if (const auto* change = message.as<ParameterMessage>();
        change && (change->getId() == ParameterMessage::idChanged || change->getId() == ParameterMessage::idReset) &&
        change->getOrigin() == ParameterMessage::originEditor && change->getSectionIndex() == getParameterIndex())
    {
        // The pad shows the value as every button does, then plays it.
        ControlValueButton<float>::receive(message);
        playChange(*change);
        return true;
    }
    return ControlValueButton<float>::receive(message);
}

} // namespace zevo
