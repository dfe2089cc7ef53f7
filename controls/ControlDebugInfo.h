#pragma once

#include "controls/ControlContainer.h"
#include "editor/CPUGauges.h"

#include <cstdint>
#include <map>
#include <string>

namespace zevo
{

class CPUMeter;
class ControlCPUMeter;

// The CPU gauges beside the panel: a container around the background control, 160 pixels wider on the
// left, where the gauges "engine" (0), "editor" (1) and "midi" (2) stand one below the other on orange.
// The editor hands "engine" to the plug-in as its meter 0 and "midi" as its meter 1, and measures its
// repaints with "editor".
class ControlDebugInfo : public ControlContainer, public CPUGauges
{
public:
    static constexpr int32_t usageGauge = 3;
    static constexpr int32_t columnWidth = 160;
    static constexpr int32_t gaugeWindow = 100;

    // Takes c into the tree (it owns it from now on) and starts the three gauges.
    ControlDebugInfo(Editor* editor, Control* c);
    ControlDebugInfo& operator=(const ControlDebugInfo&) = delete;
    ~ControlDebugInfo() override;

    Control* clone() const override;

    // A new gauge below the others, labelled with the id's name; its meter part.
    CPUMeter* addGauge(int32_t id);
    // The meter of the gauge with that id, or null; the lookup adds nothing.
    CPUMeter* getMeter(int32_t id) const;
    ControlCPUMeter* getGauge(int32_t id) const;
    ActivityMeter* getActivityMeter(int32_t id) const override;
    // Around work that the gauge should not count; nothing for an id without a gauge.
    void pauseGauge(int32_t id);
    void resumeGauge(int32_t id);
    Control* getWrappedControl() const { return wrapped_; }

protected:
    // The gauges' copies among the copied children, found at the source gauges' places.
    ControlDebugInfo(const ControlDebugInfo& other);

    void drawBackground(Canvas& canvas, const Rect& area) override;
    void draw(Canvas& canvas, const Rect& r) override;

private:
    Control* wrapped_;
    // Owned; each is also a child.
    std::map<int32_t, ControlCPUMeter*> gauges_;
    std::map<int32_t, std::string> names_;
};

} // namespace zevo
