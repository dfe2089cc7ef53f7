#pragma once

#include <cstdint>

namespace zevo::test
{

// Counts the allocations and frees of the calling thread through the global operator new and delete
// while it lives. The program's operators are replaced for that (AllocationHook.cpp).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int64_t getAllocations() const;
    int64_t getFrees() const;
};

} // namespace zevo::test
