#pragma once

#include "plugin/audio/Effect.h"
#include "plugin/audio/ValueSmoother.h"
#include "realtime/RelaxedAtomic.h"
#include "realtime/ValueMailbox.h"

namespace zevo
{

// A rational arctangent: exact to about 1e-4, single-precision argument and result, the rational part
// evaluated in double.
float atanApprox(float t);

// A waveshaper: a normalised arctangent curve whose drive is a smoothed amount. The curve maps +-1 to
// +-10^(0.3 s) and is the identity at amount exactly 0. The amount is constant within a block and
// ramps from block to block over 512 samples; bypass ramps it to 0 and back.
//
// Threads: setAmount() and setFlags() may run on any thread; process() takes the latest amount and the
// bypass bit at the start of each block, so neither can be lost.
class Saturator : public Effect
{
public:
    // The kernels of the curve, which give the same samples to the bit: one sample at a time, four
    // (SSE2), or eight where the processor has AVX2. The widest available one runs.
    enum class Kernel : int32_t
    {
        portable,
        sse2,
        avx2,
    };

    explicit Saturator(Radio* parent = nullptr);

    static bool isKernelAvailable(Kernel kernel);
    // The kernel every saturator runs from now on (the widest available one for a kernel this
    // processor lacks); answers the one before. For tests; not while audio runs.
    static Kernel useKernel(Kernel kernel);

    using Effect::process;
    using Effect::processInPlace;

    // The amount to ramp to, 0 (clean) upward; one that is not finite counts as 0.
    void setAmount(float amount);
    int32_t processInPlace(Channel& channel) override;
    int32_t process(const Channel& input, Channel& output) override;
    // The same block without the copy at amount exactly 0: the answer is the channel that holds the
    // result, then the input itself (the output is left alone), else the output.
    const Channel& processOrPass(const Channel& input, Channel& output);
    // The same on bare samples, for a caller that has no channels at hand: frames samples of input
    // into room, which holds at least as many; the answer is the input itself at amount exactly 0,
    // else room.
    const float* processOrPass(const float* input, float* room, int32_t frames)
    {
        return isPassing() ? input : beginAndSaturate(input, room, frames);
    }
    // At amount exactly 0 with no new amount waiting and no ramp or hold to start: the next block
    // passes its input as it is and changes nothing.
    bool isPassing() const
    {
        return requested_.isEmpty() && amount_.isDone() && amount_.isHeld() == bypassed_.load() &&
               amount_.getCurrent() == 0.0f;
    }
    // Two saturators' blocks on bare samples (the two channels of a stereo input), each the same as
    // its own processOrPass: result[c] is input[c] or room[c]. The kernel then takes both channels in
    // one pass, so neither room may overlap the other channel's input.
    static void processOrPass(Saturator& left, Saturator& right, const float* const input[2], float* const room[2],
                              int32_t frames, const float* result[2])
    {
        if (left.isPassing() && right.isPassing())
        {
            result[0] = input[0];
            result[1] = input[1];
            return;
        }
        beginAndSaturatePair(left, right, input, room, frames, result);
    }
    // Bypass takes effect at the next block; nothing is transmitted.
    void update() override;

    // The audio side's ramp, as of the last block.
    const ValueSmoother& getAmountSmoother() const { return amount_; }

private:
    // The curve of one amount: atan(k x) * norm.
    struct Curve
    {
        float amount = 0.0f;
        float k = 0.0f;
        float norm = 0.0f;
    };

    // Takes the block's bypass and target and moves the ramp on; the amount of the block.
    float beginBlock(int32_t frames);
    // The curve of the amount into curve_.
    void useCurve(float amount);
    void saturateBlock(float amount, const float* in, float* out, int32_t frames);
    static void beginAndSaturatePair(Saturator& left, Saturator& right, const float* const input[2],
                                     float* const room[2], int32_t frames, const float* result[2]);
    // processOrPass on bare samples once the block may move the amount.
    const float* beginAndSaturate(const float* input, float* room, int32_t frames);

    ValueSmoother amount_{512, 0.0f};
    Curve curve_; // audio side
    ValueMailbox requested_;
    // The bypass bit as of the last update(), which every change of the flags runs: the blocks read
    // it without the virtual getFlags().
    RelaxedAtomic<bool> bypassed_{false};
};

} // namespace zevo
