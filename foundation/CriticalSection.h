#pragma once

#include <mutex>

namespace zevo
{

// The lock every locking class of the framework uses. Recursive: the owning thread may enter again,
// and must leave once for every enter. Copies get a lock of their own; nothing is shared.
class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) {}
    CriticalSection& operator=(const CriticalSection&) { return *this; }
    ~CriticalSection() = default;

    void enter() { mutex_.lock(); }
    // Takes the lock only when it is free or already held by the caller; never waits.
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }

    // Holds a critical section for the lifetime of a scope.
    class Guard
    {
    public:
        explicit Guard(CriticalSection& section) : section_(section) { section.enter(); }
        ~Guard() { section_.leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CriticalSection& section_;
    };

private:
    std::recursive_mutex mutex_;
};

} // namespace zevo
