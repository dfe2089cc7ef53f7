/*
 * Wraps KissFFT's real transforms behind status codes. createRealFFT prepares a forward and an
 * inverse configuration for one size, the two transform calls use them and then apply the stored
 * scale, and freeRealFFT releases both. Spectra are plain float arrays viewed as KissFFT's complex
 * values.
 */
#include "platform/VectorLibrary.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace zevo::platform
{

// The casts in both transforms rely on this: any padding would shift the values after the first.
static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float), "a complex value is its two parts");

class RealFFT
{
public:
    int32_t size = 0;
    float scale = 1.0f;
    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;
};

namespace
{

constexpr std::size_t memoryAlignment = 64;

void scale(float* data, int32_t count, float factor)
{
    for (int32_t i = 0; i < count; ++i)
        data[i] *= factor;
}

} // namespace

const char* vectorStatusText(VectorStatus status)
{
    switch (status)
    {
    case vectorOk:
        return "no error";
    case vectorBadOrder:
        return "no transform of that size";
    case vectorNoMemory:
        return "not enough memory";
    case vectorNullPointer:
        return "null pointer";
    case vectorBadLength:
        return "negative length";
    default:
        return status < 0 ? "unknown error" : "unknown warning";
    }
}

float* allocateFloats(int32_t count)
{
    if (count < 1)
        return nullptr;
    // Rounded up because aligned_alloc expects a size that is a multiple of the alignment: 17
    // floats take 68 bytes, and (68 + 63) / 64 * 64 gives 128.
    const std::size_t bytes = (static_cast<std::size_t>(count) * sizeof(float) + memoryAlignment - 1) /
                              memoryAlignment * memoryAlignment;
    return static_cast<float*>(std::aligned_alloc(memoryAlignment, bytes));
}

void freeFloats(float* memory)
{
    std::free(memory);
}

VectorStatus multiplyByConstant(float value, float* data, int32_t count)
{
    if (!data)
        return vectorNullPointer;
    // A count of 0 passes and changes nothing, though data must still not be null.
    if (count < 0)
        return vectorBadLength;
    scale(data, count, value);
    return vectorOk;
}

VectorStatus createRealFFT(RealFFT*& spec, int32_t order, FFTScaling scaling)
{
    spec = nullptr;
    if (order < 1 || order > maxFFTOrder)
        return vectorBadOrder;
    auto* made = new (std::nothrow) RealFFT;
    if (!made)
        return vectorNoMemory;
    // Order 10 gives 1024 samples and, with bySqrtN, a scale of 1 / 32. The lowest order, 1, keeps
    // the size even, as KissFFT's real transforms require.
    made->size = int32_t(1) << order;
    made->scale =
        scaling == FFTScaling::bySqrtN ? static_cast<float>(1.0 / std::sqrt(double(made->size))) : 1.0f;
    made->forward = kiss_fftr_alloc(made->size, 0, nullptr, nullptr);
    made->inverse = kiss_fftr_alloc(made->size, 1, nullptr, nullptr);
    if (!made->forward || !made->inverse)
    {
        // Either configuration may be null here; freeing null is harmless, so one path covers both
        // cases.
        freeRealFFT(made);
        return vectorNoMemory;
    }
    spec = made;
    return vectorOk;
}

VectorStatus freeRealFFT(RealFFT* spec)
{
    if (!spec)
        return vectorOk;
    kiss_fftr_free(spec->forward);
    kiss_fftr_free(spec->inverse);
    delete spec;
    return vectorOk;
}

int32_t sizeOf(const RealFFT& spec)
{
    return spec.size;
}

VectorStatus forwardRealFFT(const float* source, float* destination, RealFFT* spec)
{
    if (!source || !destination || !spec)
        return vectorNullPointer;
    kiss_fftr(spec->forward, source, reinterpret_cast<kiss_fft_cpx*>(destination));
    // The spectrum has two floats more than the signal, so size + 2 values are scaled here but
    // size values in the inverse. A scale of 1 skips the pass.
    if (spec->scale != 1.0f)
        scale(destination, spec->size + 2, spec->scale);
    return vectorOk;
}

VectorStatus inverseRealFFT(const float* source, float* destination, RealFFT* spec)
{
    if (!source || !destination || !spec)
        return vectorNullPointer;
    kiss_fftri(spec->inverse, reinterpret_cast<const kiss_fft_cpx*>(source), destination);
    if (spec->scale != 1.0f)
        scale(destination, spec->size, spec->scale);
    return vectorOk;
}

} // namespace zevo::platform
