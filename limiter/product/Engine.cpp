#include "limiter/product/Engine.h"

#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "foundation/Message.h"
#include "limiter/core/Q47Parameters.h"
#include "limiter/core/Q47State.h"
#include "plugin/HostInterface.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEditor.h"
#include "plugin/audio/FlushDenormals.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/audio/SampleRateSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vantrel::Limiter
{

namespace
{

using zevo::ParameterMessage;

// The plug-in's names of the core's parameters, in the order of the names.
struct CoreName
{
    const char* name;
    int32_t index;
};
constexpr std::array<CoreName, zevo::Q47Parameter::count> coreNames = {{
    {"Bypass", zevo::Q47Parameter::bypass},
    {"Knee", zevo::Q47Parameter::knee},
    {"Link", zevo::Q47Parameter::link},
    {"LookAhead", zevo::Q47Parameter::lookAhead},
    {"Peak", zevo::Q47Parameter::peak},
    {"Release", zevo::Q47Parameter::release},
    {"Threshold", zevo::Q47Parameter::threshold},
}};

// The core's meters: linear input peaks, reduction values and output peaks of the last block.
constexpr int32_t meterInputLeft = 0;
constexpr int32_t meterReductionLeft = 4;
constexpr int32_t meterOutputLeft = 6;

// The compare gain follows the input level down to -24 dB at most.
const float compareFloor = static_cast<float>(std::pow(10.0, -1.2));

// The samples of a configuration's first two channels (a single channel's twice), found in one walk
// over its pins; answers how many of the two it has.
int32_t firstTwoChannels(const zevo::IOPinConfig& config, std::array<float*, Engine::channelCount>& data)
{
    int32_t found = 0;
    for (int32_t p = 0; p < config.getPinCount() && found < Engine::channelCount; ++p)
    {
        const zevo::IOPin* pin = config.getPin(p);
        for (int32_t c = 0; pin && found < Engine::channelCount; ++c)
        {
            const zevo::IOPin::Channel* channel = pin->getChannel(c);
            if (!channel)
                break;
            data[found++] = channel->getData();
        }
    }
    if (found == 1)
        data[1] = data[0];
    // Without samples on either side there is nothing to process.
    return data[0] && data[1] ? found : 0;
}

// A stereo pair of meters at the moment, left first: written out, a block's meter updates take no loop.
void feed(zevo::VUMeter& left, zevo::VUMeter& right, float leftValue, float rightValue, zevo::VUMeter::Moment& moment)
{
    left.update(leftValue, moment);
    right.update(rightValue, moment);
}

} // namespace

Engine::Scratch::Scratch(int32_t frames)
{
    for (zevo::IOChannel<float>& channel : channels)
        channel.allocate(frames);
}

Engine::Engine(zevo::Radio* owner)
    : zevo::EngineEffect(owner), limiter_(owner),
      inputMeters_{zevo::VUMeterPeak(owner), zevo::VUMeterPeak(owner)},
      attenuationMeters_{zevo::VUMeterPeak(owner), zevo::VUMeterPeak(owner)},
      outputMeters_{zevo::VUMeterPeak(owner), zevo::VUMeterPeak(owner)},
      saturators_{zevo::Saturator(owner), zevo::Saturator(owner)},
      gainers_{zevo::Gainer(owner), zevo::Gainer(owner)},
      scratch_(std::make_unique<Scratch>(initialBlockSize)), offeredRoom_(scratch_->room())
{
    // The rate the core was built with, until the host tells another: the compare level's steps are
    // timed by it.
    if (const auto* source = owner ? dynamic_cast<const zevo::SampleRateSource*>(owner->getPlugin()) : nullptr)
        setSampleRate(source->getSampleRate());
    for (int32_t c = 0; c < channelCount; ++c)
    {
        attenuationMeters_[c].setMode(4);
        saturators_[c].init();
    }
    // Each parameter answers at once with its value, which so becomes the core's.
    zevo::Settings* tree = getTree();
    for (const CoreName& entry : coreNames)
    {
        if (auto* curve = dynamic_cast<zevo::ParameterValue<float>*>(tree ? tree->findParameter(entry.name, 0) : nullptr))
            curve->setValueFeedback(this);
        tuneIn(std::string(entry.name));
    }
    for (const char* name : {"Bypass", "Compare", "Drive"})
        tuneIn(std::string(name));
}

Engine::~Engine()
{
    prepare();
    // Out of the parameters' lists before the blocks and the curves go.
    for (const CoreName& entry : coreNames)
    {
        tuneOut(std::string(entry.name));
        if (auto* curve =
                dynamic_cast<zevo::ParameterValue<float>*>(getTree() ? getTree()->findParameter(entry.name, 0) : nullptr);
            curve && curve->getDisplay().getFeedback() == this)
            curve->setValueFeedback(nullptr);
    }
    for (const char* name : {"Compare", "Drive"})
        tuneOut(std::string(name));
}

int32_t Engine::coreIndex(const std::string& name)
{
    for (const CoreName& entry : coreNames)
        if (name == entry.name)
            return entry.index;
    return -1;
}

zevo::Settings* Engine::getTree() const
{
    return dynamic_cast<zevo::Settings*>(getSettings());
}

zevo::Plugin* Engine::getOwnerPlugin()
{
    return dynamic_cast<zevo::Plugin*>(getPlugin());
}

void Engine::init()
{
    zevo::EngineEffect::init();
    prepare();
    if (zevo::Plugin* plugin = getOwnerPlugin())
        for (int32_t slot = 0; slot < zevo::Q47Core::favoriteCount; ++slot)
            plugin->setFavorite(slot, limiter_.getFavoriteProgram(slot));
}

void Engine::publishValues()
{
    zevo::Settings* tree = getTree();
    if (!tree)
        return;
    for (const CoreName& entry : coreNames)
        tree->setFloat(zevo::ParameterAddress{entry.name, 0}, limiter_.getParameterValue(entry.index),
                       ParameterMessage::originFramework);
}

void Engine::prepare()
{
    publishValues();
    zevo::EngineEffect::prepare();
}

void Engine::reset()
{
    limiter_.reset();
}

void Engine::setBypass(bool on)
{
    zevo::EngineEffect::setBypass(on);
}

void Engine::setBlockSize(int32_t frames)
{
    prepare();
    collectScratch();
    if (frames > offeredRoom_)
    {
        auto fresh = std::make_unique<Scratch>(frames);
        offeredRoom_ = fresh->room();
        // Buffers the audio side never took go here, on this thread.
        offered_.post(std::move(fresh));
    }
    zevo::EngineEffect::setBlockSize(frames);
}

void Engine::collectScratch()
{
    returned_.take();
}

void Engine::adoptScratch()
{
    // Only this side fills the return slot, so one that is empty now stays empty for the post.
    if (offered_.isEmpty() || !returned_.isEmpty())
        return;
    if (std::unique_ptr<Scratch> fresh = offered_.take())
    {
        returned_.post(std::move(scratch_));
        scratch_ = std::move(fresh);
    }
}

int32_t Engine::getLatency() const
{
    return limiter_.getLatency();
}

void Engine::idle()
{
    zevo::EngineEffect::idle();
    collectScratch();
    zevo::Plugin* plugin = getOwnerPlugin();
    zevo::PluginEditor* editor = zevo::pluginEditor(getEditor());
    if (!plugin || !editor || !editor->getWindow())
        return;

    zevo::VUMeter::Moment moment;
    // The host stopped rendering: the meters fall back to silence and no attenuation.
    if (!isRendering())
        for (int32_t c = 0; c < channelCount; ++c)
        {
            inputMeters_[c].update(0.0f, moment);
            attenuationMeters_[c].update(1.0f, moment);
            outputMeters_[c].update(0.0f, moment);
        }

    zevo::HostInterface* host = plugin->getHost();
    const int32_t nIn = host ? host->getIOConfig().getInputChannelCount() : channelCount;
    const int32_t nOut = host ? host->getIOConfig().getOutputChannelCount() : channelCount;
    // The meter of a channel, the last one's for a channel the configuration lacks.
    const auto meterOf = [](int32_t channel, int32_t count) { return std::clamp(std::min(channel, count - 1), 0, channelCount - 1); };
    zevo::Settings* tree = getTree();
    if (!tree)
        return;
    const auto post = [&](const char* name, zevo::Settings* target, float value, float normalized) {
        // A section the tree lacks has no meter to show it.
        if (!target)
            return;
        const ParameterMessage meter(this, ParameterMessage::idChanged, name, 0, zevo::MessageValue::fromFloat(value),
                                     normalized, ParameterMessage::originFramework);
        editor->postMessage(meter, target);
    };

    for (int32_t i = 0; i < channelCount; ++i)
    {
        const float level = inputMeters_[meterOf(i, nIn)].getLevel();
        post("InputLevel", tree->findSection("Inputs", i), level, 0.5f * level);
    }
    const zevo::Parameter* drive = dynamic_cast<const zevo::ParameterValue<float>*>(tree->findParameter("Drive", 0));
    for (int32_t i = 0; i < channelCount; ++i)
    {
        zevo::Settings* section = tree->findSection("Metering", i);
        const float attenuation = attenuationMeters_[meterOf(i, nIn)].getLevel();
        post("Attenuation", section, attenuation, attenuation);
        if (!drive)
            continue;
        const float activity = isBypassed() ? 0.0f
                                            : (2.0f * std::fabs(attenuation - previousAttenuation_) + drive->getNormalized()) * 0.5f;
        previousAttenuation_ = attenuation;
        post("TubeActivity", section, activity, activity);
    }
    float outputPeak = -112.0f;
    for (int32_t i = 0; i < channelCount; ++i)
    {
        const float level = outputMeters_[meterOf(i, nOut)].getLevel();
        post("OutputLevel", tree->findSection("Outputs", i), level, 0.5f * level);
        outputPeak = std::max(outputPeak, outputMeters_[i].getPeak());
    }
    post("OutputPeak", tree, outputPeak, 0.5f * outputPeak);
}

zevo::Parameter* Engine::changedParameter(const ParameterMessage& change) const
{
    if (auto* parameter = dynamic_cast<zevo::Parameter*>(change.getSource()))
        return parameter;
    zevo::Settings* tree = getTree();
    return tree ? tree->findParameter(change.getName(), change.getSectionIndex()) : nullptr;
}

bool Engine::receive(zevo::Message& message)
{
    auto* change = message.as<ParameterMessage>();
    if (!change || change->getId() != ParameterMessage::idChanged)
        return zevo::EngineEffect::receive(message);

    const std::string& name = change->getName();
    if (name == "Compare")
    {
        compare_.store(change->getValue().asBool());
        return true;
    }
    if (name == "Drive")
    {
        for (zevo::Saturator& saturator : saturators_)
            saturator.setAmount(change->getValue().asFloat());
        return true;
    }
    if (name == "Bypass")
    {
        const bool on = change->getValue().asBool();
        setBypass(on);
        for (zevo::Saturator& saturator : saturators_)
            saturator.setFlags(zevo::Effect::bypassFlag, on);
        for (zevo::Gainer& gainer : gainers_)
            gainer.setFlags(zevo::Effect::bypassFlag, on);
    }
    const int32_t index = coreIndex(name);
    if (index == zevo::Q47Parameter::peak || index == zevo::Q47Parameter::threshold)
    {
        // The value as shown, which through the core's curve is its plain value in dB.
        const auto* curve = dynamic_cast<const zevo::ParameterValue<float>*>(changedParameter(*change));
        const float shown = curve ? curve->getDisplayValue() : limiter_.toPlain(index, change->getNormalized());
        (index == zevo::Q47Parameter::peak ? peak_ : threshold_).store(shown);
    }
    if (index >= 0)
    {
        const zevo::Parameter* parameter = changedParameter(*change);
        limiter_.setParameter(index, parameter ? parameter->getNormalized() : change->getNormalized());
    }
    if (index == zevo::Q47Parameter::lookAhead)
        if (zevo::Plugin* plugin = getOwnerPlugin(); plugin && plugin->getHost())
            plugin->getHost()->setLatency(getLatency());
    return true;
}

float Engine::toNormalized(const zevo::Parameter* parameter, const float* plain)
{
    const int32_t index = parameter && plain ? coreIndex(parameter->getName()) : -1;
    return index < 0 ? 0.0f : limiter_.toNormalized(index, *plain);
}

float Engine::fromNormalized(const zevo::Parameter* parameter, const float* normalized)
{
    const int32_t index = parameter && normalized ? coreIndex(parameter->getName()) : -1;
    return index < 0 ? 0.0f : limiter_.toPlain(index, *normalized);
}

void Engine::render(zevo::IOPinConfig& inputs, zevo::IOPinConfig& outputs, int32_t frames)
{
    const zevo::FlushDenormals flush;
    adoptScratch();
    // One reading of the clock for every meter of the block and the render interval.
    zevo::VUMeter::Moment moment;
    Sides sides;
    sides.inputs = firstTwoChannels(inputs, sides.input);
    sides.outputs = firstTwoChannels(outputs, sides.output);
    if (sides.inputs > 0 && sides.outputs > 0)
    {
        const bool compare = compare_.load();
        const int32_t room = scratch_->room();
        for (int32_t offset = 0; offset < frames; offset += room)
            renderPart(sides, offset, std::min(frames - offset, room), compare, moment, flush);
    }
    zevo::EngineEffect::renderAt(inputs, outputs, frames, moment.getTime(), flush);
}

void Engine::renderPart(const Sides& sides, int32_t offset, int32_t n, bool compare, zevo::VUMeter::Moment& moment,
                        const zevo::FlushDenormals& flush)
{
    const int32_t nIn = sides.inputs;
    const int32_t nOut = sides.outputs;
    // A mono side feeds, or is fed by, both sides of the limiter.
    const int32_t inRight = nIn > 1 ? 1 : 0;
    // The core's meters as its last block left them (none without a working core).
    const zevo::Q47State* state = limiter_.getCore().getState();
    const auto coreMeter = [state](int32_t index) { return state ? state->getMeter(index) : 0.0f; };

    // The reduction values of the block before.
    feed(attenuationMeters_[0], attenuationMeters_[1], coreMeter(meterReductionLeft), coreMeter(meterReductionLeft + 1),
         moment);

    // The saturators write into the engine's buffers, or leave the input as it is at Drive 0.
    const float* saturated[channelCount] = {};
    if (nIn > 1)
    {
        const float* const in[channelCount] = {sides.input[0] + offset, sides.input[1] + offset};
        float* const room[channelCount] = {scratch_->channels[0].getData(), scratch_->channels[1].getData()};
        zevo::Saturator::processOrPass(saturators_[0], saturators_[1], in, room, n, saturated);
    }
    else
        saturated[0] = saturators_[0].processOrPass(sides.input[0] + offset, scratch_->channels[0].getData(), n);
    saturated[1] = saturated[inRight];
    float* const out[channelCount] = {sides.output[0] + offset, sides.output[1] + offset};
    limiter_.processBuffers(saturated, out, n, flush);

    // The limiter took the peaks of its input (the saturated signal) and of what it wrote.
    if (nIn > 1)
        feed(inputMeters_[0], inputMeters_[1], coreMeter(meterInputLeft), coreMeter(meterInputLeft + 1), moment);
    else
        inputMeters_[0].update(coreMeter(meterInputLeft), moment);
    for (int32_t c = 0; c < nIn; ++c)
    {
        if (compare)
        {
            const float level = std::clamp(inputMeters_[c].getPeak(), compareFloor, 1.0f);
            smoothedLevel_ = smoothedLevel_ + (level - smoothedLevel_) * static_cast<float>(n) /
                                                  static_cast<float>(getSampleRate());
        }
    }
    // One buffer for both sides holds what the limiter wrote last into it: it is measured itself.
    const bool sharedOutput = out[0] == out[1];
    if (sharedOutput)
        for (int32_t c = 0; c < nOut; ++c)
            outputMeters_[c].analyse(out[c], n, moment);
    else if (nOut > 1)
        feed(outputMeters_[0], outputMeters_[1], coreMeter(meterOutputLeft), coreMeter(meterOutputLeft + 1), moment);
    else
        outputMeters_[0].update(coreMeter(meterOutputLeft), moment);
    if (!compare)
        return;
    const float gain = compareGain();
    for (zevo::Gainer& gainer : gainers_)
    {
        // The same gain again, with the ramp at rest on it and no other request meanwhile, would only
        // restart a ramp that has nowhere to go.
        const zevo::ValueSmoother& ramp = gainer.getGainSmoother();
        if (gainer.getGain() != gain || ramp.getCurrent() != gain || ramp.getTarget() != gain)
            gainer.setGainBetweenBlocks(gain);
    }
    for (int32_t c = 0; c < nOut; ++c)
        gainers_[c].processInPlace(out[c], n);
}

float Engine::compareGain()
{
    const float threshold = threshold_.load();
    const float peak = peak_.load();
    CompareGain& known = compareGain_;
    if (smoothedLevel_ != known.level || threshold != known.threshold || peak != known.peak)
    {
        const float level = 20.0f * std::log10(smoothedLevel_);
        known = {smoothedLevel_, threshold, peak, std::pow(10.0f, (std::max(threshold, level) - peak) * 0.05f)};
    }
    return known.gain;
}

} // namespace Vantrel::Limiter
