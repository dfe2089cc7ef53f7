#pragma once

#include "foundation/ThreadSafety.h"

#include <mutex>

namespace zevo
{

// The lock every locking class of the framework uses. Recursive: the owning thread may enter again,
// and must leave once for every enter. Copies get a lock of their own; nothing is shared. Fields it
// guards say so with ZEVO_GUARDED_BY, which the clang build checks.
class ZEVO_CAPABILITY("mutex") CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) {}
    CriticalSection& operator=(const CriticalSection&) { return *this; }
    ~CriticalSection() = default;

    void enter() ZEVO_ACQUIRE() { mutex_.lock(); }
    // Takes the lock only when it is free or already held by the caller; never waits.
    bool tryEnter() ZEVO_TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    void leave() ZEVO_RELEASE() { mutex_.unlock(); }

    // Holds a critical section for the lifetime of a scope.
    class ZEVO_SCOPED_CAPABILITY Guard
    {
    public:
        explicit Guard(CriticalSection& section) ZEVO_ACQUIRE(section) : section_(section)
        {
            section.enter();
        }
        ~Guard() ZEVO_RELEASE() { section_.leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CriticalSection& section_;
    };

private:
    std::recursive_mutex mutex_;
};

} // namespace zevo
