/*
 * Holds the processing state of a two-channel limiter and runs its audio blocks. init() must
 * succeed first, since it readies the kernel, the parameter records and the template program.
 * run() then parks the block's arguments in members for processBlock(), which passes sample pairs
 * through the kernel, replaces or adds to the output, and stores the block's meter values in
 * atomics at the end.
 */
#include "limiter/Q47State.h"

#include "limiter/Q47Parameters.h"
#include "limiter/Q47Status.h"

#include <cmath>

namespace zevo
{

int32_t Q47State::init(float sampleRate)
{
    sampleRate_ = sampleRate;
    q47FillParameters(parameters_);
    processing_.store(1);
    linked_.store(0);
    for (auto& meter : meters_)
    {
        meter.store(0.0f);
    }
    meters_[4].store(1.0f);
    meters_[5].store(1.0f);
    indicator_.store(0);
    // A kernel failure leaves before template_ is filled, so the template is usable only after
    // init() has returned success.
    if (kernel_.init(sampleRate) != 0)
    {
        return Q47Status::delayLinesFailed;
    }
    template_ = q47TemplateProgram();
    return Q47Status::success;
}

int32_t Q47State::command(int32_t code)
{
    switch (code)
    {
    case -4:
        for (auto& meter : meters_)
        {
            meter.store(0.0f);
        }
        indicator_.store(0);
        return Q47Status::success;
    case -3:
    case -2:
    case -1:
        return Q47Status::success;
    default:
        return Q47Status::indexOutOfBounds;
    }
}

void Q47State::run(const float* const* inputs, float* const* outputs, int32_t frames, bool replace)
{
    replace_ = replace ? 1 : 0;
    inputs_ = inputs;
    outputs_ = outputs;
    frames_ = frames;
    // Tells other threads that a block is running. Being relaxed, it orders no other data between
    // them.
    busy_.store(1, std::memory_order_relaxed);
    processBlock();
    busy_.store(0, std::memory_order_relaxed);
}

namespace
{

// A non-finite input sample is silence, for the meters as for the signal path.
float finiteOrSilence(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

float peak(float meter, float sample)
{
    const float magnitude = std::fabs(sample);
    return magnitude > meter ? magnitude : meter;
}

} // namespace

void Q47State::processBlock()
{
    const float* inL = inputs_[0];
    const float* inR = inputs_[1];
    float* outL = outputs_[0];
    float* outR = outputs_[1];

    // The meters start from 0 with every block, also an empty one.
    float inputPeakL = 0.0f;
    float inputPeakR = 0.0f;
    float reductionL = 0.0f;
    float reductionR = 0.0f;
    float outputPeakL = 0.0f;
    float outputPeakR = 0.0f;

    for (int32_t i = 0; i < frames_; ++i)
    {
        // Both inputs are read before either output is written, so input and output may share
        // buffers.
        const float xL = finiteOrSilence(inL[i]);
        const float xR = finiteOrSilence(inR[i]);
        inputPeakL = peak(inputPeakL, xL);
        inputPeakR = peak(inputPeakR, xR);
        float yL;
        float yR;
        // The modes are loaded for each pair, so a switch made during a block takes effect within
        // it.
        if (processing_.load() == 0)
        {
            kernel_.processBypassed(xL, xR, yL, yR);
        }
        else if (linked_.load() == 1)
        {
            kernel_.processLinked(xL, xR, yL, yR);
        }
        else
        {
            kernel_.processUnlinked(xL, xR, yL, yR);
        }
        // Overwritten by each pair: the block reports the reduction after its last pair, not a
        // peak.
        reductionL = kernel_.getReduction(Q47Kernel::left);
        reductionR = kernel_.getReduction(Q47Kernel::right);
        outputPeakL = peak(outputPeakL, yL);
        outputPeakR = peak(outputPeakR, yR);
        if (replace_)
        {
            outL[i] = yL;
            outR[i] = yR;
        }
        else
        {
            outL[i] = outL[i] + yL;
            outR[i] = outR[i] + yR;
        }
    }

    meters_[0].store(inputPeakL);
    meters_[1].store(inputPeakR);
    meters_[2].store(inputPeakL);
    meters_[3].store(inputPeakR);
    meters_[4].store(reductionL);
    meters_[5].store(reductionR);
    meters_[6].store(outputPeakL);
    meters_[7].store(outputPeakR);
}

} // namespace zevo
