#pragma once

#include <cstdint>

namespace zevo::test
{

// Counts the mutex locks (waiting or trying) the calling thread takes while it lives. The program's
// pthread_mutex_lock and pthread_mutex_trylock are replaced for that (LockHook.cpp), so only the test
// programs that count link it, and never one built with ThreadSanitizer, which replaces them itself.
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();
    LockCounter(const LockCounter&) = delete;
    LockCounter& operator=(const LockCounter&) = delete;

    int64_t getLocks() const;
};

} // namespace zevo::test
