/*
 * Tallies heap calls in per-thread counters that hookAllocate and hookRelease raise only while an
 * AllocationCounter lives on the same thread.
 */
#include "tests/support/AllocationHook.h"
#include "tests/support/ReplacedOperators.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

thread_local bool counting = false;
thread_local int64_t allocations = 0;
thread_local int64_t frees = 0;

} // namespace

namespace zevo::test
{

void* hookAllocate(std::size_t size, std::size_t alignment)
{
    if (counting)
        ++allocations;
    return systemAllocate(size, alignment);
}

void hookRelease(void* block)
{
    // A null release frees nothing, so it stays out of the tally.
    if (!block)
        return;
    if (counting)
        ++frees;
    std::free(block);
}

AllocationCounter::AllocationCounter()
{
    // The tallies belong to the thread, so a second counter on it restarts the first one's.
    allocations = 0;
    frees = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

int64_t AllocationCounter::getAllocations() const
{
    return allocations;
}

int64_t AllocationCounter::getFrees() const
{
    return frees;
}

} // namespace zevo::test
