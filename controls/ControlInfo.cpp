/*
 * Chooses the text that a separate text control shows. Texts are kept in numbered lists: refresh
 * shows the last entry of the highest list that has one, rotate turns list 0 while the higher
 * lists are empty, and the expiry timer removes timed entries. While a control is tracked, changes
 * of its parameter put its value text on the display; after untrack the return timer brings the
 * lists back. lock_ guards the lists and displayLock_ the display, and the code lets go of one
 * before it takes the other.
 */
#include "controls/ControlInfo.h"

#include "controls/ControlText.h"
#include "documents/Parameter.h"
#include "foundation/Message.h"
#include "foundation/System.h"
#include "foundation/Timer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zevo
{

ControlInfo::ControlInfo(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    clearFlags(flagEditable);
    // The editor owns the overlay outside its tree, so no init of the tree reaches it: the timers are
    // made here.
    makeTimers();
}

ControlInfo::ControlInfo(const ControlInfo& other) : Control(other)
{
    {
        CriticalSection::Guard guard(other.displayLock_);
        display_ = other.display_;
    }
    {
        CriticalSection::Guard guard(other.lock_);
        lists_ = other.lists_;
    }
    trackedControl_.store(other.trackedControl_.load());
    trackedParameter_ = other.trackedParameter_;
    // A copy has no connections: it listens to the tracked parameter itself.
    if (trackedParameter_)
        tuneIn(trackedParameter_);
    makeTimers();
}

ControlInfo::~ControlInfo()
{
    // No tick or parameter delivery may run into the overlay while it goes.
    cutConnections();
    trackedControl_.store(nullptr);
    trackedParameter_ = nullptr;
    {
        CriticalSection::Guard guard(displayLock_);
        display_ = nullptr;
    }
    rotationTimer_.reset();
    returnTimer_.reset();
    expiryTimer_.reset();
}

Control* ControlInfo::clone() const
{
    return new ControlInfo(*this);
}

void ControlInfo::init()
{
    // The constructors have made the timers already, so a later init must not replace them and
    // lose a running one.
    if (!rotationTimer_)
        makeTimers();
}

void ControlInfo::makeTimers()
{
    rotationTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, rotationTag),
                                             rotationMs, false, false);
    returnTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, returnTag),
                                           returnMs, true, false);
    // The period of 0 is a placeholder: armExpiry sets the real one before it starts the timer.
    expiryTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, expiryTag), 0,
                                           true, false);
    tuneIn(rotationTimer_.get());
    tuneIn(returnTimer_.get());
    tuneIn(expiryTimer_.get());
}

void ControlInfo::addText(const void* id, const std::string& text, int32_t list, int32_t milliseconds)
{
    double next = 0.0;
    {
        CriticalSection::Guard guard(lock_);
        // An expiry of 0.0 marks a text that stays until it is removed. Added at time 100.0 with
        // 2500 milliseconds, a text expires at 102.5.
        const double expiry = milliseconds > 0 ? System::getTime() + milliseconds / 1000.0 : 0.0;
        lists_[list].push_back({id, text, expiry});
        next = dropExpired();
    }
    // Armed for the earliest expiry of all the lists, which need not be that of the new text.
    armExpiry(next);
    refresh();
}

void ControlInfo::removeText(const void* id)
{
    {
        CriticalSection::Guard guard(lock_);
        // Looks in all the lists, since one id may have texts in several of them, and uses find so
        // as not to create missing lists.
        for (int32_t list = 0; list < listCount; ++list)
            if (const auto found = lists_.find(list); found != lists_.end())
                std::erase_if(found->second, [id](const Entry& entry) { return entry.id == id; });
    }
    refresh();
}

// The caller holds lock_. Returns the earliest expiry left, or 0.0 when no timed text remains: at
// time 104, expiries of 0.0, 103 and 105 lose the second and give 105.
double ControlInfo::dropExpired()
{
    const double now = System::getTime();
    double next = 0.0;
    for (auto& [list, entries] : lists_)
    {
        std::erase_if(entries, [now](const Entry& entry) { return entry.expiry != 0.0 && entry.expiry <= now; });
        for (const Entry& entry : entries)
            if (entry.expiry != 0.0 && (next == 0.0 || entry.expiry < next))
                next = entry.expiry;
    }
    return next;
}

void ControlInfo::armExpiry(double next)
{
    if (!expiryTimer_ || next == 0.0)
        return;
    // Rounded up, because a tick before the expiry would find the text still valid: 12.3 ms left
    // become 13. An expiry already past gives 1 ms.
    const double remainingMs = std::max(1.0, std::ceil((next - System::getTime()) * 1000.0));
    // The timer may be running towards a later expiry, so it starts afresh with the new period.
    expiryTimer_->stop(false);
    expiryTimer_->setPeriod(remainingMs);
    expiryTimer_->start();
}

bool ControlInfo::hasTransient() const
{
    // List 0 holds the standing texts and is left out; the caller holds lock_.
    for (int32_t list = 1; list < listCount; ++list)
        if (const auto found = lists_.find(list); found != lists_.end() && !found->second.empty())
            return true;
    return false;
}

