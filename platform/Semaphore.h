#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zevo::platform
{

// A counting semaphore with a ceiling: a release at the ceiling is refused, so with a ceiling of 1 any
// number of releases before the next wait give one wait.
class BoundedSemaphore
{
public:
    BoundedSemaphore(int32_t initial, int32_t maximum);
    BoundedSemaphore(const BoundedSemaphore&) = delete;
    BoundedSemaphore& operator=(const BoundedSemaphore&) = delete;

    // False when the count is at the ceiling already.
    bool release();
    // Takes one count, waiting at most the time given on the steady clock; false when it ran out.
    bool wait(uint32_t milliseconds);

private:
    std::mutex mutex_;
    std::condition_variable available_;
    int32_t count_;
    const int32_t maximum_;
};

} // namespace zevo::platform
