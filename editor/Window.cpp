/*
 * Wraps one native child window and translates its events for an owner. The constructor registers
 * the window class when needed and passes the owner along as the creation parameter; the Create
 * event puts it into the window's user-data slot, where handleEvent looks it up for later events.
 * Input and focus events leave through dispatch as messages to the owner's listener, while paint
 * and timer events call the owner directly. A case that breaks out of the switch ends in the
 * native default procedure. Without a native window, the methods do nothing or answer with a
 * neutral value.
 */
#include "editor/Window.h"

#include "editor/WindowOwner.h"
#include "foundation/Logger.h"
#include "foundation/ProductDescription.h"
#include "foundation/Radio.h"
#include "foundation/System.h"
#include "platform/WindowSystem.h"

#include <algorithm>

namespace zevo
{

namespace
{

using Kind = platform::WindowEvent::Kind;

// The product description wins over the system's names when there is one. The constructor keeps
// the result in className_, so registering, creating and unregistering all use the same text.
std::string windowClassName()
{
    if (const ProductDescription* product = getProductDescription())
        return product->getMakerName() + " " + product->getPluginName();
    return System::getMakerName() + " " + System::getPluginName();
}

Point toPoint(const platform::NativePoint& point)
{
    return {point.x, point.y};
}

} // namespace

Window::Window() = default;

Window::Window(platform::WindowHandle parent, const Rect& bounds, WindowOwner* owner)
    : parent_(parent), bounds_(bounds), className_(windowClassName())
{
    platform::WindowSystem& system = platform::windowSystem();
    Logger* logger = getLogger();
    // A later window with the same class name finds it registered and skips this. A failed
    // registration is only logged; creation is still tried and reports its own failure.
    if (!system.isClassRegistered(className_))
    {
        if (logger)
            logger->log(1, "registering window class '%s' for %p", className_.c_str(), parent);
        if (!system.registerClass(className_) && logger)
            logger->log(3, "failed to register window class '%s' for %p", className_.c_str(), parent);
    }
    // Counted whether or not this object did the registering, so each window built here tries to
    // unregister the class in its destructor. A default-constructed one stays at 0 and never
    // tries.
    ++classUses_;

    platform::NativeRect native;
    bounds.copyTo(native);
    // handleEvent works on the window it is passed and not on native_, so an event delivered
    // before this assignment completes is still handled.
    native_ = system.createWindow(className_, parent, native, *this, owner);
    if (!native_)
    {
        if (logger)
            logger->log(3, "failed to create window for %p", parent);
        return;
    }
    native_->update();
    native_->trackLeave();
}

Window::~Window()
{
    if (native_)
    {
        // The native window must go before the class is unregistered below, because a class with a
        // living window cannot be removed.
        native_->destroy();
        native_.reset();
    }
    if (classUses_ > 0 && --classUses_ == 0)
        platform::windowSystem().unregisterClass(className_); // refused while other windows use it
}

platform::WindowHandle Window::getHandle() const
{
    return native_ ? native_->handle() : nullptr;
}

platform::DrawContext* Window::getDC() const
{
    return native_ ? native_->drawContext() : nullptr;
}

void Window::setUserData(WindowOwner* owner)
{
    if (native_)
        native_->setUserData(owner);
}

WindowOwner* Window::getUserData() const
{
    return native_ ? static_cast<WindowOwner*>(native_->userData()) : nullptr;
}

Rect Window::getClientRectOnScreen() const
{
    if (!native_)
        return Rect();
    const std::optional<platform::NativeRect> rect = native_->clientRectOnScreen();
    return rect ? Rect(Point(rect->left, rect->top), Point(rect->right, rect->bottom)) : Rect();
}

Point Window::clientToScreen(const Point& point) const
{
    // Without a native window the point comes back unchanged, still in client coordinates.
    return native_ ? toPoint(native_->clientToScreen({point.x, point.y})) : point;
}

void Window::setBounds(const Rect& bounds)
{
    if (!native_)
        return;
    platform::NativeRect native;
    bounds.copyTo(native);
    native_->setBounds(native);
}

void Window::setAlpha(float alpha)
{
    // The clamp comes first because converting a float outside the byte's range is undefined. An
    // alpha of 0.5 gives 127.5, cut to 127; 2.0 gives 255.
    if (native_)
        native_->setOpacity(uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

bool Window::hasFocus() const
{
    return native_ && native_->hasFocus();
}

void Window::setEnabled(bool enabled)
{
    if (native_)
        native_->setEnabled(enabled);
}

void Window::dispatch(WindowOwner& owner, int32_t id, const Point& point, MessageValue value)
{
    // An owner without a listener loses the message silently, and handleEvent still reports the
    // event as handled.
    Radio* listener = owner.getWindowListener();
    if (!listener)
        return;
    // The message lives on this stack frame, so a listener may use it only until receive returns.
    WindowMessage message(nullptr, id, listener, point, value);
    listener->receive(message);
}

int64_t Window::handleEvent(platform::NativeWindow& window, const platform::WindowEvent& event)
{
    // Null before Create, after Destroy and once the slot has been cleared, so each case that uses
    // the owner tests it first.
    auto* owner = static_cast<WindowOwner*>(window.userData());
    const Point point = toPoint(event.point);
    switch (event.kind)
    {
    case Kind::Create:
        // The slot holds a plain void pointer that is cast straight back to WindowOwner, so the
        // parameter must be a WindowOwner pointer and not one to a derived class.
        window.setUserData(const_cast<void*>(event.parameter));
        platform::setCursorShape(platform::CursorShape::Arrow);
        return 0;
    case Kind::Destroy:
        window.setUserData(nullptr);
        return 0;
    case Kind::Activate:
    case Kind::CaptureChanged:
        return 0;
    case Kind::EraseBackground:
    case Kind::SetCursor:
        return 1; // no erasing; the cursor stays as the controls set it
    case Kind::Timer:
        if (owner)
            owner->idle();
        return 0; // never passed on, whatever the timer
    case Kind::FocusGained:
        if (!owner)
            break;
        window.setFocus();
        dispatch(*owner, WindowMessage::idFocusGained, {}, {});
        return 0;
    case Kind::FocusLost:
    case Kind::MouseLeave:
        if (!owner)
            break;
        // The mouse leaving the window reaches the listener as a focus loss too; the message does
        // not tell the two apart.
        dispatch(*owner, WindowMessage::idFocusLost, {}, {});
        return 0;
    case Kind::Paint:
    {
        const platform::NativeRect update = window.updateRect();
        if (!owner || update.isEmpty())
            break;
        // Painting waits for the owner's idle.
        owner->addDirtyRect(Rect(Point(update.left, update.top), Point(update.right, update.bottom)));
        // Marks the area as painted now that its rectangle is queued; an area left invalid would
        // keep raising paint events.
        window.validate();
        return 1;
    }
    case Kind::MeasureItem:
    case Kind::DrawItem:
        if (!owner)
            break;
        // The listener gets the event's own parameter by pointer, with its const removed, and not
        // a copy.
        dispatch(*owner, event.kind == Kind::MeasureItem ? WindowMessage::idMeasureItem : WindowMessage::idDrawItem,
                 {}, MessageValue::fromPointer(const_cast<void*>(event.parameter)));
        return 0;
    case Kind::MouseMove:
        if (!owner)
            break;
        dispatch(*owner, WindowMessage::idMouseMove, point, {});
        return 0;
    case Kind::LeftDown:
    case Kind::LeftDoubleClick:
    case Kind::RightDown:
    case Kind::RightDoubleClick:
    {
        window.setFocus();
        // Taking the focus can run other handlers that clear the slot, so the owner is read again;
        // the pointer fetched at the top may be stale by now.
        owner = static_cast<WindowOwner*>(window.userData());
        if (!owner)
            break;
        // Keeps moves and the release coming here while a drag is outside the window, until the
        // button-up case lets go.
        window.setCapture();
        const int32_t id = event.kind == Kind::LeftDown          ? WindowMessage::idLeftDown
                           : event.kind == Kind::LeftDoubleClick ? WindowMessage::idLeftDoubleClick
                           : event.kind == Kind::RightDown       ? WindowMessage::idRightDown
                                                                 : WindowMessage::idRightDoubleClick;
        dispatch(*owner, id, point, {});
        return 0;
    }
    case Kind::LeftUp:
    case Kind::RightUp:
        if (!owner)
            break;
        // Let go before the dispatch, so the listener handles the release without this window
        // holding the mouse.
        window.releaseCapture();
        dispatch(*owner, event.kind == Kind::LeftUp ? WindowMessage::idLeftUp : WindowMessage::idRightUp, point, {});
        return 0;
    case Kind::Wheel:
        if (owner)
            dispatch(*owner, WindowMessage::idMouseWheel, point, MessageValue::fromInt64(event.wheelDelta));
        break; // and on to the default handling, which hands it to the parent
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::DropFiles:
    case Kind::Other:
        break; // keys reach the controls through the editor's forwarding, dropped files through OLE
    }
    return window.defaultProcedure(event);
}

} // namespace zevo
