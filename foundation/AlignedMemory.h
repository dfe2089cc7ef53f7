#pragma once

// Aligned blocks from the general-purpose allocator. Framework objects use the platform's own aligned
// allocation instead; this pair is part of the toolkit.

#include <cstddef>

namespace zevo
{

// size bytes at the first multiple of alignment (a power of two) above the block's start + 4; the
// distance from the block's start is kept as a 32-bit word just below. Null when allocation fails.
void* alignedAlloc(size_t size, size_t alignment);
// Frees a block from alignedAlloc; null is ignored.
void alignedFree(void* pointer);

} // namespace zevo
