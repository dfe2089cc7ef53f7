/*
 * Maps a priority to a nice value and applies it to one thread by its kernel id.
 */
#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zevo::platform
{

int64_t currentThreadId()
{
    return int64_t(syscall(SYS_gettid));
}

int32_t niceValueFor(int32_t priority)
{
    switch (priority)
    {
    case priorityIdle:
        return 19;
    case priorityLowest:
        return 10;
    case priorityBelowNormal:
        return 5;
    case priorityAboveNormal:
        return -5;
    case priorityHighest:
        return -10;
    case priorityTimeCritical:
        return -20;
    default:
        return 0;
    }
}

bool setThreadPriority(int64_t threadId, int32_t priority)
{
    if (threadId <= 0)
        return false;
    // Linux applies PRIO_PROCESS to the single thread whose id is given; 0 would mean the caller,
    // hence the check above.
    return setpriority(PRIO_PROCESS, id_t(threadId), niceValueFor(priority)) == 0;
}

} // namespace zevo::platform