void ControlInfo::refresh()
{
    // Copied out, so that the display is set after lock_ is released. It stays unset when the
    // lists are empty, and the display then keeps its last text.
    std::optional<std::string> text;
    {
        CriticalSection::Guard guard(lock_);
        dropExpired();
        for (int32_t list = listCount - 1; list >= 0 && !text; --list)
            if (const auto found = lists_.find(list); found != lists_.end() && !found->second.empty())
                text = found->second.back().text;
    }
    if (text)
        forwardToDisplay(*text);
}

void ControlInfo::rotate()
{
    {
        CriticalSection::Guard guard(lock_);
        // A text in a higher list hides list 0, so its order rests until that text is gone.
        if (hasTransient())
            return;
        const auto standing = lists_.find(0);
        if (standing != lists_.end() && standing->second.size() >= 2)
        {
            auto& entries = standing->second;
            // The last entry is the one shown: A, B, C has C on display and becomes B, C, A, which
            // shows A.
            std::rotate(entries.begin(), entries.begin() + 1, entries.end());
        }
    }
    refresh();
}

void ControlInfo::forwardToDisplay(const std::string& text)
{
    // Held during setText, so setDisplay cannot return while the former display is still being
    // written to.
    CriticalSection::Guard guard(displayLock_);
    if (display_)
        display_->setText(text);
}

ControlText* ControlInfo::getDisplay() const
{
    CriticalSection::Guard guard(displayLock_);
    return display_;
}

void ControlInfo::setDisplay(EditorControl* display)
{
    {
        CriticalSection::Guard guard(displayLock_);
        display_ = dynamic_cast<ControlText*>(display);
    }
    if (!display)
        stopTimers();
}

void ControlInfo::startTimer()
{
    bool any = false;
    {
        CriticalSection::Guard guard(lock_);
        // Emptied lists stay in the map, so this holds once a text has been added, even if it has
        // gone since.
        any = !lists_.empty();
    }
    if (any && rotationTimer_)
        rotationTimer_->restart();
}

void ControlInfo::stopTimers()
{
    for (Timer* timer : {rotationTimer_.get(), returnTimer_.get(), expiryTimer_.get()})
        if (timer)
            timer->stop(false);
}

void ControlInfo::trackControl(EditorControl* control)
{
    // Also the way back after a release: with a null control, or one without a parameter, just the
    // restarted return timer remains.
    untrack();
    auto* pressed = dynamic_cast<Control*>(control);
    Parameter* parameter = pressed ? pressed->getParameter() : nullptr;
    if (!parameter)
        return;
    // The value shows for as long as the press lasts, not only until the return timer runs out.
    if (returnTimer_)
        returnTimer_->stop(false);
    // Set before tuning in, because receive needs the tracked control to turn the parameter's
    // first answer into text.
    trackedControl_.store(pressed);
    trackedParameter_ = parameter;
    // The parameter answers with its value at once.
    tuneIn(parameter);
}

void ControlInfo::untrack()
{
    // After tuning out no delivery of the parameter runs into the tracked control any more.
    if (trackedParameter_)
        tuneOut(trackedParameter_);
    trackedControl_.store(nullptr);
    trackedParameter_ = nullptr;
    // The last value stays on the display until this timer's tick calls refresh.
    if (returnTimer_)
        returnTimer_->restart();
}

std::vector<std::string> ControlInfo::getTexts(int32_t list) const
{
    std::vector<std::string> texts;
    CriticalSection::Guard guard(lock_);
    if (const auto found = lists_.find(list); found != lists_.end())
        for (const Entry& entry : found->second)
            texts.push_back(entry.text);
    return texts;
}

bool ControlInfo::receive(Message& message)
{
    if (const auto* parameter = message.as<ParameterMessage>();
        parameter && parameter->getId() == ParameterMessage::idChanged)
    {
        // A change without a tracked control, or with an empty value text, leaves the display
        // alone but still counts as handled.
        if (Control* tracked = trackedControl_.load())
            if (const std::string text = tracked->getValueText(); !text.empty())
                forwardToDisplay(text);
        return true;
    }
    if (const auto* timer = message.as<TimerMessage>(); timer && timer->getId() == TimerMessage::idTick)
    {
        switch (timer->getTag())
        {
        case rotationTag:
            // No rotation during a press or the return delay, since its refresh would overwrite
            // the value.
            if (!trackedControl_.load() && !(returnTimer_ && returnTimer_->isRunning()))
                rotate();
            return true;
        case returnTag:
            refresh();
            return true;
        case expiryTag: {
            double next = 0.0;
            {
                CriticalSection::Guard guard(lock_);
                next = dropExpired();
            }
            // One timer serves all the timed texts, so its tick sets it for the next one due; with
            // none left, armExpiry does nothing.
            armExpiry(next);
            refresh();
            return true;
        }
        default:
            break;
        }
    }
    return Control::receive(message);
}

} // namespace zevo
