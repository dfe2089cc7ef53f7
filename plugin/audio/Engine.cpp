/*
 * Renders one attached sample into the first output pin and passes notes on as messages.
 * attachSample() builds a Playback on the main thread and posts it to a mailbox; renderAt()
 * measures the interval, takes the new playback if there is one, then plays a block of it.
 * Finished or replaced playbacks go into the done_ slots, which releaseFinishedSamples() empties
 * on the main thread. The audio side must therefore never let a unique_ptr to a Playback die, and
 * the code around retire() is arranged for that.
 */
#include "plugin/audio/Engine.h"

#include "foundation/SharedObject.h"
#include "foundation/System.h"
#include "plugin/audio/FlushDenormals.h"

#include <algorithm>
#include <cstring>

namespace zevo
{

// One run through a sample. position is the next frame to play, counted from the sample's start
// and not the region's; delay is the number of frames still to wait before it.
struct Engine::Playback
{
    SharedObjectPtr<SampleSource> sample;
    SampleRegion region;
    int32_t position = 0;
    int32_t delay = 0;
};

Engine::Engine(Radio* parent) : Radio(parent), pin_(std::make_unique<IOPinStereo>()), mixer_(parent) {}

Engine::~Engine()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

void Engine::init() {}

void Engine::prepare()
{
    reset();
}

void Engine::reset() {}

void Engine::setBypass(bool on)
{
    bypass_.store(on);
}

void Engine::setBlockSize(int32_t size)
{
    blockSize_.store(size);
    pin_->setBlockSize(size);
}

void Engine::setSampleRate(int32_t rate)
{
    sampleRate_.store(rate);
}

int32_t Engine::getSampleRate() const
{
    return sampleRate_.load();
}

int32_t Engine::getLatency() const
{
    return 0;
}

void Engine::idle()
{
    releaseFinishedSamples();
}

void Engine::midiIn(const Note& note)
{
    MidiMessage message(this,
                        note.getState() == Note::stateOn ? MidiMessage::idNoteOn : MidiMessage::idNoteOther,
                        const_cast<Note*>(&note), 0);
    transmit(message);
}

void Engine::attachSample(SampleSource* sample, int32_t delay)
{
    // A null sample still posts a playback, an empty one, because that is what replaces the
    // current one on the audio side and so stops it.
    attachSample(sample, sample ? SampleRegion(sample->getStart(), sample->getEnd()) : SampleRegion(), delay);
}

void Engine::attachSample(SampleSource* sample, const SampleRegion& region, int32_t delay)
{
    auto playback = std::make_unique<Playback>();
    playback->region = region;
    if (sample)
    {
        // The playback holds its own reference, so the sample outlives the caller's while the
        // audio thread reads it.
        sample->addRef();
        playback->sample.reset(sample);
        // A region from a document may point anywhere: play only frames the sample holds.
        const int32_t frames = std::max(sample->getFrameCount(), 0);
        // The start is clamped first because it is the lower bound for the end. With 1000 frames,
        // a region of -50 to 2000 becomes 0 to 1000, and one starting at 1500 becomes 1000 to
        // 1000, which plays nothing.
        playback->region.start = std::clamp(region.start, 0, frames);
        playback->region.end = std::clamp(region.end, playback->region.start, frames);
    }
    playback->position = playback->region.start;
    playback->delay = std::max(delay, 0);
    attached_.post(std::move(playback)); // one not taken yet goes here, on the main thread
    releaseFinishedSamples();
}

void Engine::render(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames)
{
    renderAt(inputs, outputs, frames, System::getTime());
}

void Engine::renderAt(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames, double now)
{
    const FlushDenormals flush;
    renderAt(inputs, outputs, frames, now, flush);
}

void Engine::renderAt(IOPinConfig&, IOPinConfig& outputs, int32_t frames, double now, const FlushDenormals&)
{
    measureInterval(now);
    takeAttachedSample();
    play(outputs, frames);
}

int32_t Engine::getIntValue(int32_t)
{
    return 0;
}

double Engine::getDoubleValue(int32_t)
{
    return 0.0;
}

void Engine::setModulation(float) {}

bool Engine::isRendering() const
{
    // The maximum keeps the time from going negative if the render time is later than the clock
    // read here. With an interval of 0.01 the answer turns false 0.03 after the last render.
    const double since = std::max(System::getTime() - lastRenderTime_.load(), 0.0);
    return since < 3.0 * renderInterval_.load();
}

void Engine::releaseFinishedSamples()
{
    // The returned pointer is dropped at once, which destroys the playback on this thread.
    for (auto& slot : done_)
        slot.take();
}

void Engine::measureInterval(double now)
{
    constexpr double smoothing = static_cast<double>(0.1f);
    if (measuring_)
    {
        const double interval = renderInterval_.load();
        const double since = now - lastRenderTime_.load();
        // Each render moves the average a tenth of the way to the newest gap: 0.1 followed by a
        // gap of 0.01 gives 0.091.
        renderInterval_.store(interval + (since - interval) * smoothing);
    }
    // The clock's origin is arbitrary: the first render only starts the measure.
    measuring_ = true;
    lastRenderTime_.store(now);
}

bool Engine::retire(std::unique_ptr<Playback>& playback)
{
    // Only the audio side posts into these slots, so one that is empty stays empty for the post.
    for (auto& slot : done_)
    {
        if (!slot.isEmpty())
            continue;
        slot.post(std::move(playback));
        return true;
    }
    return false;
}

void Engine::takeAttachedSample()
{
    if (attached_.isEmpty())
        return;
    // Only the audio side fills the slots, so one that is free now stays free for the retirement.
    if (playing_ && std::none_of(done_.begin(), done_.end(), [](auto& slot) { return slot.isEmpty(); }))
        return;
    // The check above ensures that retire() finds a slot. Without it, the assignment below could
    // destroy the old playback on the audio thread. When no slot is free, the new sample waits in
    // the mailbox for a later block.
    std::unique_ptr<Playback> next = attached_.take();
    if (playing_)
        retire(playing_);
    playing_ = std::move(next);
}

void Engine::play(IOPinConfig& outputs, int32_t frames)
{
    Playback* playback = playing_.get();
    if (!playback || !playback->sample)
        return;
    // Catches an empty region, and a playback that ended earlier but found every slot full; it is
    // retired again each block until that works.
    if (playback->position >= playback->region.end)
    {
        retire(playing_);
        return;
    }
    // A delay of 1000 with blocks of 512 leaves 488 after the first block, so the second block
    // starts the sample at its frame 488.
    if (playback->delay > frames)
    {
        playback->delay -= frames;
        return;
    }
    IOPin* output = outputs.getPin(0);
    if (!output || !output->getChannel(0))
        return;
    IOPin::Channel& left = *pin_->getChannelForSpeaker(1);
    IOPin::Channel& right = *pin_->getChannelForSpeaker(3);
    // The work pin was sized by setBlockSize(); a larger block plays what fits rather than allocate.
    const int32_t n = std::min({output->getChannel(0)->getSize(), left.getCapacity(), right.getCapacity()});
    left.setSize(n);
    right.setSize(n);
    const int32_t delay = std::min(playback->delay, n);
    // With n = 512, a delay of 100 and 300 frames left, 300 frames are copied and the pin's length
    // becomes 400. The outer maximum keeps the size given to memcpy from going negative.
    const int32_t count = std::max(std::min(playback->region.end - playback->position, n - delay), 0);
    const float* samples = playback->sample->getData() + playback->position;
    // The same samples go to both sides.
    for (IOPin::Channel* channel : {&left, &right})
    {
        std::fill(channel->getData(), channel->getData() + delay, 0.0f);
        std::memcpy(channel->getData() + delay, samples, sizeof(float) * static_cast<std::size_t>(count));
    }
    pin_->setLength(delay + count);
    mixer_.mix(*output, *pin_, sampleGain_.load(), 0.5f);
    playback->position += count;
    playback->delay = 0;
    if (playback->position >= playback->region.end)
        retire(playing_);
}

EngineEffect::EngineEffect(Radio* parent) : Engine(parent)
{
    // A virtual call in a constructor does not reach a derived class, so an override of prepare()
    // is not run here.
    prepare();
}

} // namespace zevo
