#pragma once

#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zevo
{

// For its life, the calling thread flushes denormal results to zero and reads denormal operands as
// zero (flush-to-zero and denormals-are-zero): a denormal costs the signal blocks many times what a
// normal number does. At its end the thread's two modes are what they were before, whatever they
// were; guards nest, and one inside another changes nothing.
//
// Every real-time entry point of the framework holds one for its whole duration: the effects' pin
// operations, the engine's render and the limiter effect's processing hold their own; the host
// binding's renders hold one around everything they call, and an engine's render override around its
// own work. A call made inside a guard may take that guard by reference in place of its own (reading
// the control register again costs a short block a measurable part of its time). Where the processor
// has no such modes (no SSE) it does nothing.
class FlushDenormals
{
public:
    FlushDenormals()
    {
#if defined(__SSE__)
        const uint32_t mode = _mm_getcsr();
        if ((mode & modes) != modes)
        {
            saved_ = mode & modes;
            changed_ = true;
            _mm_setcsr(mode | modes);
        }
#endif
    }

    ~FlushDenormals()
    {
#if defined(__SSE__)
        // Only the two modes go back: flags raised meanwhile stay.
        if (changed_)
            _mm_setcsr((_mm_getcsr() & ~modes) | saved_);
#endif
    }

    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

    // Whether the calling thread flushes and reads denormals as zero now.
    static bool isActive()
    {
#if defined(__SSE__)
        return (_mm_getcsr() & modes) == modes;
#else
        return false;
#endif
    }

private:
    static constexpr uint32_t modes = 0x8040; // flush to zero (bit 15), denormals are zero (bit 6)

    uint32_t saved_ = 0;
    bool changed_ = false;
};

} // namespace zevo
