#pragma once

#include <cstdint>

namespace zevo
{

class Q47State;

// One parameter's record: range, curve, names and the actions that apply and display its value.
struct Q47ParameterInfo
{
    static constexpr int32_t textSize = 14;

    static constexpr int32_t curveLinear = 0;
    static constexpr int32_t curveQuadratic = 3;
    static constexpr int32_t curveSwitch = 4;

    using ApplyAction = void (*)(Q47State& state, float plain);
    using FormatAction = void (*)(float plain, char* displayText);

    float value = 0.0f;
    float plain = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    int32_t curve = curveLinear;
    char longName[textSize] = {};
    char shortName[textSize] = {};
    char unit[textSize] = {};
    char displayText[textSize] = {};
    ApplyAction apply = nullptr;
    FormatAction format = nullptr;
};

} // namespace zevo
