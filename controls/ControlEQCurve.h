#pragma once

#include "controls/ControlValue.h"
#include "editor/Color.h"
#include "foundation/CriticalSection.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zevo
{

class Bitmap;
class EQBase;
class Parameter;

// One equaliser band: its magnitude response as a filled curve around the centre line (one unit of
// log2, 6 dB, per `scale` of the half height) on a logarithmic frequency axis, and a handle at the
// band's frequency and gain that the mouse drags. Three parameters, named in the value control's
// slots 0 (frequency, plain units), 1 (gain) and 2 (Q or falloff), follow the mouse.
//
// Threads: a recomputation may run on the thread that notifies the band's changes; the outline and
// the magnitudes are guarded by a lock that drawing only tries, skipping the curve for that frame.
class ControlEQCurve : public ControlValue
{
public:
    static constexpr int32_t slotFrequency = 0;
    static constexpr int32_t slotGain = 1;
    static constexpr int32_t slotThird = 2;
    // ControlMessage to the curve's listeners after a drag, with the pointer.
    static constexpr int32_t idDragged = 11;
    static constexpr int32_t handleReach = 5;

    // Not a text entry; takes the left and the right button.
    ControlEQCurve(Editor* editor, const Rect& bounds);
    ~ControlEQCurve() override;

    bool receive(Message& message) override;
    ControlEQCurve* clone() const override { return new ControlEQCurve(*this); }
    // "handle" (an image), then the value control's keys.
    bool read(const Dictionary& entry) override;
    std::string getValueText() override;
    // Within 5 pixels of the handle; never without a band.
    bool isInside(const Point& point) override;

    // Listens to the band's notices (and no longer to the old one's) and recomputes.
    void setBand(EQBase* band);
    EQBase* getBand() const { return band_; }
    void setFrequencyRange(float lowest, float highest);
    void setGainRange(float low, float high);
    std::pair<float, float> getGainRange() const { return {gainLow_, gainHigh_}; }
    void setScale(float offset, float scale);
    float getScale() const { return scale_; }
    void setColor(const Color& color) { color_ = color; }
    // The band's response and outline anew, when dirty and with a band.
    virtual void recompute();

    // The axes, in local coordinates.
    Point getHandlePosition() const;
    float frequencyAt(int32_t x) const;
    // The relative gain (-1 to 1 of the band's span) at a height for a gain range; 0 when the range or
    // the band has no gain axis.
    float gainAt(int32_t y, std::pair<float, float> range) const;
    // The band's gain in dB.
    float getBandGain() const;

    bool isHovered() const { return hover_; }
    std::vector<float> getMagnitudes() const;
    std::vector<Point> getPoints() const;
    Rect getChangedArea() const;
    // For a drawing that must not wait: the lock of the outline.
    CriticalSection& getPointsLock() const { return pointsLock_; }

protected:
    ControlEQCurve(const ControlEQCurve& other);

    void draw(Canvas& canvas, const Rect& r) override;
    void drawOverlay(Canvas& canvas, const Rect& r) override;

private:
    Parameter* slotParameter(int32_t slot);
    bool isEditableOnEveryAncestor() const;
    bool handleWindow(WindowMessage& message);

    EQBase* band_ = nullptr;
    bool dirty_ = true;
    float lowest_ = 10.0f;
    float highest_ = 22000.0f;
    float gainLow_ = -1.0f;
    float gainHigh_ = 1.0f;
    std::pair<float, float> gainRangeAtPress_{-1.0f, 1.0f};
    float thirdAtPress_ = 0.0f;
    bool rightButton_ = false;
    float offset_ = 1.0f;
    float scale_ = 1.0f;
    Color color_ = Color(1.0f, 0.0f, 0.0f, 1.0f);
    bool hover_ = false;
    std::shared_ptr<Bitmap> handle_;
    mutable CriticalSection pointsLock_;
    std::vector<float> magnitudes_ ZEVO_GUARDED_BY(pointsLock_);
    std::vector<Point> points_ ZEVO_GUARDED_BY(pointsLock_);
    Rect changedArea_ ZEVO_GUARDED_BY(pointsLock_);
};

} // namespace zevo
