#pragma once

#include <atomic>
#include <memory>

namespace zevo
{

// Hands owned objects from one thread to another, one at a time and lock-free: post() puts an object
// in and gives back the one still there, not taken yet, for the poster to free on its own thread;
// take() empties the slot. Whoever takes an object owns it. An object left in the mailbox goes with it.
template <class T>
class ObjectMailbox
{
public:
    ObjectMailbox() = default;
    ~ObjectMailbox() { delete slot_.exchange(nullptr, std::memory_order_acquire); }
    ObjectMailbox(const ObjectMailbox&) = delete;
    ObjectMailbox& operator=(const ObjectMailbox&) = delete;

    std::unique_ptr<T> post(std::unique_ptr<T> object)
    {
        return std::unique_ptr<T>(slot_.exchange(object.release(), std::memory_order_acq_rel));
    }
    std::unique_ptr<T> take()
    {
        return std::unique_ptr<T>(slot_.exchange(nullptr, std::memory_order_acq_rel));
    }
    // A hint, unless only the asking thread posts.
    bool isEmpty() const { return slot_.load(std::memory_order_relaxed) == nullptr; }

private:
    static_assert(std::atomic<T*>::is_always_lock_free, "the audio path must not take a lock");
    std::atomic<T*> slot_{nullptr};
};

} // namespace zevo
