/*
 * Carries blocks of samples from a producer through a worker to the screen. Posting claims a
 * single job slot by an atomic state, fills it and wakes the worker; the worker's message comes
 * back to this class, which converts the slot, publishes the result under the display lock and
 * frees the slot. Drawing reads only the published values. The worker pointer has a lock of its
 * own, so starting or stopping the thread doesn't hold up drawing.
 */
#include "controls/ControlFFT.h"

#include "controls/FFTDisplay.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "foundation/Message.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

ControlFFT::ControlFFT(Editor* editor, const Rect& bounds) : ControlValue(editor, bounds)
{
    clearFlags(flagTextEntry);
    // The width is mirrored in an atomic so that the worker can read it without touching the
    // bounds.
    width_.store(getLocalRect().width());
}

ControlFFT::ControlFFT(const ControlFFT& other)
    : ControlValue(other), lowest_(other.lowest_), highest_(other.highest_), color_(other.color_)
{
    // The original's worker may be publishing at this moment, so its values and scale are copied
    // together under its lock.
    CriticalSection::Guard guard(other.displayLock_);
    displayValues_ = other.displayValues_;
    scale_ = other.scale_;
    width_.store(getLocalRect().width());
}

ControlFFT::~ControlFFT()
{
    stopWorker();
}

void ControlFFT::stopWorker()
{
    std::unique_ptr<Thread> worker;
    {
        CriticalSection::Guard guard(workerLock_);
        // The pointer is taken out under the lock but destroyed after it, so the wait for the
        // thread doesn't block others that need the lock.
        worker = std::move(worker_);
    }
    // Waits for a conversion in progress, before the arrays go.
    worker.reset();
}

void ControlFFT::boundsChanged()
{
    ControlValue::boundsChanged();
    width_.store(getLocalRect().width());
}

void ControlFFT::post(const std::vector<float>& block)
{
    {
        // This runs before the block's size is checked, so even a block that is too short starts
        // the worker.
        CriticalSection::Guard guard(workerLock_);
        if (!worker_)
        {
            worker_ = std::make_unique<Thread>(this, SystemMessage(this, SystemMessage::idWorkerJob));
            if (!worker_->isStarted())
            {
                // A worker that failed to start is discarded, so the next post tries again.
                worker_.reset();
                return;
            }
        }
    }
    if (block.size() < 2)
        return;
    int32_t expected = jobFree;
    // Only one caller can move the state from free to writing; the others return and their blocks
    // are dropped.
    if (!jobState_.compare_exchange_strong(expected, jobWriting))
        return;
    jobSamples_.assign(block.begin(), block.end());
    // Set only after the copy is complete, because the worker may read the samples as soon as it
    // sees this state.
    jobState_.store(jobReady);
    CriticalSection::Guard guard(workerLock_);
    // The lock was released during the copy, so the worker may have been stopped since and is
    // tested again.
    if (worker_)
        worker_->wake();
}

bool ControlFFT::receive(Message& message)
{
    if (message.getKind() == SystemMessage::kindCode && message.getId() == SystemMessage::idWorkerJob)
    {
        convert();
        return true;
    }
    return ControlValue::receive(message);
}

float ControlFFT::computeDisplay(const std::vector<float>& samples, int32_t width, std::vector<float>& values)
{
    return FFTDisplay::convert(samples, width, lowest_, highest_, values);
}

void ControlFFT::convert()
{
    int32_t expected = jobReady;
    // A wake without a ready block ends here.
    if (!jobState_.compare_exchange_strong(expected, jobConverting))
        return;
    std::vector<float> values;
    // The conversion runs without a lock, as the converting state keeps post away from the
    // samples.
    const float scale = computeDisplay(jobSamples_, width_.load(), values);
    Rect shown;
    {
        CriticalSection::Guard guard(displayLock_);
        // The swap keeps the lock short; the old values are freed when this method returns.
        displayValues_.swap(values);
        scale_ = scale;
        shown = shownRect_;
    }
    // From here on post may overwrite the samples, so they must not be read below.
    jobState_.store(jobFree);
    // The tree may be changing on the window's thread meanwhile: only the editor's dirty list is touched.
    setFlags(flagDirty, 0, true);
    // The rectangle is empty until the first drawing, and then there is nothing to repaint.
    if (Editor* editor = getOwningEditor(); editor && !shown.isEmpty())
        editor->addDirtyRect(shown);
}

std::vector<float> ControlFFT::getDisplayValues() const
{
    CriticalSection::Guard guard(displayLock_);
    return displayValues_;
}

float ControlFFT::getScale() const
{
    CriticalSection::Guard guard(displayLock_);
    return scale_;
}

bool ControlFFT::hasWorker() const
{
    CriticalSection::Guard guard(workerLock_);
    return worker_ != nullptr;
}

bool ControlFFT::isJobPending() const
{
    // This is also true while post is still copying a block.
    return jobState_.load() != jobFree;
}

void ControlFFT::draw(Canvas& canvas, const Rect&)
{
    const Rect local = getLocalRect();
    const int32_t mid = (local.height() - 1) / 2;
    Canvas lines(canvas, local);
    lines.setPenColor(color_);
    {
        CriticalSection::Guard guard(displayLock_);
        shownRect_ = getAbsoluteRect();
        // After a resize the values may still belong to the old width, so the loop stops at the
        // shorter of the two.
        const auto columns = std::min<size_t>(size_t(std::max(local.width(), 0)), displayValues_.size());
        for (size_t i = 0; i < columns; ++i)
        {
            // With a height of 101, mid is 50: a scaled value of 1 gives y 0, 0.5 gives 25 and -1
            // gives 100.
            const float y = std::nearbyint((1.0f - scale_ * displayValues_[i]) * float(mid));
            // The finite test has to come before the conversion to an integer, which is undefined
            // for infinity or NaN. A value that rounds to the centre line draws nothing.
            if (!std::isfinite(y) || int32_t(y) == mid)
                continue;
            lines.moveTo(Point(int32_t(i), mid));
            lines.lineTo(Point(int32_t(i), int32_t(y)));
        }
    }
    canvas.pushAlpha(0.5f);
    canvas.drawCanvas(lines, local, local);
    canvas.popAlpha();
}

} // namespace zevo
