#pragma once

#include "platform/Geometry.h"
#include "platform/NativeWindow.h"
#include "platform/WindowTimers.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zevo::platform
{

// The system's windowing: window classes, the windows alive, their timers and the keyboard focus. Two
// of them exist: the headless one (the process's default, drawing into images) and X11.
//
// A window class is a process-wide name; windows are made only for a registered class, and a class
// cannot be unregistered while a window of it lives (the system refuses, as Windows does).
class WindowSystem
{
public:
    WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    virtual ~WindowSystem();

    bool isClassRegistered(const std::string& name) const;
    // False when the name is empty or already registered.
    bool registerClass(const std::string& name);
    // False when the class is unknown or windows of it still live.
    bool unregisterClass(const std::string& name);
    int32_t windowsOfClass(const std::string& name) const;

    // A child window of the parent over the bounds, shown at once; its procedure receives the create
    // event with the parameter before this returns. Null when the class is not registered or the
    // system cannot make the window.
    std::unique_ptr<NativeWindow> createWindow(const std::string& className, WindowHandle parent,
                                               const NativeRect& bounds, WindowProcedure& procedure,
                                               const void* creationParameter);
    // The live window with that handle, or null.
    NativeWindow* find(WindowHandle handle) const;

    // Delivers every due window timer (platform::windowTimers) to its window as a timer event; answers
    // how many. The GUI loop calls it.
    int32_t pumpTimers();
    // One turn of the GUI loop: the events that wait, then the due window timers; answers the number
    // of events handled, -1 when the system cannot turn here. Here (no events of its own) it only
    // delivers the timers, at once.
    virtual int32_t processEvents(double timeout);

    // The window that has the keyboard focus; null when none of ours (or the system cannot say).
    virtual WindowHandle focusedWindow() const = 0;

protected:
    virtual std::unique_ptr<NativeWindow> makeWindow(WindowHandle parent, const NativeRect& bounds,
                                                     WindowProcedure& procedure) = 0;

private:
    friend class NativeWindow;
    void windowGone(NativeWindow& window);

    mutable std::mutex mutex_;
    std::map<std::string, int32_t> classes_; // name → windows alive
    std::map<WindowHandle, NativeWindow*> windows_;
};

// The window system in use: the one installed, else the process's headless one.
WindowSystem& windowSystem();
// Installs a window system (the stand-in host's X11 one); null goes back to the headless one. The
// caller keeps it alive while installed.
void setWindowSystem(WindowSystem* system);

} // namespace zevo::platform
