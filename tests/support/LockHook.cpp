/*
 * Puts its own pthread_mutex_lock and pthread_mutex_trylock ahead of the system's, raises a
 * per-thread tally while a LockCounter lives, and hands each call on to the real function.
 */
#include "tests/support/LockHook.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{

using LockFunction = int (*)(pthread_mutex_t*);

thread_local bool counting = false;
thread_local int64_t locks = 0;

LockFunction next(const char* name)
{
    // RTLD_NEXT searches past this object; a plain lookup could find the replacement itself and
    // recurse without end.
    return reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, name));
}

// Found before main; a lock taken before that looks the function up itself.
const LockFunction realLock = next("pthread_mutex_lock");
const LockFunction realTryLock = next("pthread_mutex_trylock");

} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (counting)
        ++locks;
    const LockFunction lock = realLock ? realLock : next("pthread_mutex_lock");
    return lock(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    // Counted before the attempt, so a try that finds the mutex busy counts too.
    if (counting)
        ++locks;
    const LockFunction tryLock = realTryLock ? realTryLock : next("pthread_mutex_trylock");
    return tryLock(mutex);
}

namespace zevo::test
{

LockCounter::LockCounter()
{
    locks = 0;
    counting = true;
}

LockCounter::~LockCounter()
{
    counting = false;
}

int64_t LockCounter::getLocks() const
{
    return locks;
}

} // namespace zevo::test
