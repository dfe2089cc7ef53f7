/*
 * Builds the two sides of a comparison: the product engine rendering into host buffers, and the
 * same processing blocks wired together by hand. A test sets parameters on the module, loads a
 * stretch of signal into the buffers, renders both sides and compares samples and meters. The
 * hand-built chain copies the parameters when it is constructed, so they have to be set before
 * that. Both sides must then see the same blocks in the same order, because their meters and
 * limiter carry state.
 */
#include "tests/limiter/product/EngineFixtures.h"

#include "foundation/File.h"
#include "foundation/ProductDescription.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zevo::test
{

// plugin_ is declared before tree_ and so exists by the time Settings receives this module, which
// is still under construction.
EngineModule::EngineModule(int32_t rate) : plugin_(rate), tree_(std::make_unique<Settings>(this))
{
    File file(productResources() + "/Settings.xml");
    // A constructor cannot use the fatal test assertions, which return from the function, so a
    // failed load throws.
    if (!tree_->load(file).isSuccess())
        throw std::runtime_error("the installed plug-in specification does not load");
}

EngineModule::~EngineModule() = default;

Parameter& EngineModule::parameter(const std::string& name) const
{
    Parameter* found = tree_->findParameter(name, 0);
    // Throwing with the name stops a test at a misspelled parameter. The reference returned
    // belongs to the tree and lives as long as the module.
    if (!found)
        throw std::runtime_error("no parameter " + name);
    return *found;
}

void EngineModule::setNormalized(const std::string& name, float value) const
{
    parameter(name).setNormalized(value, ParameterMessage::originHost);
}

void EngineModule::setBool(const std::string& name, bool value) const
{
    setNormalized(name, value ? 1.0f : 0.0f);
}

void EngineModule::setPlain(const std::string& name, float plain) const
{
    // A temporary limiter lends its curve for the conversion. Its own parameters are not changed;
    // the normalized result goes to the tree.
    const Q47 curves(const_cast<EngineModule*>(this));
    setNormalized(name, curves.toNormalized(Vantrel::Limiter::Engine::coreIndex(name), plain));
}

HostBuffers::HostBuffers(int32_t inputs, int32_t outputs, int32_t frames)
    : in_(size_t(inputs), std::vector<float>(size_t(frames))),
      ownOut_(size_t(outputs), std::vector<float>(size_t(frames))), inputs_(inputs, 1), outputs_(outputs, 1)
{
    // out_ holds pointers to the vectors rather than copies, which lets processInPlace redirect
    // the outputs to the inputs.
    for (auto& buffer : ownOut_)
        out_.push_back(&buffer);
    point();
}

// Gives pin 0 on either side the current data pointers. It has to run again whenever out_ changes,
// or the pins would still lead to the old buffers.
void HostBuffers::point()
{
    for (size_t c = 0; c < in_.size(); ++c)
        inputs_.getPin(0)->setChannelBuffer(c == 0 ? 1 : 3, in_[c].data(), int32_t(in_[c].size()));
    for (size_t c = 0; c < out_.size(); ++c)
        outputs_.getPin(0)->setChannelBuffer(c == 0 ? 1 : 3, out_[c]->data(), int32_t(out_[c]->size()));
}

void HostBuffers::load(const std::vector<float>& left, const std::vector<float>& right, size_t first,
                       int32_t frames)
{
    for (size_t c = 0; c < in_.size(); ++c)
    {
        const std::vector<float>& source = c == 0 ? left : right;
        // Nothing is checked here: first plus frames must lie within the source, and frames within
        // the buffer. For the second block of 256, first is 256 and samples 256 to 511 are copied.
        std::copy_n(source.begin() + long(first), frames, in_[c].begin());
    }
}

void HostBuffers::processInPlace()
{
    // With one input and two outputs the index is held at 0, so both outputs share the mono
    // buffer. Rendering then overwrites the input, so load must be called before each block.
    for (size_t c = 0; c < out_.size(); ++c)
        out_[c] = &in_[std::min(c, in_.size() - 1)];
    point();
}

void HostBuffers::render(Vantrel::Limiter::Engine& engine, int32_t frames)
{
    engine.render(inputs_, outputs_, frames);
}

ReferenceChain::ReferenceChain(EngineModule& module)
    : limiter_(&module), saturators_{Saturator(&module), Saturator(&module)}
{
    for (VUMeterPeak& meter : attenuationMeters_)
        meter.setMode(4);
    // The values are copied once. Later changes in the module do not reach this limiter; the drive
    // can follow through setDrive.
    for (const char* name : {"Bypass", "Link", "Knee", "LookAhead", "Release", "Threshold", "Peak"})
        limiter_.setParameter(Vantrel::Limiter::Engine::coreIndex(name), module.parameter(name).getNormalized());
    setDrive(module.parameter("Drive").getFloatValue());
}

void ReferenceChain::setDrive(float amount)
{
    for (Saturator& saturator : saturators_)
        saturator.setAmount(amount);
}

void ReferenceChain::render(HostBuffers& host, int32_t frames)
{
    const int32_t nIn = host.inputCount();
    const int32_t nOut = host.outputCount();
    // Must come before processStereo below, which replaces the reduction values. These meters
    // therefore show the previous block's reduction.
    for (int32_t c = 0; c < 2; ++c)
        attenuationMeters_[c].update(limiter_.getMeter(4 + c));
    for (int32_t c = 0; c < nIn; ++c)
    {
        // Sized before the channel takes the data pointer, since growing the vector can move it.
        saturated_[c].resize(size_t(frames));
        const Channel input(frames, host.input(c).data());
        Channel output(frames, saturated_[c].data());
        saturators_[c].process(input, output);
        inputMeters_[c].analyse(output);
    }
    // The limiter reads the saturated copies, and all inputs have been saturated by now, so it may
    // write into host outputs that share the input buffers.
    const Channel left(frames, saturated_[0].data());
    const Channel right(frames, saturated_[nIn > 1 ? 1 : 0].data());
    const IOPinStereo saturated(&left, &right);
    Channel outLeft(frames, host.output(0).data());
    Channel outRight(frames, host.output(nOut > 1 ? 1 : 0).data());
    IOPinStereo output(&outLeft, &outRight);
    limiter_.processStereo(saturated, output);
    for (int32_t c = 0; c < nOut; ++c)
        outputMeters_[c].analyse(*output.getChannel(c));
}

void ReferenceChain::expectMeters(const Vantrel::Limiter::Engine& engine, int32_t inputs, int32_t outputs) const
{
    // Exact comparison is intended: the same operations on the same samples must agree to the last
    // bit.
    for (int32_t c = 0; c < inputs; ++c)
    {
        EXPECT_EQ(engine.getInputMeter(c).getLevel(), inputMeters_[c].getLevel()) << "input " << c;
        EXPECT_EQ(engine.getInputMeter(c).getPeak(), inputMeters_[c].getPeak()) << "input " << c;
    }
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(engine.getAttenuationMeter(c).getLevel(), attenuationMeters_[c].getLevel()) << "attenuation " << c;
    for (int32_t c = 0; c < outputs; ++c)
    {
        EXPECT_EQ(engine.getOutputMeter(c).getLevel(), outputMeters_[c].getLevel()) << "output " << c;
        EXPECT_EQ(engine.getOutputMeter(c).getPeak(), outputMeters_[c].getPeak()) << "output " << c;
    }
}

DrumSignal drums(int32_t rate, int32_t frames, float peakDb)
{
    DrumSignal signal{std::vector<float>(size_t(frames)), std::vector<float>(size_t(frames))};
    uint32_t seed = 12345;
    // The seed is shared by the snare and both hats, so the order of the calls is part of the
    // signal. Swapping them would change every later sample.
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 23) - 1.0f;
    };
    const double beat = 0.5 * rate; // 120 beats per minute
    const double pi = 3.14159265358979323846;
    double kickPhase = 0.0;
    float hatLeft = 0.0f, hatRight = 0.0f;
    for (int32_t i = 0; i < frames; ++i)
    {
        // Seconds since the last beat. At 48000 a beat is 24000 samples, so sample 36000 is 0.25 s
        // into beat 1 and exactly at the start of an eighth.
        const double inBeat = std::fmod(i, beat) / rate;
        const int32_t beatNumber = int32_t(i / beat);
        const double inEighth = std::fmod(i, beat / 2.0) / rate;
        // The kick's pitch falls from 150 to 50 Hz.
        kickPhase += 2.0 * pi * (50.0 + 100.0 * std::exp(-inBeat * 40.0)) / rate;
        // The phase is summed sample by sample because the pitch moves; multiplying time by the
        // current pitch would give the wrong frequency.
        const double kick = std::sin(kickPhase) * std::exp(-inBeat * 12.0);
        // Beats count from 0, so the odd ones are two and four. Noise is drawn for the snare on
        // those beats alone.
        const double snare =
            beatNumber % 2 == 1 ? (0.6 * noise() + 0.4 * std::sin(2.0 * pi * 180.0 * inBeat)) * std::exp(-inBeat * 25.0)
                                : 0.0;
        // Bright noise: the difference of successive noise samples.
        const float white = noise();
        const float hat = white - hatLeft;
        hatLeft = white;
        const float whiteRight = noise();
        const float hatR = whiteRight - hatRight;
        hatRight = whiteRight;
        const double hatEnvelope = 0.25 * std::exp(-inEighth * 80.0);
        signal.left[size_t(i)] = float(kick + snare + hatEnvelope * hat);
        signal.right[size_t(i)] = float(0.9 * kick + snare + hatEnvelope * hatR);
    }
    const float peak = std::max(peakOf(signal.left), peakOf(signal.right));
    // One scale for both sides keeps their balance. For -6 dB the target is about 0.501, so a raw
    // peak of 1.5 gives a scale of 0.334.
    const float scale = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (std::vector<float>* side : {&signal.left, &signal.right})
        for (float& sample : *side)
            sample *= scale;
    return signal;
}

float peakOf(const std::vector<float>& samples, size_t first)
{
    float peak = 0.0f;
    for (size_t i = first; i < samples.size(); ++i)
    {
        // std::max would drop a NaN, since comparing with it is false, so such samples are caught
        // first. An empty range returns 0.
        if (!std::isfinite(samples[i]))
            return std::numeric_limits<float>::infinity();
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

// Records whether a description was missing before the body installs one, so the flag has to be
// set in the initialiser.
InstalledDescription::InstalledDescription() : installed_(getProductDescription() == nullptr)
{
    installProductDescription();
}

InstalledDescription::~InstalledDescription()
{
    // A nested holder finds a description present and leaves it alone. The holder that found none
    // takes it out and deletes it.
    if (installed_)
        delete setProductDescription(nullptr);
}

} // namespace zevo::test
