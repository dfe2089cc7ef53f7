/*
 * Over-allocates with malloc and stores the distance to the block's true start below the result,
 * where alignedFree finds it.
 */
#include "foundation/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zevo
{

void* alignedAlloc(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || size > SIZE_MAX - alignment - 4 ||
        alignment > UINT32_MAX - 4)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + alignment + 4));
    if (block == nullptr)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(block);
    // With start 1000 and alignment 16, 1004 / 16 + 1 is 63, so the result is 1008 and the
    // distance 8. The distance lies between 5 and alignment + 4, which leaves room for the word.
    const uintptr_t aligned = ((start + 4) / alignment + 1) * alignment;
    const auto distance = static_cast<uint32_t>(aligned - start);
    unsigned char* result = block + distance;
    std::memcpy(result - 4, &distance, 4);
    return result;
}

void alignedFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    auto* result = static_cast<unsigned char*>(pointer);
    uint32_t distance = 0;
    std::memcpy(&distance, result - 4, 4);
    std::free(result - distance);
}

} // namespace zevo
