#pragma once

#include <cstddef>

namespace zevo::platform
{

// An alternate stack for the signal handlers of the thread that makes it, so a crash handler still has
// room when the thread's own stack is used up. Made only when the thread has none of its own; given
// back at destruction when it is still the thread's and not in use. When it cannot be given back (the
// object ends on another thread, or a handler runs on it), its memory stays mapped rather than being
// freed under the thread.
class SignalStack
{
public:
    static constexpr std::size_t size = 64 * 1024;

    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    bool isInstalled() const { return installed_; }

private:
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    void* stack_ = nullptr;
    bool installed_ = false;
};

} // namespace zevo::platform
