/*
 * Shapes samples with atan(k x) * norm, where one smoothed amount sets both k and norm. Setters
 * leave the amount in a mailbox and the bypass bit in an atomic; beginBlock() collects both at the
 * start of a block and moves the ramp on, so it must not run twice for one block. useCurve() then
 * renews the cached curve if the amount has changed, and the samples go to the kernel named by
 * kernelInUse, which all saturators share. An amount of exactly 0 skips curve and kernel.
 */
#include "plugin/audio/Saturator.h"

#include "plugin/audio/FiniteSetting.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zevo
{

namespace
{

constexpr float sixthPi = 0.5235988f;
constexpr float halfPi = 1.5707964f;
// Rounded to float once, here, so that the scalar code and the vector lanes work with the very
// same values.
const float tanSixthPi = static_cast<float>(std::tan(0.5235987755982988));
const float tanTwelfthPi = static_cast<float>(std::tan(0.2617993877991494));
const double tenToThePoint3 = std::pow(10.0, 0.30000000000000004);

// Close to the arctangent for small arguments only, so atanApprox() reduces larger ones first.
// Near 0 the quotient is close to 1 and the result close to t.
float rational(float t)
{
    const double x = t;
    const double square = x * x;
    return static_cast<float>(x * (square * 0.4378497304 + 1.6867629106) / (square + 1.6867633134));
}

} // namespace

// Brings larger arguments into the range of rational() by two identities: atan(u) = pi/2 -
// atan(1/u) above 1, then atan(u) = pi/6 + atan((u - c) / (c u + 1)), with c = tan(pi/6), above
// tan(pi/12). For t = 2, u becomes 0.5 and then about -0.060; adding pi/6 to its arctangent gives
// about 0.4636, and pi/2 minus that is about 1.1071.
float atanApprox(float t)
{
    if (std::fabs(t) <= sixthPi)
        return rational(t);
    float u = std::fabs(t);
    const bool complement = u > 1.0f;
    if (complement)
        u = 1.0f / u;
    const bool region = u > tanTwelfthPi;
    if (region)
        u = (u - tanSixthPi) / (tanSixthPi * u + 1.0f);
    float y = rational(u);
    // Undone in reverse order: the shift was applied last, so it is taken back first.
    if (region)
        y += sixthPi;
    if (complement)
        y = halfPi - y;
    return t < 0.0f ? -y : y;
}

namespace
{

// The kernels: out[i] = atanApprox(in[i] * k) * norm, the same to the bit whatever the width.

// One channel's samples and curve for a kernel that takes two.
struct SaturatorStream
{
    const float* in;
    float* out;
    float k;
    float norm;
};

// Reads each sample before writing its place, so in and out may be the same array, as they are for
// processInPlace(). The wider kernels keep this by loading a whole group before storing it.
void saturatePortable(const float* in, float* out, int32_t n, float k, float norm)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = atanApprox(in[i] * k) * norm;
}

#if defined(__SSE2__)

// SSE2 has no blend instruction, so the lanes are picked by bit operations. That needs masks of
// all ones or all zeros, as the comparisons give.
__m128 select(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}

// The same operations in the same order as the scalar version: regrouping them could change the
// last bits.
__m128d rational(__m128d x)
{
    const __m128d square = _mm_mul_pd(x, x);
    const __m128d numerator =
        _mm_mul_pd(x, _mm_add_pd(_mm_mul_pd(square, _mm_set1_pd(0.4378497304)), _mm_set1_pd(1.6867629106)));
    return _mm_div_pd(numerator, _mm_add_pd(square, _mm_set1_pd(1.6867633134)));
}

// Four samples at a time, with the operations of atanApprox lane by lane, so the results are the
// same to the bit. Every reduction is computed and the branches become selects: noise crosses the
// branch points at random, and a mispredicted branch costs more than the arithmetic.
void saturateSse2(const float* in, float* out, int32_t n, float k, float norm)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 tanSixth = _mm_set1_ps(tanSixthPi);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 t = _mm_mul_ps(_mm_loadu_ps(in + i), _mm_set1_ps(k));
        const __m128 u = _mm_andnot_ps(signBit, t);
        const __m128 direct = _mm_cmple_ps(u, _mm_set1_ps(sixthPi));
        const __m128 complement = _mm_cmpgt_ps(u, one);
        // At u = 0 the quotient is infinite, and the minimum drops it in favour of u.
        const __m128 v = _mm_min_ps(_mm_div_ps(one, u), u); // 1 / u above 1
        const __m128 region = _mm_cmpgt_ps(v, _mm_set1_ps(tanTwelfthPi));
        const __m128 shiftedArgument =
            _mm_div_ps(_mm_sub_ps(v, tanSixth), _mm_add_ps(_mm_mul_ps(tanSixth, v), one));
        // The rational part is odd to the last bit, so the direct branch may take |t| too.
        const __m128 argument = select(direct, u, select(region, shiftedArgument, v));
        // The conversion to double widens just the lower two lanes, so the upper two are moved
        // down for a second call and the halves joined again.
        const __m128 y =
            _mm_movelh_ps(_mm_cvtpd_ps(rational(_mm_cvtps_pd(argument))),
                          _mm_cvtpd_ps(rational(_mm_cvtps_pd(_mm_movehl_ps(argument, argument)))));
        const __m128 shifted = select(region, _mm_add_ps(y, _mm_set1_ps(sixthPi)), y);
        const __m128 reduced = select(complement, _mm_sub_ps(_mm_set1_ps(halfPi), shifted), shifted);
        const __m128 magnitude = select(direct, y, reduced);
        // The work was done on |t|; the sign of t comes back here, for -0 as well.
        const __m128 result = _mm_or_ps(_mm_andnot_ps(signBit, magnitude), _mm_and_ps(signBit, t));
        _mm_storeu_ps(out + i, _mm_mul_ps(result, _mm_set1_ps(norm)));
    }
    if (i < n)
        saturatePortable(in + i, out + i, n - i, k, norm);
}

