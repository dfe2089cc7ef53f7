#pragma once

#include <atomic>

namespace zevo::platform
{

// A monotonic time source in seconds from an arbitrary origin.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual double seconds() const = 0;
};

// The system's monotonic clock (never jumps with the wall clock).
class SteadyClock final : public Clock
{
public:
    double seconds() const override;
};

// A clock that moves only when told to, so timing code can be tested without waiting.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(double start = 0.0) : now_(start) {}

    double seconds() const override { return now_.load(); }
    void set(double seconds) { now_.store(seconds); }
    void advance(double seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<double> now_;
};

// The process's time source: the steady clock unless another one is installed.
const Clock& timeSource();

// Installs a time source; nullptr restores the steady clock. The caller keeps it alive while installed.
void setTimeSource(const Clock* clock);

} // namespace zevo::platform
