/*
 * Gives a guarding thread blocks from mappings of their own and remembers each one, so that its
 * release can unmap it. hookAllocate goes by the thread's flag, but hookRelease asks the shared
 * registry instead, because the flag may be off, or another thread's, by the time a block is
 * freed.
 */
#include "tests/documents/guarded/GuardedHeap.h"
#include "tests/support/ReplacedOperators.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

thread_local bool guarding = false;

struct Block
{
    void* user = nullptr;
    void* mapping = nullptr;
    size_t length = 0;
};

// The guarded blocks by address, in open addressing; nothing here may allocate.
class Registry
{
public:
    void add(const Block& block)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = slotOf(block.user);; i = (i + 1) % slots_.size())
            if (slots_[i].user == nullptr || slots_[i].user == tombstone())
            {
                slots_[i] = block;
                ++count_;
                return;
            }
    }

    bool take(void* user, Block& block)
    {
        // Spares ordinary releases the mutex while no guarded block is live.
        if (count_.load() == 0)
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = slotOf(user);; i = (i + 1) % slots_.size())
        {
            if (slots_[i].user == nullptr)
                return false;
            if (slots_[i].user == user)
            {
                block = slots_[i];
                // A null here would end the probe too early for blocks that a collision moved past
                // this slot.
                slots_[i].user = tombstone();
                --count_;
                return true;
            }
        }
    }

private:
    static void* tombstone() { return reinterpret_cast<void*>(uintptr_t(1)); }
    size_t slotOf(void* user) const { return (reinterpret_cast<uintptr_t>(user) >> 4) % slots_.size(); }

    std::mutex mutex_;
    std::atomic<size_t> count_{0};
    std::array<Block, 1 << 16> slots_{};
};

Registry& registry()
{
    // malloc keeps the registry out of the replaced operator new, and nothing destroys it, so
    // releases at program exit still find it.
    static Registry* instance = new (std::malloc(sizeof(Registry))) Registry();
    return *instance;
}

void* guardedBlock(std::size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, a size of 20 is rounded to 32: the block starts at offset 4064 and its
    // last 12 bytes are filled with 'x'.
    const size_t rounded = (size + 15) / 16 * 16;
    const size_t readable = (rounded + page - 1) / page * page;
    void* mapping = mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    char* end = static_cast<char*>(mapping) + readable;
    mprotect(end, page, PROT_NONE);
    char* user = end - rounded;
    std::memset(user + size, 'x', rounded - size);
    registry().add({user, mapping, readable + page});
    return user;
}

} // namespace

namespace zevo::test
{

void* hookAllocate(std::size_t size, std::size_t alignment)
{
    // The guarded layout promises 16-byte alignment and no more, so stricter requests go to the
    // system.
    if (guarding && alignment <= 16)
        return guardedBlock(size);
    return systemAllocate(size, alignment);
}

void hookRelease(void* user)
{
    if (user == nullptr)
        return;
    Block block;
    if (registry().take(user, block))
        munmap(block.mapping, block.length);
    else
        std::free(user);
}

GuardedHeap::GuardedHeap()
{
    guarding = true;
}

GuardedHeap::~GuardedHeap()
{
    guarding = false;
}

} // namespace zevo::test