#endif

#if defined(__x86_64__) || defined(__i386__)
#define ZEVO_SATURATOR_AVX2 1

// One instruction where the four-lane kernel takes three: the masks are all ones or all zeros, so
// the lanes are the same.
__attribute__((target("avx2"), always_inline)) inline __m256 select8(__m256 mask, __m256 whenSet, __m256 otherwise)
{
    return _mm256_blendv_ps(otherwise, whenSet, mask);
}

// The target attribute lets this build without AVX2 enabled for the whole file, so it may run only
// where available() has confirmed the processor. It names avx2 alone: a fused multiply-add rounds
// once instead of twice and would break the bit equality with the other kernels.
__attribute__((target("avx2"))) __m256d rational4(__m256d x)
{
    const __m256d square = _mm256_mul_pd(x, x);
    const __m256d numerator = _mm256_mul_pd(
        x, _mm256_add_pd(_mm256_mul_pd(square, _mm256_set1_pd(0.4378497304)), _mm256_set1_pd(1.6867629106)));
    return _mm256_div_pd(numerator, _mm256_add_pd(square, _mm256_set1_pd(1.6867633134)));
}

// The four-lane kernel's operations on eight lanes (the comparisons are its ordered ones), for the
// processors that have them: the divisions, which bound the kernel, take half the instructions.
__attribute__((target("avx2"), always_inline)) inline void saturate8(const float* in, float* out, __m256 k, __m256 norm)
{
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 tanSixth = _mm256_set1_ps(tanSixthPi);
    const __m256 t = _mm256_mul_ps(_mm256_loadu_ps(in), k);
    const __m256 u = _mm256_andnot_ps(signBit, t);
    const __m256 direct = _mm256_cmp_ps(u, _mm256_set1_ps(sixthPi), _CMP_LE_OS);
    const __m256 complement = _mm256_cmp_ps(u, one, _CMP_GT_OS);
    const __m256 v = _mm256_min_ps(_mm256_div_ps(one, u), u);
    const __m256 region = _mm256_cmp_ps(v, _mm256_set1_ps(tanTwelfthPi), _CMP_GT_OS);
    const __m256 shiftedArgument =
        _mm256_div_ps(_mm256_sub_ps(v, tanSixth), _mm256_add_ps(_mm256_mul_ps(tanSixth, v), one));
    const __m256 argument = select8(direct, u, select8(region, shiftedArgument, v));
    // Eight floats fill two registers of four doubles, so the halves go through rational4() one
    // after the other.
    const __m128 low = _mm256_cvtpd_ps(rational4(_mm256_cvtps_pd(_mm256_castps256_ps128(argument))));
    const __m128 high = _mm256_cvtpd_ps(rational4(_mm256_cvtps_pd(_mm256_extractf128_ps(argument, 1))));
    const __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    const __m256 shifted = select8(region, _mm256_add_ps(y, _mm256_set1_ps(sixthPi)), y);
    const __m256 reduced = select8(complement, _mm256_sub_ps(_mm256_set1_ps(halfPi), shifted), shifted);
    const __m256 magnitude = select8(direct, y, reduced);
    const __m256 result = _mm256_or_ps(_mm256_andnot_ps(signBit, magnitude), _mm256_and_ps(signBit, t));
    _mm256_storeu_ps(out, _mm256_mul_ps(result, norm));
}

