#pragma once

#include "plugin/audio/Effect.h"
#include "plugin/audio/ValueSmoother.h"
#include "realtime/RelaxedAtomic.h"
#include "realtime/ValueMailbox.h"


namespace zevo
{

// Multiplies a channel by a gain that ramps linearly over 512 samples (or the ramp time set). While any
// flag is set the gain ramps to 1.0 and new gains are ignored.
//
// Threads: setGain(), setFlags() and reset() may run on any thread; process() applies them at the
// start of the next block, in the order they came.
class Gainer : public Effect
{
public:
    explicit Gainer(Radio* parent = nullptr);

    using Effect::process;
    using Effect::processInPlace;

    // Ignored while any flag is set; a gain that is not finite counts as 0.
    void setGain(float gain);
    // setGain from the audio side between two blocks: the next block ramps to the gain as after
    // setGain, without the round trip through the mailbox while no other request waits for it.
    void setGainBetweenBlocks(float gain);
    // The gain the ramp goes to.
    float getGain() const { return target_.load(); }
    // The ramp length from the host's sample rate (main thread); a time that is not finite counts as
    // 0.
    void setRampTime(float seconds);
    // Back to unity at once; the stored gain stays.
    void reset() override;
    int32_t processInPlace(Channel& channel) override;
    int32_t process(const Channel& input, Channel& output) override;
    // The same on frames bare samples in place.
    void processInPlace(float* samples, int32_t frames);
    // Ramps to 1.0 while any flag is set, else to the stored gain; then tells the listeners.
    void update() override;

    // The audio side's ramp, as of the last block.
    const ValueSmoother& getGainSmoother() const { return smoother_; }

private:
    void request(float value, bool reset = false);
    // A new ramp time and the requests that came since the block before.
    void takeRequests();
    // m samples of in times the ramp of the block (from g0 by step), into out, which may be in.
    static void apply(const float* in, float* out, int32_t m, float g0, double step);

    ValueSmoother smoother_{512, 1.0f};
    RelaxedAtomic<float> gain_{1.0f};
    RelaxedAtomic<float> target_{1.0f};
    RelaxedAtomic<int32_t> rampLength_{-1};
    ValueMailbox requested_;
};

} // namespace zevo
