/*
 * Turns parameter changes and timer ticks into one flag that picks the lamp's picture. Both
 * constructors go through listen(), which makes the hold timer and tunes in to it and to the two
 * level parameters; init() and exit() add and remove only the bound parameter. In receive(), a
 * Peak change stores the limit, an OutputPeak change is compared with that stored limit and may
 * light the lamp and restart the timer, and the timer's tick clears the flag. draw() reads the
 * flag alone.
 */
#include "limiter/product/LEDOver.h"

#include "documents/ParameterValue.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "foundation/Message.h"
#include "foundation/ParameterLookup.h"
#include "foundation/Timer.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "plugin/audio/Engine.h"

namespace Vantrel::Limiter
{

using namespace zevo;

LEDOver::LEDOver(Editor* editor, const Rect& bounds) : ControlValueText(editor, bounds)
{
    listen();
}

LEDOver::LEDOver(const LEDOver& other)
    : ControlValueText(other), outputPeakLevel_(other.outputPeakLevel_), peakLevel_(other.peakLevel_),
      lit_(other.isLit())
{
    listen();
    // A lit copy goes dark on its own time, as the original does.
    if (isLit())
        holdTimer_->start();
}

void LEDOver::listen()
{
    // The tag is what receive() checks to tell this timer's tick from other timer messages.
    const TimerMessage hold(this, TimerMessage::idTick, holdTag);
    holdTimer_ = std::make_unique<Timer>(getParent(), hold, holdMilliseconds, true, false);
    tuneIn(holdTimer_.get());
    tuneIn(std::string("Peak"));
    tuneIn(std::string("OutputPeak"));
}

LEDOver::~LEDOver()
{
    // The hold timer ticks on its own thread: no tick may reach a lamp that is half gone.
    cutConnections();
    holdTimer_.reset();
}

LEDOver* LEDOver::clone() const
{
    return new LEDOver(*this);
}

void LEDOver::init()
{
    if (!getParameterName().empty())
        tuneIn(getParameterName());
}

void LEDOver::exit()
{
    if (!getParameterName().empty())
        tuneOut(getParameterName());
}

bool LEDOver::shownValue(const std::string& name, float& value) const
{
    ParameterLookup* settings = getSettings();
    // The cast gives null for a missing parameter and for one that is not a float; value then
    // stays untouched, so receive() goes on with the last level it knew.
    const auto* parameter =
        settings ? dynamic_cast<const ParameterValue<float>*>(settings->findParameter(name, 0)) : nullptr;
    if (!parameter)
        return false;
    value = parameter->getDisplayValue();
    return true;
}

bool LEDOver::isBypassed()
{
    const auto* plugin = dynamic_cast<const zevo::Plugin*>(getPlugin());
    const Module* module = plugin && plugin->getModuleCount() > 0 ? plugin->getModule(0) : nullptr;
    const Engine* engine = module ? module->getEngine() : nullptr;
    return engine && engine->isBypassed();
}

bool LEDOver::receive(Message& message)
{
    if (const auto* tick = message.as<TimerMessage>())
    {
        if (tick->getId() == TimerMessage::idTick && tick->getTag() == holdTag)
        {
            lit_.store(false, std::memory_order_relaxed);
            // The lamp goes dark now, not at whatever repaint comes next.
            setNeedsRedraw(true);
        }
    }
    else if (const auto* change = message.as<ParameterMessage>();
             change && change->getId() == ParameterMessage::idChanged)
    {
        if (change->getName() == "Peak")
        {
            shownValue("Peak", peakLevel_);
            return true;
        }
        if (change->getName() == "OutputPeak")
        {
            // While bypassed, the new level is neither stored nor compared; a lamp already lit
            // still goes dark by its timer.
            if (isBypassed())
                return true;
            shownValue("OutputPeak", outputPeakLevel_);
            // Strictly above: with Peak at -0.3, an output peak of -0.3 leaves the lamp as it is
            // and -0.2 lights it.
            if (outputPeakLevel_ > peakLevel_)
            {
                lit_.store(true, std::memory_order_relaxed);
                // Stopping first makes the hold count from the newest rise: rises at 0 and 1500 ms
                // keep the lamp lit until about 3500 ms.
                holdTimer_->stop(false);
                holdTimer_->start();
            }
            setNeedsRedraw(true);
            return true;
        }
    }
    // Ticks end up here too, the lamp's own included, so the base sees every timer message.
    return ControlValueText::receive(message);
}

void LEDOver::draw(Canvas& canvas, const Rect& r)
{
    if (const std::shared_ptr<Bitmap>& image = getBackgroundImage())
    {
        const Rect frame = image->getFrameRect();
        const Rect source = image->getFrame(isLit() ? 1 : 0);
        if (!source.isEmpty())
            canvas.drawBitmap(*image, source, frame.atOrigin());
    }
    ControlValueText::draw(canvas, r);
}

} // namespace Vantrel::Limiter
