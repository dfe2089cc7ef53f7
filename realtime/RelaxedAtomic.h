#pragma once

#include <atomic>

namespace zevo
{

// A value that one thread writes while another reads it, with no ordering beyond the value itself: the
// settings, parameter values and readings that the audio side and the other threads share. Every
// operation is relaxed and lock-free, so the audio path may use it.
template <class T>
class RelaxedAtomic
{
public:
    RelaxedAtomic(T value = T{}) : value_(value) {}
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }
    T exchange(T value) { return value_.exchange(value, std::memory_order_relaxed); }
    // On failure expected becomes the value found; may fail spuriously, so call it in a loop.
    bool compareExchangeWeak(T& expected, T desired)
    {
        return value_.compare_exchange_weak(expected, desired, std::memory_order_relaxed);
    }

private:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio path must not take a lock");
    std::atomic<T> value_;
};

} // namespace zevo
