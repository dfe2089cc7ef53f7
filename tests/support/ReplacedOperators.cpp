/*
 * Routes the program's global new and delete through hookAllocate and hookRelease, so that one
 * hook sees these allocations. The throwing forms turn a null from the hook into std::bad_alloc,
 * while the nothrow forms hand the null on. Plain forms pass alignment 0 and the aligned ones
 * their real value. systemAllocate stands apart: it takes memory straight from the C library, so a
 * hook can call it without re-entering operator new.
 */
#include "tests/support/ReplacedOperators.h"

#include <cstdlib>
#include <new>

void* zevo::test::systemAllocate(std::size_t size, std::size_t alignment)
{
    void* block = nullptr;
    if (alignment > alignof(std::max_align_t))
    {
        // An alignment above that of max_align_t is a larger power of two, which posix_memalign
        // accepts. A size of 0 becomes 1, since a null for an empty request would read as out of
        // memory.
        if (posix_memalign(&block, alignment, size ? size : 1) != 0)
            block = nullptr;
    }
    else
    {
        // Alignment 0 lands here too, as does 8 or 16 where max_align_t is aligned to 16.
        block = std::malloc(size ? size : 1);
    }
    return block;
}

void* operator new(std::size_t size)
{
    if (void* block = zevo::test::hookAllocate(size, 0))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // The single-object form does the null check and throws for arrays as well.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return zevo::test::hookAllocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return zevo::test::hookAllocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = zevo::test::hookAllocate(size, static_cast<std::size_t>(alignment)))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return zevo::test::hookAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return zevo::test::hookAllocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete[](void* block) noexcept
{
    zevo::test::hookRelease(block);
}
// Size and alignment are dropped in the delete forms: the hook gets the pointer alone and must
// find anything else from it.
void operator delete(void* block, std::size_t) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    zevo::test::hookRelease(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    zevo::test::hookRelease(block);
}

