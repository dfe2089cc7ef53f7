#pragma once

#include "platform/CProcessControl.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Parameter;

// The host's control of one host-visible parameter: control id i stands for the parameter of host
// index i - 1. Its name and value text are the parameter's; its host-side value (a signed 32-bit
// number) is the library's, and the conversions below take it to and from the parameter's normalised
// value. The parameter lives in the plug-in's tree as long as the process that owns the control.
class RTASParameter : public platform::CProcessControl
{
public:
    // The two further values are ignored.
    RTASParameter(Parameter* parameter, int32_t, int32_t);

    // The parameter's host index + 1.
    int32_t getId() override;
    int32_t queryState() override { return 0; }
    void notifyState(int32_t) override {}
    int32_t queryValue(int32_t) override { return 0; }
    bool queryFlag(int32_t) override { return false; }
    // The fitting name of at most size - 1 characters.
    void getName(char* buffer, int32_t size, int32_t unused) override;
    int32_t queryFirst() override { return 0; }
    int32_t querySecond() override { return 0; }
    int32_t queryThird() override { return 1; }
    // The current display text, cut to size - 1 characters.
    void getValueText(char* buffer, int32_t size, int32_t unused) override;
    // The bypass parameter always; any other when it has the automatable flag.
    bool isAutomatable() override;
    void notifyValue(int32_t) override {}
    // Reads the text on a copy of the parameter, so nothing changes and nobody hears of it; false when
    // the text sets no value (it leaves the copy where it was from either end of the range).
    bool getValueForText(const std::string& text, int32_t& value, std::string& shown) override;

    Parameter* getParameter() const { return parameter_; }

    // (v + 2^31) / (2^32 - 1) in double precision: -2^31 gives 0, 2^31 - 1 gives 1.
    static double controlToNormalized(int32_t value);
    // x (held to 0..1) * (2^32 - 1) - 2^31, rounded to the nearest integer with ties to even.
    static int32_t normalizedToControl(double normalized);

private:
    Parameter* parameter_;
};

} // namespace zevo
