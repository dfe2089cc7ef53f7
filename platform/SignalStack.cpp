/*
 * Gives the calling thread an alternate signal stack for the lifetime of the object. The
 * constructor sets mapping_, stack_ and installed_ only after the system has accepted the stack,
 * so a failure leaves an object whose destructor does nothing. The destructor switches the stack
 * off before unmapping it.
 */
#include "platform/SignalStack.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace zevo::platform
{

SignalStack::SignalStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // One page beyond the usable size: with 4096-byte pages, 65536 + 4096 = 69632 bytes.
    mappingSize_ = size + page;
    void* mapping =
        mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    // A guard page below, so a handler that overruns the stack faults instead of writing over memory.
    mprotect(mapping, page, PROT_NONE);
    stack_t ours{};
    ours.ss_sp = static_cast<char*>(mapping) + page;
    ours.ss_size = size;
    if (sigaltstack(&ours, nullptr) != 0)
    {
        munmap(mapping, mappingSize_);
        return;
    }
    mapping_ = mapping;
    stack_ = ours.ss_sp;
    installed_ = true;
}

SignalStack::~SignalStack()
{
    if (!installed_)
        return;
    stack_t current{};
    // sigaltstack reports on the calling thread, so another address here means another thread or a
    // stack replaced since.
    if (sigaltstack(nullptr, &current) != 0 || current.ss_sp != stack_ ||
        (current.ss_flags & (SS_ONSTACK | SS_DISABLE)))
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0)
        munmap(mapping_, mappingSize_);
}

} // namespace zevo::platform
