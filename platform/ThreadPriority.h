#pragma once

#include <cstdint>

namespace zevo::platform
{

// The system's thread priorities, from idle to time critical.
enum ThreadPriority : int32_t
{
    priorityIdle = -15,
    priorityLowest = -2,
    priorityBelowNormal = -1,
    priorityNormal = 0,
    priorityAboveNormal = 1,
    priorityHighest = 2,
    priorityTimeCritical = 15,
};

// The kernel's id of the calling thread.
int64_t currentThreadId();

// Applies a priority to a thread as a nice value. Raising a thread above normal needs privileges a
// plug-in does not have; false when the system refuses.
bool setThreadPriority(int64_t threadId, int32_t priority);

// The nice value that stands for a priority.
int32_t niceValueFor(int32_t priority);

} // namespace zevo::platform
