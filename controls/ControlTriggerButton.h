#pragma once

#include "controls/ControlValueButton.h"

#include <cstdint>

namespace zevo
{

class Engine;

// A sampler pad ("Trigger" in a controls file): a button over a float parameter whose index names one
// zone and the MIDI key 36 + index. A press plays the zone with a velocity from the height of the press
// (1 at the top edge), the release stops it, the key arriving as MIDI lights the pad, and a sample file
// dropped on it becomes the sample of the pad's zone.
//
// Only a change the pad's own press caused (origin 2) sends a note to the engine; a change from MIDI
// (origin 4) only lights the pad, so a MIDI note is never played twice.
class ControlTriggerButton : public ControlValueButton<float>
{
public:
    static constexpr int32_t firstKey = 36;
    static constexpr int32_t playedKey = 60;
    // The kind of data a drag of files offers.
    static constexpr int32_t dropKindFiles = 4;

    explicit ControlTriggerButton(Editor* editor);
    ControlTriggerButton(const ControlTriggerButton& other) = default;
    ~ControlTriggerButton() override;

    ControlTriggerButton* clone() const override { return new ControlTriggerButton(*this); }
    // The base's, then listens to the module's engine.
    void init() override;
    void exit() override {}
    bool receive(Message& message) override;

    // With a parameter and another state than the pad's: the value for state 1, else the off value,
    // with that origin; redraws.
    void trigger(int32_t state, float value, int32_t origin);
    // 1 while the value is not the off value: a soft press lights the pad as well as a full one.
    int32_t getPadState() const;

protected:
    virtual Engine* getEngine() const;
    // Where dropped samples find the pad's zone: the module's zone manager.
    virtual ZoneManager* zoneManager() const { return getZoneManager(); }

private:
    bool dropSample(const WindowMessage& message);
    void playChange(const ParameterMessage& change);
};

} // namespace zevo
