#pragma once

#include "controls/CPUMeter.h"
#include "controls/Control.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Canvas;

// A CPU meter that shows itself: its history as one column per block of samples (the oldest at the
// left) in the load colours, the peak's colour behind its label strip and "avg x.xx% / peak y.yy%".
// It is repainted at every sample.
//
// Two bus nodes: the control's and the meter's, to which its refresh timer transmits; init and receive
// stand for both.
class ControlCPUMeter : public Control, public CPUMeter
{
public:
    ControlCPUMeter(int32_t windowLength, Editor* editor, const Rect& bounds);
    ControlCPUMeter& operator=(const ControlCPUMeter&) = delete;
    ~ControlCPUMeter() override;

    // Starts the meter's refresh timer; nothing of the control's init.
    void init() override;
    // A refresh tick, while the timer exists, repaints the control; every message then goes to the meter.
    bool receive(Message& message) override;
    Control* clone() const override;

    // "avg 3.25% / peak 10.00%".
    static std::string loadText(double average, double peak);

protected:
    ControlCPUMeter(const ControlCPUMeter& other);

    void draw(Canvas& canvas, const Rect& r) override;
};

} // namespace zevo
