#pragma once

namespace zevo::test
{

// While a GuardedHeap lives, every allocation of the calling thread through operator new ends where a
// page of memory ends, and the page after it cannot be read: a read past the end of a block faults at
// once. Blocks start 16-aligned; the bytes between a block's end and its page's end hold 'x', so a read
// that steps over a terminating zero runs on into the unreadable page. Blocks may be freed later, on
// any thread. The program's operator new and delete are replaced for that
// (tests/support/ReplacedOperators.h).
class GuardedHeap
{
public:
    GuardedHeap();
    ~GuardedHeap();
    GuardedHeap(const GuardedHeap&) = delete;
    GuardedHeap& operator=(const GuardedHeap&) = delete;
};

} // namespace zevo::test
