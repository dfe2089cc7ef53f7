#pragma once

#include <utility>

namespace zevo::platform
{

// Holds a process-wide object that is built but never destroyed, for the few that static destruction
// must not take away: code that runs while the other statics of the process, or of a plug-in file that
// unloads, are being destroyed may still reach it. It lives in static storage rather than on the heap,
// so nothing is left allocated once its own work has stopped.
template <typename T>
class NeverDestroyed
{
public:
    template <typename... Arguments>
    constexpr explicit NeverDestroyed(Arguments&&... arguments)
        : value_(std::forward<Arguments>(arguments)...)
    {
    }
    ~NeverDestroyed() {}

    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() { return value_; }
    const T& get() const { return value_; }

private:
    // A union member: its destructor runs only when called by name, which no one does.
    union
    {
        T value_;
    };
};

} // namespace zevo::platform
