#pragma once

#include <cstdint>
#include <memory>

namespace zevo
{

// Which input gain the samples in the delay lines were stored with while limiting, so that a switch
// to bypass can bring them back to the level of the input. The gain changes only where a block
// starts, so it is kept as runs of frames, counted from the first frame the lines ever stored.
//
// Audio thread (or while no block runs).
class Q47GainHistory
{
public:
    // Room for a run per frame of the span that must be known. False when it cannot be allocated.
    bool init(int32_t span);
    void release();

    // Every frame from first on was stored with the gain; the runs before are forgotten.
    void restart(uint64_t first, float gain);
    // A block storing its frames from first on with the gain. A run holds at least a frame: a run
    // begun at the same frame is replaced.
    void record(uint64_t first, float gain)
    {
        if (gain != runs_[newest_].gain) [[unlikely]]
        {
            begin(first, gain);
        }
    }

    // visit(begin, end, gain) for each run's part of the frames [from, to), latest first; the span
    // given to init() back from to is known.
    template <class Visit>
    void visit(uint64_t from, uint64_t to, Visit visitRun) const;

    // The sample that the gain made of the input x: gain × x, or 0 when that is not finite (a
    // sample that is not finite counts as silence).
    static float toStored(float x, float gain);
    // The input that a stored sample carries: of the inputs that the gain turns into it, the one
    // nearest to 0, so it is never louder than the input it came from. 0 for an input below the
    // normal range, or a gain that is not positive and finite.
    static float toInput(float stored, float gain);

private:
    struct Run
    {
        uint64_t first = 0;
        float gain = 1.0f;
    };

    void begin(uint64_t first, float gain);

    std::unique_ptr<Run[]> runs_;
    uint32_t mask_ = 0;
    uint32_t newest_ = 0;
    uint32_t count_ = 0;
};

template <class Visit>
void Q47GainHistory::visit(uint64_t from, uint64_t to, Visit visitRun) const
{
    uint64_t end = to;
    for (uint32_t i = 0; i < count_ && end > from; ++i)
    {
        const Run& run = runs_[(newest_ - i) & mask_];
        const uint64_t begin = run.first > from ? run.first : from;
        if (begin < end)
        {
            visitRun(begin, end, run.gain);
            end = begin;
        }
    }
}

} // namespace zevo
