#pragma once

#include "controls/ControlValue.h"
#include "editor/Color.h"
#include "foundation/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zevo
{

class Thread;

// Shows a magnitude spectrum on a logarithmic frequency axis, one vertical line per pixel column from
// the centre line (up for positive values), at half opacity. A producer posts blocks of complex values;
// the view copies a block and a worker thread of its own, made at the first block, turns it into the
// display values, so the conversion runs neither on the producer's thread nor on the window's.
//
// Threads: the job buffer passes between post and the worker by an atomic state (free, being written,
// ready, being converted); a block that arrives while one waits or is being converted is dropped. The
// display values are swapped in under a lock that drawing holds while it reads them. The worker touches
// nothing of the control tree: it hands the rectangle last drawn to the editor's dirty list. Deleting
// the view waits for a conversion in progress.
class ControlFFT : public ControlValue
{
public:
    static constexpr int32_t defaultLowest = 10;
    static constexpr int32_t defaultHighest = 28000;

    // Not a text entry.
    ControlFFT(Editor* editor, const Rect& bounds);
    ~ControlFFT() override;

    // Any thread. Makes and starts the worker at the first call; then, unless a block waits or is being
    // converted, copies the block (interleaved real and imaginary parts; fewer than two floats are
    // ignored) and wakes the worker.
    void post(const std::vector<float>& block);
    // The worker's job runs the conversion and keeps the worker alive.
    bool receive(Message& message) override;
    ControlFFT* clone() const override { return new ControlFFT(*this); }
    void boundsChanged() override;

    // The waiting block into one display value per column; nothing without one. Normally the worker's.
    void convert();

    void setColor(const Color& color) { color_ = color; }
    const Color& getColor() const { return color_; }
    std::vector<float> getDisplayValues() const;
    float getScale() const;
    bool hasWorker() const;
    // A block waits for the worker or is being converted.
    bool isJobPending() const;

protected:
    // A copy starts without a worker and without a waiting block.
    ControlFFT(const ControlFFT& other);

    // Ends the worker, waiting for a conversion in progress; a class that overrides computeDisplay
    // calls it in its own destructor.
    void stopWorker();

    // The conversion's arithmetic: fills the values for the width and answers the scale.
    virtual float computeDisplay(const std::vector<float>& samples, int32_t width, std::vector<float>& values);
    void draw(Canvas& canvas, const Rect& r) override;

private:
    enum JobState : int32_t
    {
        jobFree,
        jobWriting,
        jobReady,
        jobConverting,
    };

    std::atomic<int32_t> jobState_{jobFree};
    std::vector<float> jobSamples_; // owned by whoever moved the state away from free
    mutable CriticalSection displayLock_;
    std::vector<float> displayValues_ ZEVO_GUARDED_BY(displayLock_);
    float scale_ ZEVO_GUARDED_BY(displayLock_) = 1.0f;
    // Where the view was last drawn, in window coordinates.
    Rect shownRect_ ZEVO_GUARDED_BY(displayLock_);
    int32_t lowest_ = defaultLowest;
    int32_t highest_ = defaultHighest;
    std::atomic<int32_t> width_{0};
    Color color_ = Color(1.0f, 0.0f, 0.0f, 1.0f);
    mutable CriticalSection workerLock_;
    std::unique_ptr<Thread> worker_ ZEVO_GUARDED_BY(workerLock_);
};

} // namespace zevo
