#include "controls/CPUMeter.h"

#include "editor/Color.h"
#include "foundation/Message.h"
#include "foundation/System.h"
#include "foundation/Timer.h"

#include <algorithm>

namespace zevo
{

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

CPUMeter::CPUMeter(int32_t windowLength) : Radio(nullptr), stats_(uint32_t(std::max(windowLength, 0)), 1)
{
}

CPUMeter::CPUMeter(const CPUMeter& other)
    : Radio(other), ActivityMeter(other), rate_(other.rate_), lastBegin_(other.lastBegin_.load(relaxed)),
      windowStart_(other.windowStart_), busyTotal_(other.busyTotal_.load(relaxed)),
      busyAtWindowStart_(other.busyAtWindowStart_), stats_(other.stats_)
{
    // Each meter deletes its own timer, so a copy cannot share the source's.
    if (other.refreshTimer_)
        startRefresh();
}

CPUMeter::~CPUMeter()
{
    stopRefresh();
}

void CPUMeter::init()
{
    if (!refreshTimer_)
        startRefresh();
}

void CPUMeter::startRefresh()
{
    const TimerMessage message(this, TimerMessage::idTick, refreshTag);
    refreshTimer_ = std::make_unique<Timer>(nullptr, message, 1000 / rate_);
    tuneIn(refreshTimer_.get());
}

void CPUMeter::stopRefresh()
{
    // After this no tick is delivered or running, so the timer can go without a listener in the way.
    cutConnections();
    refreshTimer_.reset();
}

bool CPUMeter::receive(Message& message)
{
    if (const auto* timer = message.as<TimerMessage>(); timer && timer->getId() == TimerMessage::idTick)
    {
        tick();
        return true;
    }
    return Radio::receive(message);
}

void CPUMeter::begin()
{
    lastBegin_.store(System::getTime(), relaxed);
}

void CPUMeter::end()
{
    const double stretch = System::getTime() - lastBegin_.load(relaxed);
    // The measured thread is the only writer, so a load and a store lose nothing.
    busyTotal_.store(busyTotal_.load(relaxed) + stretch, relaxed);
}

void CPUMeter::tick()
{
    const double now = System::getTime();
    const double busy = busyTotal_.load(relaxed);
    if (windowStart_ != 0.0 && now != windowStart_)
        stats_.add((busy - busyAtWindowStart_) / (now - windowStart_));
    windowStart_ = now;
    busyAtWindowStart_ = busy;
}

Color CPUMeter::getLoadColor(float load)
{
    return Color(load >= 0.5f ? 255 : 0, load < 0.75f ? 255 : 0, 0, 255);
}

} // namespace zevo
