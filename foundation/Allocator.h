#pragma once

#include <cstddef>
#include <new>

namespace zevo
{

// Gives every class derived from it 16-byte aligned storage. The allocation functions are noexcept,
// so a failed `new` of such a class yields null instead of throwing; callers that promise
// "null when the allocation fails" rely on that.
class Allocator
{
public:
    static constexpr std::size_t alignment = 16;

    static void* operator new(std::size_t size) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new[](std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) noexcept;
    static void* operator new[](std::size_t size, std::align_val_t align) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }

    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;
    static void operator delete(void* block, std::align_val_t) noexcept;
    static void operator delete[](void* block, std::align_val_t) noexcept;
    static void operator delete(void*, void*) noexcept {}
};

} // namespace zevo