__attribute__((target("avx2"))) void saturateAvx2(const float* in, float* out, int32_t n, float k, float norm)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        saturate8(in + i, out + i, _mm256_set1_ps(k), _mm256_set1_ps(norm));
    // Back to four lanes for the rest: no transition penalty once the upper halves are clean.
    _mm256_zeroupper();
    // With n = 15, eight samples are done above, four in saturateSse2() and the last three in
    // saturatePortable().
    if (i < n)
        saturateSse2(in + i, out + i, n - i, k, norm);
}

// Two channels in one pass: the chains of divisions of the one overlap those of the other, where a
// pass over one channel of a short block waits on its own.
__attribute__((target("avx2"))) void saturateAvx2Pair(const SaturatorStream& a, const SaturatorStream& b, int32_t n)
{
    const __m256 ka = _mm256_set1_ps(a.k), na = _mm256_set1_ps(a.norm);
    const __m256 kb = _mm256_set1_ps(b.k), nb = _mm256_set1_ps(b.norm);
    // In locals: the stores could otherwise alias the streams.
    const float* const inA = a.in;
    const float* const inB = b.in;
    float* const outA = a.out;
    float* const outB = b.out;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        saturate8(inA + i, outA + i, ka, na);
        saturate8(inB + i, outB + i, kb, nb);
    }
    _mm256_zeroupper();
    if (i < n)
    {
        saturateSse2(a.in + i, a.out + i, n - i, a.k, a.norm);
        saturateSse2(b.in + i, b.out + i, n - i, b.k, b.norm);
    }
}

#endif

