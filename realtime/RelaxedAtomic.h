#pragma once

#include <atomic>

namespace zevo
{

// A value that one thread writes while another reads it, with no ordering beyond the value itself:
// parameter fields that the audio thread picks up at its next frame.
template <class T>
class RelaxedAtomic
{
public:
    RelaxedAtomic(T value = T{}) : value_(value) {}
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio path must not take a lock");
    std::atomic<T> value_;
};

} // namespace zevo
