/*
 * Builds the seven parameter records and supplies the neutral program. Each record joins a range
 * and curve to two functions: one writes a plain value as text, the other converts it to the unit
 * the kernel takes and passes it to the state or the kernel. Filling the records calls neither, so
 * it changes no setting by itself.
 */
#include "limiter/core/Q47Parameters.h"

#include "limiter/core/Q47State.h"
#include "limiter/core/Q47Text.h"

#include <cmath>
#include <string_view>

namespace zevo
{

namespace
{

Q47Text displayText(char* text)
{
    return Q47Text(text, Q47ParameterInfo::textSize);
}

void formatOnOff(float plain, char* text)
{
    displayText(text).append(plain == 0.0f ? "Off" : "On");
}

void formatHundredths(float plain, char* text)
{
    displayText(text).appendFixed(plain, 2);
}

void formatDecibels(float plain, char* text)
{
    displayText(text).appendFixed(plain, 0, true);
}

void formatMilliseconds(float seconds, char* text)
{
    const float ms = seconds * 1000.0f;
    // The longer the time, the fewer the decimals: 0.00525 s is 5.25 ms and gets two, 0.12575 s is
    // 125.75 ms and gets none.
    const int32_t precision = ms < 1.0f ? 3 : ms < 10.0f ? 2 : ms < 100.0f ? 1 : 0;
    displayText(text).appendFixed(ms, precision);
}

void applyBypass(Q47State& state, float plain)
{
    state.setProcessing(plain == 0.0f);
    // Switching either way puts both reductions back to 1, so bypass does not go on showing the
    // last limiting value.
    state.getKernel().setReductions(1.0f);
}

void applyLink(Q47State& state, float plain)
{
    state.setLinked(plain != 0.0f);
}

void applyKnee(Q47State& state, float plain)
{
    state.getKernel().setKnee(plain);
}

void applyLookAhead(Q47State& state, float plain)
{
    state.getKernel().setLookAhead(plain * 0.001f);
}

void applyRelease(Q47State& state, float seconds)
{
    // The release comes in seconds and passes as it is, while the look-ahead comes in milliseconds
    // and is scaled.
    state.getKernel().setReleaseTime(seconds);
}

void applyThreshold(Q47State& state, float plain)
{
    // A lower threshold means more gain into the limiter: −20 dB gives 10, 3 dB gives about 0.708.
    state.getKernel().setInputGain(static_cast<float>(std::pow(10.0, -0.05 * static_cast<double>(plain))));
}

void applyPeak(Q47State& state, float plain)
{
    // Taking off 0.001 dB keeps the gain just under 1 at a peak of 0 dB: about 0.999885.
    state.getKernel().setOutputGain(
        static_cast<float>(std::pow(10.0, (static_cast<double>(plain) - 0.001) * 0.05)));
}

Q47ParameterInfo makeRecord(std::string_view longName, std::string_view shortName, std::string_view unit,
                            float minimum, float maximum, int32_t curve,
                            Q47ParameterInfo::FormatAction format, Q47ParameterInfo::ApplyAction apply)
{
    Q47ParameterInfo record;
    record.minimum = minimum;
    record.maximum = maximum;
    record.curve = curve;
    // A text has room for 13 characters and its closing zero; "Lim Threshold" uses all of them.
    Q47Text(record.longName, Q47ParameterInfo::textSize).append(longName);
    Q47Text(record.shortName, Q47ParameterInfo::textSize).append(shortName);
    Q47Text(record.unit, Q47ParameterInfo::textSize).append(unit);
    Q47Text(record.displayText, Q47ParameterInfo::textSize).append("0.000");
    record.format = format;
    record.apply = apply;
    return record;
}

} // namespace

void q47FillParameters(Q47ParameterInfo (&records)[Q47Parameter::count])
{
    constexpr int32_t linear = Q47ParameterInfo::curveLinear;
    constexpr int32_t quadratic = Q47ParameterInfo::curveQuadratic;
    constexpr int32_t toggle = Q47ParameterInfo::curveSwitch;
    records[Q47Parameter::bypass] =
        makeRecord("Lim Bypass", "Bypass", "", 0.0f, 1.0f, toggle, formatOnOff, applyBypass);
    records[Q47Parameter::link] =
        makeRecord("Lim Link", "Link", "", 0.0f, 1.0f, toggle, formatOnOff, applyLink);
    records[Q47Parameter::knee] =
        makeRecord("Lim Knee", "Knee", "", 0.000001f, 1.0f, linear, formatHundredths, applyKnee);
    records[Q47Parameter::lookAhead] =
        makeRecord("Look Ahead", "Ahead", "ms", 0.01f, 5.0f, linear, formatHundredths, applyLookAhead);
    records[Q47Parameter::release] =
        makeRecord("Lim Release", "Release", "ms", 1.0f, 500.0f, quadratic, formatMilliseconds, applyRelease);
    records[Q47Parameter::threshold] =
        makeRecord("Lim Threshold", "Thresh", "dB", -60.0f, 3.0f, linear, formatDecibels, applyThreshold);
    records[Q47Parameter::peak] =
        makeRecord("Lim Peak", "Peak", "dB", -60.0f, 3.0f, linear, formatDecibels, applyPeak);
}

const Q47Program& q47TemplateProgram()
{
    // Normalised values in index order: look-ahead is 0.01 + 0.199 × 4.99 ≈ 1.003 ms, release 1 +
    // 0.5² × 499 = 125.75 ms.
    static const Q47Program program = {"Neutral Setting", {0.0f, 0.0f, 0.5f, 0.199f, 0.5f, 0.5f, 0.5f}};
    return program;
}

} // namespace zevo