bool available(Saturator::Kernel kernel)
{
    switch (kernel)
    {
    case Saturator::Kernel::portable:
        return true;
    case Saturator::Kernel::sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case Saturator::Kernel::avx2:
#if defined(ZEVO_SATURATOR_AVX2) && defined(__SSE2__)
        // Makes the processor data ready before the query, since the initialiser of kernelInUse
        // comes through here while statics are still being set up.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

Saturator::Kernel widest()
{
    // Ordered from wide to narrow, as the first available one wins.
    for (Saturator::Kernel kernel : {Saturator::Kernel::avx2, Saturator::Kernel::sse2})
        if (available(kernel))
            return kernel;
    return Saturator::Kernel::portable;
}

// One choice for the whole process, not one per saturator. Relaxed loads are enough for the
// blocks: no other data is published through the value, and each kernel gives the same samples.
std::atomic<Saturator::Kernel> kernelInUse{widest()};

void saturate(const float* in, float* out, int32_t n, float k, float norm)
{
    switch (kernelInUse.load(std::memory_order_relaxed))
    {
#if defined(ZEVO_SATURATOR_AVX2) && defined(__SSE2__)
    case Saturator::Kernel::avx2:
        saturateAvx2(in, out, n, k, norm);
        return;
#endif
#if defined(__SSE2__)
    case Saturator::Kernel::sse2:
        saturateSse2(in, out, n, k, norm);
        return;
#endif
    default:
        saturatePortable(in, out, n, k, norm);
        return;
    }
}

void saturatePair(const SaturatorStream& a, const SaturatorStream& b, int32_t n)
{
#if defined(ZEVO_SATURATOR_AVX2) && defined(__SSE2__)
    // Only the AVX2 kernel has a joint pass; with the others the channels run one after the other,
    // to the same result.
    if (kernelInUse.load(std::memory_order_relaxed) == Saturator::Kernel::avx2)
    {
        saturateAvx2Pair(a, b, n);
        return;
    }
#endif
    saturate(a.in, a.out, n, a.k, a.norm);
    saturate(b.in, b.out, n, b.k, b.norm);
}

} // namespace

bool Saturator::isKernelAvailable(Kernel kernel)
{
    return available(kernel);
}

Saturator::Kernel Saturator::useKernel(Kernel kernel)
{
    return kernelInUse.exchange(available(kernel) ? kernel : widest());
}

Saturator::Saturator(Radio* parent) : Effect(parent) {}

void Saturator::setAmount(float value)
{
    // Only posts the value: amount_ belongs to the audio side, which sets its target in
    // beginBlock().
    requested_.post(finiteSetting(value));
}

void Saturator::update()
{
    bypassed_.store(isBypassed());
}

int32_t Saturator::processInPlace(Channel& channel)
{
    return process(channel, channel);
}

float Saturator::beginBlock(int32_t frames)
{
    // Hold before the new target: in that order a target set during bypass waits for its end.
    amount_.hold(bypassed_.load());
    if (const ValueMailbox::Taken taken = requested_.take(); taken.posted)
        amount_.setTarget(taken.value);
    // Read before advance(), so the block runs on the amount at its start and the ramp's move
    // shows from the next block on.
    const float s = amount_.getCurrent();
    amount_.advance(frames);
    return s;
}

// Callers deal with s = 0 first: curve_ starts out with amount, k and norm all 0, so a 0 would
// match it and yield silence.
void Saturator::useCurve(float s)
{
    // A steady amount keeps its curve from block to block.
    if (s != curve_.amount)
    {
        // The drive doubles with each third of s: k is 1 at s = 1/3, 2 at 2/3 and 4 at 1.
        const float k = static_cast<float>(std::pow(2.0, 3.0 * s - 1.0));
        const double g = std::pow(tenToThePoint3, static_cast<double>(s));
        // Dividing by the curve's own value at an input of 1 makes that input come out as g. At s
        // = 1, g is about 1.995 and the arctangent of 4 about 1.326, so norm is about 1.505.
        curve_ = {s, k, static_cast<float>(g / atanApprox(k))};
    }
}

void Saturator::saturateBlock(float s, const float* in, float* out, int32_t frames)
{
    useCurve(s);
    saturate(in, out, frames, curve_.k, curve_.norm);
}

int32_t Saturator::process(const Channel& input, Channel& output)
{
    const int32_t n = input.getLength();
    // The ramp moves by the full input length, even where the output has room for fewer samples.
    const float s = beginBlock(n);
    const int32_t m = std::clamp(output.getSize(), 0, std::max(n, 0));
    const float* in = input.getData();
    float* out = output.getData();
    // More than a shortcut: as s nears 0 the curve tends to atan(x / 2) / atan(1 / 2), which turns
    // 0.5 into about 0.53, so the identity needs its own branch.
    if (s == 0.0f)
    {
        if (m > 0 && in != out)
            std::memmove(out, in, sizeof(float) * static_cast<std::size_t>(m));
    }
    else
        saturateBlock(s, in, out, m);
    // Comes after the reads of length and data, because output may be the input channel itself.
    // The answer is the input's length, even where m is smaller.
    output.setLength(m);
    return n;
}

const Saturator::Channel& Saturator::processOrPass(const Channel& input, Channel& output)
{
    const int32_t n = input.getLength();
    const float s = beginBlock(n);
    // The new target has been taken and the ramp moved on by now, so passing the input through
    // loses neither.
    if (s == 0.0f)
        return input;
    const int32_t m = std::clamp(output.getSize(), 0, std::max(n, 0));
    saturateBlock(s, input.getData(), output.getData(), m);
    output.setLength(m);
    return output;
}

const float* Saturator::beginAndSaturate(const float* input, float* room, int32_t frames)
{
    const float s = beginBlock(frames);
    // Can still hold after isPassing() was false: a waiting amount makes that false even when the
    // amount is itself 0.
    if (s == 0.0f)
        return input;
    saturateBlock(s, input, room, frames);
    return room;
}

void Saturator::beginAndSaturatePair(Saturator& left, Saturator& right, const float* const input[2],
                                     float* const room[2], int32_t frames, const float* result[2])
{
    Saturator* const pair[2] = {&left, &right};
    SaturatorStream streams[2] = {};
    int32_t moving = 0;
    for (int32_t c = 0; c < 2; ++c)
    {
        result[c] = input[c];
        Saturator& saturator = *pair[c];
        // Leaving out beginBlock() loses nothing here, since isPassing() rules out a waiting
        // amount, a running ramp and a change of hold.
        if (saturator.isPassing())
            continue;
        const float s = saturator.beginBlock(frames);
        if (s == 0.0f)
            continue;
        saturator.useCurve(s);
        // Packed from the front, so a lone active channel, left or right, lands in streams[0],
        // where the single pass below expects it.
        streams[moving++] = {input[c], room[c], saturator.curve_.k, saturator.curve_.norm};
        result[c] = room[c];
    }
    if (moving == 2)
        saturatePair(streams[0], streams[1], frames);
    else if (moving == 1)
        saturate(streams[0].in, streams[0].out, frames, streams[0].k, streams[0].norm);
}

} // namespace zevo
