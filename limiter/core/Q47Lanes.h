#pragma once

#include <cstdint>

namespace zevo
{

// The left and right channel side by side, so one instruction computes both; the two further
// lanes carry nothing of use. Every lane is plain IEEE single precision: a lane gives exactly
// what the scalar expression gives.
using Q47Lanes = float __attribute__((vector_size(16)));
using Q47Mask = int32_t __attribute__((vector_size(16)));

inline Q47Lanes q47Lanes(float left, float right)
{
    return Q47Lanes{left, right, 0.0f, 0.0f};
}

inline Q47Lanes q47Lanes(float both)
{
    return Q47Lanes{both, both, both, both};
}

// A left/right pair of floats that fits one lock-free atomic word. Aligned as the word, so that every
// compiler loads and stores it in one instruction rather than through the atomic library.
struct alignas(8) Q47Pair
{
    float left = 0.0f;
    float right = 0.0f;
};

} // namespace zevo
