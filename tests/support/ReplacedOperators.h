#pragma once

#include <cstddef>

// Every form of the program's global operator new and delete, replaced (ReplacedOperators.cpp) by the
// two functions below, which the program's one hook defines: the allocation counter
// (AllocationHook.cpp) or the guarded heap of the document tests.

namespace zevo::test
{

// A block of size bytes (alignment 0: the default one), or null when there is no memory.
void* hookAllocate(std::size_t size, std::size_t alignment);
// Frees a block from hookAllocate; null does nothing.
void hookRelease(void* block);

// A block of the C library's heap as the hooks hand it out (alignment as for hookAllocate; a request for
// no bytes gets one), or null; std::free releases it.
void* systemAllocate(std::size_t size, std::size_t alignment);

} // namespace zevo::test
