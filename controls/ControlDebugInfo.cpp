/*
 * Wraps a control and sets a column of load gauges to its left. The constructor widens the bounds,
 * shifts the wrapped control right and starts the gauges, which are then reached by id through
 * getGauge. An id without a gauge yields null, and pausing or resuming it does nothing.
 */
#include "controls/ControlDebugInfo.h"

#include "controls/ControlCPUMeter.h"
#include "editor/Canvas.h"
#include "editor/Color.h"

#include <algorithm>

namespace zevo
{

namespace
{

// The copy of the source's child in a copied tree: the child at the same place.
template <class T>
T* copiedChild(const Control& source, const Control& copy, const Control* child)
{
    // Matching by position relies on the copy holding its children in the source's order. A child
    // not found, a shorter list or another type gives null.
    const auto& from = source.getChildren();
    const auto found = std::find(from.begin(), from.end(), child);
    if (found == from.end() || size_t(found - from.begin()) >= copy.getChildren().size())
        return nullptr;
    return dynamic_cast<T*>(copy.getChildren()[size_t(found - from.begin())]);
}

} // namespace

ControlDebugInfo::ControlDebugInfo(Editor* editor, Control* c) : ControlContainer(editor, Rect()), wrapped_(c)
{
    Rect b = c->getBounds();
    b.right += columnWidth;
    setSize(b);
    addChild(c);
    c->moveBy(Point(columnWidth, 0));
    // Filled before the gauges are added, since addGauge takes each label from here. The usage
    // entry has a name but gets no gauge in this constructor.
    names_ = {{engineGauge, "engine"}, {editorGauge, "editor"}, {midiGauge, "midi"}, {usageGauge, "usage"}};
    for (int32_t id : {engineGauge, editorGauge, midiGauge})
        if (CPUMeter* meter = addGauge(id))
            meter->init();
}

ControlDebugInfo::ControlDebugInfo(const ControlDebugInfo& other)
    : ControlContainer(other), wrapped_(copiedChild<Control>(other, *this, other.wrapped_)), names_(other.names_)
{
    // The base has already copied the children; the pointers are looked up anew so that the copy
    // refers to its own gauges, not the source's.
    for (const auto& [id, gauge] : other.gauges_)
        gauges_[id] = copiedChild<ControlCPUMeter>(other, *this, gauge);
}

ControlDebugInfo::~ControlDebugInfo()
{
    for (auto& [id, gauge] : gauges_)
        delete gauge;
    gauges_.clear();
    names_.clear();
}

Control* ControlDebugInfo::clone() const
{
    return new ControlDebugInfo(*this);
}

CPUMeter* ControlDebugInfo::addGauge(int32_t id)
{
    // Counted before the new gauge is stored, so the first three sit at heights 10, 75 and 140,
    // each 60 high with a gap of 5.
    const auto n = int32_t(gauges_.size());
    auto* gauge = new ControlCPUMeter(gaugeWindow, getOwningEditor(), Rect(10, 10 + 65 * n, 140, 60));
    gauge->setLabel(names_[id]);
    addChild(gauge);
    gauges_[id] = gauge;
    return gauge;
}

ControlCPUMeter* ControlDebugInfo::getGauge(int32_t id) const
{
    const auto found = gauges_.find(id);
    return found == gauges_.end() ? nullptr : found->second;
}

CPUMeter* ControlDebugInfo::getMeter(int32_t id) const
{
    return getGauge(id);
}

ActivityMeter* ControlDebugInfo::getActivityMeter(int32_t id) const
{
    return getGauge(id);
}

void ControlDebugInfo::pauseGauge(int32_t id)
{
    if (ControlCPUMeter* gauge = getGauge(id))
        gauge->pause();
}

void ControlDebugInfo::resumeGauge(int32_t id)
{
    if (ControlCPUMeter* gauge = getGauge(id))
        gauge->resume();
}

void ControlDebugInfo::drawBackground(Canvas& canvas, const Rect& area)
{
    canvas.setBrushColor(Color(255, 190, 50, 255));
    canvas.fillRect(area);
}

void ControlDebugInfo::draw(Canvas&, const Rect&)
{
}

} // namespace zevo
