/*
 * Keeps the registry of window classes and live windows that the backends share, and routes timer
 * ticks to windows. createWindow has the backend make the window, records it and then sends its
 * Create event; windowGone undoes the record. One mutex guards both maps and is released before
 * events are dispatched, because a window procedure may call back into the registry.
 */
#include "platform/WindowSystem.h"

#include "platform/HeadlessWindowSystem.h"

#include <atomic>
#include <vector>

namespace zevo::platform
{

WindowSystem::~WindowSystem() = default;

bool WindowSystem::isClassRegistered(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return classes_.count(name) != 0;
}

bool WindowSystem::registerClass(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A new class starts with a window count of 0; an empty or already registered name gives
    // false.
    return !name.empty() && classes_.emplace(name, 0).second;
}

bool WindowSystem::unregisterClass(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = classes_.find(name);
    // A class that still has windows stays registered, so that windowGone finds its count.
    if (found == classes_.end() || found->second > 0)
        return false;
    classes_.erase(found);
    return true;
}

int32_t WindowSystem::windowsOfClass(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = classes_.find(name);
    return found == classes_.end() ? 0 : found->second;
}

std::unique_ptr<NativeWindow> WindowSystem::createWindow(const std::string& className, WindowHandle parent,
                                                         const NativeRect& bounds, WindowProcedure& procedure,
                                                         const void* creationParameter)
{
    if (!isClassRegistered(className))
        return nullptr;
    std::unique_ptr<NativeWindow> window = makeWindow(parent, bounds, procedure);
    if (!window)
        return nullptr;
    window->className_ = className;
    {
        // Recorded before the Create event, so the procedure can already find its own window by
        // handle while handling it.
        std::lock_guard<std::mutex> lock(mutex_);
        ++classes_[className];
        windows_[window->handle()] = window.get();
    }
    WindowEvent create{WindowEvent::Kind::Create};
    create.parameter = creationParameter;
    window->dispatch(create);
    return window;
}

NativeWindow* WindowSystem::find(WindowHandle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : found->second;
}

void WindowSystem::windowGone(NativeWindow& window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
    {
        // Matched by object address, not by handle. A window that was not recorded leaves the
        // class counts untouched.
        if (it->second != &window)
            continue;
        windows_.erase(it);
        if (auto found = classes_.find(window.className_); found != classes_.end() && found->second > 0)
            --found->second;
        return;
    }
}

int32_t WindowSystem::processEvents(double)
{
    // The base version ignores its argument, runs the timers once and reports 0 whatever they did.
    pumpTimers();
    return 0;
}

int32_t WindowSystem::pumpTimers()
{
    return windowTimers().pump(
        [this](WindowHandle handle, uint32_t id)
        {
            // Looked up at each tick, so a tick for a handle no longer in the map is dropped.
            if (NativeWindow* window = find(handle))
            {
                WindowEvent tick{WindowEvent::Kind::Timer};
                tick.timerId = id;
                window->dispatch(tick);
            }
        });
}

namespace
{

std::atomic<WindowSystem*> installed{nullptr};

} // namespace

WindowSystem& windowSystem()
{
    // Built on the first call even when another system is installed, so it is there to fall back
    // on after setWindowSystem(nullptr).
    static HeadlessWindowSystem headless;
    WindowSystem* system = installed.load();
    return system ? *system : headless;
}

void setWindowSystem(WindowSystem* system)
{
    installed.store(system);
}

} // namespace zevo::platform
