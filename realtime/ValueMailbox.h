#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace zevo
{

// Hands a float from any thread to the audio side, which takes it once at the start of a block. A newer
// value replaces one not yet taken; a reset request stays until it is taken, so a value posted after
// it is applied after it. Lock-free: one 64-bit word.
class ValueMailbox
{
public:
    struct Taken
    {
        bool posted = false;
        bool reset = false;
        float value = 0.0f;
    };

    void post(float value, bool reset = false)
    {
        uint64_t old = word_.load(std::memory_order_relaxed);
        uint64_t next;
        do
            next = (old & resetBit) | postedBit | (reset ? resetBit : 0) | std::bit_cast<uint32_t>(value);
        while (!word_.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));
    }

    // Nothing waits to be taken (a post may come at any moment after).
    bool isEmpty() const { return word_.load(std::memory_order_relaxed) == 0; }

    Taken take()
    {
        // Most blocks find nothing: a plain load then spares them the exchange's locked instruction.
        if (word_.load(std::memory_order_relaxed) == 0)
            return {};
        const uint64_t taken = word_.exchange(0, std::memory_order_acquire);
        return {(taken & postedBit) != 0, (taken & resetBit) != 0,
                std::bit_cast<float>(static_cast<uint32_t>(taken))};
    }

private:
    static constexpr uint64_t postedBit = uint64_t(1) << 32;
    static constexpr uint64_t resetBit = uint64_t(1) << 33;

    std::atomic<uint64_t> word_{0};
};

} // namespace zevo
