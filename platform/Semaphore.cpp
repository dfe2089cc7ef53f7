#include "platform/Semaphore.h"

#include <algorithm>
#include <chrono>

namespace zevo::platform
{

BoundedSemaphore::BoundedSemaphore(int32_t initial, int32_t maximum)
    : count_(std::clamp(initial, 0, std::max(maximum, 1))), maximum_(std::max(maximum, 1))
{
}

bool BoundedSemaphore::release()
{
    // Notified under the lock: a waiter that returns may destroy the semaphore at once.
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ >= maximum_)
        return false;
    ++count_;
    available_.notify_one();
    return true;
}

bool BoundedSemaphore::wait(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!available_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return count_ > 0; }))
        return false;
    --count_;
    return true;
}

} // namespace zevo::platform
