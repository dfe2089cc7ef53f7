#pragma once

#include "controls/ControlValue.h"
#include "controls/MeterBallistics.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zevo
{

class Bitmap;
class Timer;

// "VUMeter": a level that arrives as the bound parameter's values (linear), shown in decibels through
// the "scaling" curve (position to dB), with a peak mark held for two seconds. Every meter of the
// process repaints from one shared refresh timer ('CVUt', the editor's redraw rate), made by the first
// meter and kept until the library unloads.
//
// Drawn without a handle as a bar in the foreground colour (the held part darker); with a two-frame
// handle (unlit, lit; horizontal when the image is wider than high) as the lit part up to the level
// and a 2-pixel peak mark; with any other handle as the strip's frame at the level. An "attenuation"
// meter grows from the other end.
//
// Threads: levels arrive where the parameter is set, ticks on the timer thread, drawing on the GUI
// thread; the ballistics are atomics.
class ControlVUMeter : public ControlValue
{
public:
    static constexpr uint32_t refreshTag = fourCC("CVUt");

    explicit ControlVUMeter(Editor* editor);
    ControlVUMeter& operator=(const ControlVUMeter&) = delete;
    ~ControlVUMeter() override;

    // Not editable, no text entry; listens to the refresh timer.
    void init() override;
    bool receive(Message& message) override;
    ControlVUMeter* clone() const override;
    // The keys of a value control, "handle" (a control without a size takes a frame's) and
    // "attenuation".
    bool read(const Dictionary& entry) override;

    void reset() { ballistics_.reset(); }
    const MeterBallistics& getBallistics() const { return ballistics_; }
    bool isAttenuation() const { return attenuation_; }
    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }

    // The shared refresh timer, made when it does not exist yet (none while the redraw rate is 0).
    static Timer* refreshTimer();

protected:
    ControlVUMeter(const ControlVUMeter& other);
    void draw(Canvas& canvas, const Rect& r) override;
    // Where a frame of a handle is drawn: the local rectangle's corner, moved by the background
    // image's sub-rectangle when there is one.
    Point frameOrigin() const;

private:
    void drawBar(Canvas& canvas, float level, float peak);
    void drawTwoFrames(Canvas& canvas, float level, float peak);
    void drawStrip(Canvas& canvas, float level);

    MeterBallistics ballistics_;
    bool attenuation_ = false;
    std::shared_ptr<Bitmap> handle_;
};

// "VUMeterLED": the same level as a row or column of LEDs, one threshold in decibels per LED (the
// skin's "values", else 3 dB apart). The handle holds a lit and an unlit picture of every LED: two rows
// (lit, unlit) when wider than high, else two columns (unlit, lit).
class ControlVUMeterLEDs : public ControlVUMeter
{
public:
    explicit ControlVUMeterLEDs(Editor* editor);
    ControlVUMeterLEDs& operator=(const ControlVUMeterLEDs&) = delete;
    ~ControlVUMeterLEDs() override;

    ControlVUMeterLEDs* clone() const override;
    bool read(const Dictionary& entry) override;

    int32_t getLedCount() const { return ledCount_; }
    const std::vector<float>& getThresholds() const { return thresholds_; }

protected:
    ControlVUMeterLEDs(const ControlVUMeterLEDs& other);
    void draw(Canvas& canvas, const Rect& r) override;

private:
    int32_t ledCount_ = 0;
    std::vector<float> thresholds_;
};

} // namespace zevo
