#pragma once

#include "documents/Range.h"
#include "foundation/Message.h"
#include "foundation/Point.h"
#include "foundation/System.h"

#include <algorithm>
#include <cstdint>

namespace zevo
{

// The range a drag over a control highlights: the range under the pointer, or, while Shift is held,
// everything from where Shift was first seen to the range under the pointer. A control mixes it in
// beside zevo::Control, says which range lies under a point and redraws when the range changes.
template <class T>
class ControlDropRange
{
public:
    static constexpr int32_t stateIdle = 0;
    static constexpr int32_t stateSingle = 1;
    static constexpr int32_t stateExtending = 2;
    static constexpr int32_t keyShift = 16;

    virtual ~ControlDropRange() = default;

    // Drag enter and over (3018, 3019) follow the pointer and Shift; leave (3020) ends the range. False
    // for every other message.
    virtual bool handleDragMessage(const WindowMessage& message)
    {
        const int32_t id = message.getId();
        if (id < WindowMessage::idDragOver || id > WindowMessage::idDragLeft)
            return false;
        if (id == WindowMessage::idDragLeft)
        {
            state_ = stateIdle;
            rangeChanged();
            return true;
        }
        const Range<T> under = getRangeAt(message.getPoint());
        const bool shift = System::isKeyDown(keyShift);
        if (state_ == stateIdle)
        {
            // A drag that arrives with Shift held extends from where it arrives, not from an old range.
            anchor_ = under;
            state_ = shift ? stateExtending : stateSingle;
        }
        else if (state_ == stateSingle && shift)
            state_ = stateExtending;
        else if (state_ == stateExtending && !shift)
            state_ = stateSingle;
        if (state_ == stateExtending)
            dropRange_ = {std::min(anchor_.low, under.low), std::max(anchor_.high, under.high)};
        else
            anchor_ = dropRange_ = under;
        rangeChanged();
        return true;
    }
    // The range under a point in the control's own coordinates.
    virtual Range<T> getRangeAt(const Point& point) = 0;
    virtual void rangeChanged() = 0;

    const Range<T>& getDropRange() const { return dropRange_; }
    int32_t getDropState() const { return state_; }
    bool isDropTarget(T value) const
    {
        return state_ != stateIdle && value >= dropRange_.low && value <= dropRange_.high;
    }

protected:
    Range<T> dropRange_{};
    int32_t state_ = stateIdle;
    Range<T> anchor_{};
};

} // namespace zevo
