#pragma once

#include "foundation/Logger.h"

#include <atomic>

namespace zevo
{

// Deletes what the owning pointer holds, for objects that other threads may be testing for null: the
// pointer becomes null in one atomic step, so another thread sees the object or null, never one being
// deleted. Should another thread have stored a different object meanwhile, nothing is deleted and that
// is logged. True when an object was deleted.
//
// Other threads may only test such a pointer; dereferencing it stays the owner's thread's right.
template <class T>
bool safeDelete(std::atomic<T*>& owner)
{
    T* seen = owner.load();
    if (!seen)
        return false;
    if (!owner.compare_exchange_strong(seen, nullptr))
    {
        if (Logger* logger = getLogger())
            logger->log(3, "failed to delete object %p", static_cast<const void*>(seen));
        return false;
    }
    delete seen;
    return true;
}

} // namespace zevo
