/*
 * Provides class-level new and delete on top of posix_memalign and free. The forms of new share
 * one helper and differ only in the alignment they ask for. As they are noexcept, a failed
 * allocation makes the new expression yield null without running the constructor, so callers test
 * for null and catch nothing.
 */
#include "foundation/Allocator.h"

#include <algorithm>
#include <cstdlib>

namespace zevo
{

namespace
{

void* allocateAligned(std::size_t size, std::size_t align) noexcept
{
    // A smaller request is raised to the class's minimum; a larger one is kept.
    align = std::max(align, Allocator::alignment);
    void* block = nullptr;
    // A size of 0 asks for 1 byte, because posix_memalign may answer 0 with null, which would look
    // like a failure.
    if (posix_memalign(&block, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return block;
}

} // namespace

void* Allocator::operator new(std::size_t size) noexcept
{
    return allocateAligned(size, alignment);
}

void* Allocator::operator new[](std::size_t size) noexcept
{
    return allocateAligned(size, alignment);
}

void* Allocator::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

void* Allocator::operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

void* Allocator::operator new(std::size_t size, std::align_val_t align) noexcept
{
    return allocateAligned(size, static_cast<std::size_t>(align));
}

void* Allocator::operator new[](std::size_t size, std::align_val_t align) noexcept
{
    return allocateAligned(size, static_cast<std::size_t>(align));
}

// posix_memalign blocks of every alignment are released by free().
void Allocator::operator delete(void* block) noexcept
{
    std::free(block);
}

void Allocator::operator delete[](void* block) noexcept
{
    std::free(block);
}

void Allocator::operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void Allocator::operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}

} // namespace zevo
