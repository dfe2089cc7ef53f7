/*
 * Ties the parameter records, the kernel and the meters together, one block at a time. A block's
 * arguments are kept in plain members while a busy flag is up, and its mode comes from two atomic
 * flags that the apply actions set. Blocks need an init that succeeded, since it builds the
 * kernel's delay lines.
 */
#include "limiter/core/Q47State.h"

#include "limiter/core/Q47Parameters.h"
#include "limiter/core/Q47Status.h"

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
    // The reduction meters hold linear factors, so 1 means no reduction.
    meters_[4].store(1.0f);
    meters_[5].store(1.0f);
    indicator_.store(0);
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
            // This zeroes the two reduction meters as well, until the next block stores them anew.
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
    busy_.store(1);
    processBlock();
    busy_.store(0);
}

void Q47State::processBlock()
{
    // Each flag is read before the kernel runs, so one mode holds for the whole block; bypass wins
    // over link.
    const Q47Kernel::Mode mode = processing_.load() == 0 ? Q47Kernel::Mode::bypassed
                                 : linked_.load() == 1   ? Q47Kernel::Mode::linked
                                                         : Q47Kernel::Mode::unlinked;
    const bool any = frames_ > 0;
    const Q47Kernel::Peaks peaks =
        any ? kernel_.processBlock(mode, inputs_[0], inputs_[1], outputs_[0], outputs_[1], frames_, replace_ != 0)
            : kernel_.processBlock(mode, nullptr, nullptr, nullptr, nullptr, 0, replace_ != 0);

    // The meters start from 0 with every block, an empty one too.
    meters_[0].store(peaks.inputLeft);
    meters_[1].store(peaks.inputRight);
    meters_[2].store(peaks.inputLeft);
    meters_[3].store(peaks.inputRight);
    // An empty block shows 0 here, whatever reduction the kernel still holds.
    meters_[4].store(any ? kernel_.getReduction(Q47Kernel::left) : 0.0f);
    meters_[5].store(any ? kernel_.getReduction(Q47Kernel::right) : 0.0f);
    meters_[6].store(peaks.outputLeft);
    meters_[7].store(peaks.outputRight);
}

} // namespace zevo
