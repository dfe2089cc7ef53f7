/*
 * Assigns notes to a list of reference-counted voices and tracks, for each MIDI key, whether it is
 * up, held without a voice, or sounding. A note-on first releases the voices that clash with the
 * new note, then checks the limit, then reuses a free voice or asks the factory for one. A
 * note-off marks the key up and either moves its voices to a held key or lets them release. The
 * active count is a stored figure, so setMaxVoices and noteOn take it afresh before they rely on
 * it.
 */
#include "plugin/audio/Choir.h"

#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/Voice.h"

#include <algorithm>

namespace zevo
{

Choir::Choir(Radio* parent) : Radio(parent)
{
    tuneIn(keySustainVoices);
}

bool Choir::receive(Message& message)
{
    if (auto* parameter = message.as<ParameterMessage>(); parameter &&
                                                          parameter->getId() == ParameterMessage::idChanged &&
                                                          parameter->getName() == keySustainVoices)
    {
        setSustain(parameter->getValue().asBool());
        return true;
    }
    return Radio::receive(message);
}

void Choir::reset()
{
    keyTable_.fill(keyUp);
    sustain_ = false;
}

int32_t Choir::getKeyState(int32_t key) const
{
    return isKey(key) ? keyTable_[static_cast<size_t>(key)] : keyUp;
}

ChoirDynamic::ChoirDynamic(Radio* parent, VoiceFactory factory) : Choir(parent), factory_(std::move(factory))
{
    // An empty factory is replaced here, so the other methods call factory_ without testing it.
    // The replacement looks up the plug-in info at each call and gives null when there is none.
    if (!factory_)
        factory_ = [](Radio* voiceParent, int32_t voiceIndex, const Note& note) -> Voice*
        {
            PluginInfo* info = getPluginInfo();
            return info ? info->createVoice(voiceParent, voiceIndex, note) : nullptr;
        };
}

ChoirDynamic::~ChoirDynamic()
{
    releaseVoices(voices_);
}

void ChoirDynamic::releaseVoice(Voice* voice, const Note& note)
{
    const int32_t key = voice->getNote().getKey();
    // Only a sounding key drops to held. A key already up stays up, so releasing its voice does
    // not make it a legato target.
    if (isKey(key) && keyState(key) == keySounding)
        keyState(key) = keyHeld;
    voice->noteOff(note, true);
}

Voice* ChoirDynamic::oldestSounding() const
{
    for (Voice* voice : voices_)
        if (!voice->isFree())
            return voice;
    return nullptr;
}

void ChoirDynamic::advanceIndex()
{
    // A limit below one would divide by zero.
    nextIndex_ = (nextIndex_ + 1) % std::max(getMaxVoices(), 1);
}

void ChoirDynamic::prepareVoices()
{
    const auto wanted = static_cast<size_t>(std::max(getMaxVoices(), 0));
    // Room for the limit is reserved up front, so adding voices up to that number does not move
    // the list's storage.
    voices_.reserve(wanted);
    while (voices_.size() < wanted)
    {
        Voice* voice = factory_(getParent(), static_cast<int32_t>(voices_.size()), Note());
        if (!voice)
            return;
        voice->setOwner(this);
        voices_.push_back(voice);
    }
}

void ChoirDynamic::setMaxVoices(int32_t count)
{
    Choir::setMaxVoices(count);
    // Voices free themselves when their release ends, so the count is taken afresh.
    activeCount_ = countActiveVoices();
    while (activeCount_ > count)
    {
        Voice* oldest = oldestSounding();
        if (!oldest)
            break;
        releaseVoice(oldest, Note());
        --activeCount_;
    }
}

void ChoirDynamic::reset()
{
    for (Voice* voice : voices_)
    {
        voice->noteOff(Note(), true);
        voice->release();
    }
    voices_.clear();
    activeCount_ = 0;
    Choir::reset();
}

Voice* ChoirDynamic::startNewVoice(const Note& note)
{
    Voice* voice = factory_(getParent(), note.getVoiceIndex(), note);
    if (!voice)
        return nullptr;
    voice->setOwner(this);
    voice->noteOn(note);
    // A voice that did not start is given up before it enters the list, so the list, the count and
    // the next index stay as they were.
    if (voice->getState() != Voice::statePlaying)
    {
        voice->release();
        return nullptr;
    }
    voices_.push_back(voice);
    advanceIndex();
    ++activeCount_;
    return voice;
}

Voice* ChoirDynamic::noteOn(const Note& incoming)
{
    Note note(incoming);
    const int32_t key = note.getKey();
    if (!isKey(key))
        return nullptr;

    // Clashing voices are released before the limit is checked, so a repeated key frees its own
    // place: with 8 of 8 active and one of them on this key, the count falls to 7 and no other
    // voice is taken.
    activeCount_ = countActiveVoices();
    for (Voice* voice : voices_)
        if (!voice->isFree() && voice->getNote().getKey() == key)
        {
            releaseVoice(voice, note);
            keyState(key) = keySounding;
            --activeCount_;
        }
    // A note that brings its own index replaces the voice with that index; one with a negative
    // index gets the next in turn.
    if (note.getVoiceIndex() >= 0)
    {
        for (Voice* voice : voices_)
            if (!voice->isFree() && voice->getNote().getVoiceIndex() == note.getVoiceIndex())
            {
                releaseVoice(voice, note);
                --activeCount_;
            }
    }
    else
        note.setVoiceIndex(nextIndex_);

    if (getStealVoices() == 0)
    {
        if (activeCount_ >= getMaxVoices())
            return nullptr;
        keyState(key) = keySounding;
        return startNewVoice(note);
    }

    if (activeCount_ >= getMaxVoices() && !voices_.empty())
        if (Voice* oldest = oldestSounding())
        {
            releaseVoice(oldest, note);
            --activeCount_;
        }
    keyState(key) = keySounding;
    for (Voice* voice : voices_)
        if (voice->isFree())
        {
            voice->noteOn(note);
            advanceIndex();
            ++activeCount_;
            return voice;
        }
    return startNewVoice(note);
}

// Walks outward from the key, so the nearest held key on each side is found, with -1 for none.
// With 60 and 67 held and 62 released, down is 60 and up is 67, and legatoDownElseUp gives 60.
int32_t ChoirDynamic::legatoTarget(int32_t key)
{
    int32_t down = -1;
    for (int32_t k = key - 1; k >= 0 && down < 0; --k)
        if (keyState(k) == keyHeld)
            down = k;
    int32_t up = -1;
    for (int32_t k = key + 1; k < keyCount && up < 0; ++k)
        if (keyState(k) == keyHeld)
            up = k;
    switch (getLegatoMode())
    {
    case legatoUp:
        return up;
    case legatoDown:
        return down;
    case legatoUpElseDown:
        return up >= 0 ? up : down;
    case legatoDownElseUp:
        return down >= 0 ? down : up;
    default:
        return -1;
    }
}

bool ChoirDynamic::noteOff(const Note& note, int32_t)
{
    const int32_t key = note.getKey();
    if (!isKey(key))
        return false;
    keyState(key) = keyUp;
    const int32_t target = legatoTarget(key);
    bool found = false;
    for (Voice* voice : voices_)
    {
        if (voice->getNote().getKey() != key)
            continue;
        found = true;
        if (target >= 0)
        {
            // Only the key of the voice's note changes and the rest is carried over; the target
            // turns to sounding because it has a voice again.
            Note moved(voice->getNote());
            moved.setKey(target);
            keyState(target) = keySounding;
            voice->setNote(moved);
        }
        else if (!voice->isFree())
            voice->noteOff(note, false);
    }
    return found;
}

int32_t ChoirDynamic::countActiveVoices()
{
    return static_cast<int32_t>(
        std::count_if(voices_.begin(), voices_.end(), [](Voice* v) { return !v->isFree(); }));
}

int32_t ChoirDynamic::getActiveVoices(std::vector<Voice*>& list)
{
    for (Voice* voice : voices_)
        if (!voice->isFree())
        {
            voice->addRef();
            list.push_back(voice);
        }
    return static_cast<int32_t>(list.size());
}

void ChoirDynamic::releaseVoices(std::vector<Voice*>& list)
{
    while (!list.empty())
    {
        // Taken off the list before its release, so the list does not hold a voice whose last
        // reference is gone.
        Voice* voice = list.back();
        list.pop_back();
        voice->release();
    }
}

Voice* ChoirDynamic::getVoice(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < voices_.size() ? voices_[static_cast<size_t>(index)]
                                                                     : nullptr;
}

} // namespace zevo
