#pragma once

#include "controls/ControlValue.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zevo
{
class Timer;
}

namespace Vantrel::Limiter
{

// The overload lamp: its background image shows the lit frame (1) when the output peak the engine
// reports rises above the Peak setting, and falls back to the dark frame (0) two seconds after the
// last such rise. The value text of the bound parameter, if any, goes over it.
//
// Threads: the hold timer's tick clears the lamp on the timer thread, the levels arrive where the
// parameters are set; the lamp is an atomic flag.
class LEDOver : public zevo::ControlValueText
{
public:
    static constexpr uint32_t holdTag = zevo::fourCC("LOto");
    static constexpr int32_t holdMilliseconds = 2000;

    LEDOver(zevo::Editor* editor, const zevo::Rect& bounds);
    LEDOver& operator=(const LEDOver&) = delete;
    ~LEDOver() override;

    // Listens to the bound parameter; the control's own start-up is not needed.
    void init() override;
    void exit() override;
    bool receive(zevo::Message& message) override;
    // With a hold timer of its own.
    LEDOver* clone() const override;

    bool isLit() const { return lit_.load(std::memory_order_relaxed); }
    float getOutputPeakLevel() const { return outputPeakLevel_; }
    float getPeakLevel() const { return peakLevel_; }
    const zevo::Timer& getHoldTimer() const { return *holdTimer_; }

protected:
    LEDOver(const LEDOver& other);
    void draw(zevo::Canvas& canvas, const zevo::Rect& r) override;

private:
    void listen();
    // The shown value of the float parameter of that name in the control's tree.
    bool shownValue(const std::string& name, float& value) const;
    // The engine of the plug-in's first module.
    bool isBypassed();

    float outputPeakLevel_ = -112.0f;
    float peakLevel_ = -112.0f;
    std::atomic<bool> lit_{false};
    std::unique_ptr<zevo::Timer> holdTimer_;
};

} // namespace Vantrel::Limiter
