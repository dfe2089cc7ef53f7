#include "tests/support/AllocationHook.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

thread_local bool counting = false;
thread_local int64_t allocations = 0;
thread_local int64_t frees = 0;

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        ++allocations;
    void* block = nullptr;
    if (alignment > alignof(std::max_align_t))
    {
        if (posix_memalign(&block, alignment, size ? size : 1) != 0)
            block = nullptr;
    }
    else
    {
        block = std::malloc(size ? size : 1);
    }
    return block;
}

void release(void* block)
{
    if (!block)
        return;
    if (counting)
        ++frees;
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = allocate(size, static_cast<std::size_t>(alignment)))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept
{
    release(block);
}
void operator delete[](void* block) noexcept
{
    release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(block);
}

namespace zevo::test
{

AllocationCounter::AllocationCounter()
{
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
