#pragma once

#include "platform/PlugInHost.h"

#include <cstdint>
#include <string>

struct _XDisplay;

namespace Vantrel::Host
{

// The host's top-level window on the X display, which a plug-in view's port points at: the view's
// windows become its children. Belongs to the thread that made it.
class EditorWindow
{
public:
    // Opens the display ($DISPLAY) and shows a window of that size and title; HostError when the
    // display does not open.
    EditorWindow(const std::string& title, int32_t width, int32_t height);
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
    ~EditorWindow();

    // The port a view attaches to: this window on this display, at the origin.
    zevo::platform::ViewPort& getPort() { return port_; }
    unsigned long getId() const { return window_; }

    // Handles the window's waiting events, waiting for one at most timeout seconds when none waits.
    // False once the user asked the window to close.
    bool pump(double timeout);

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long deleteAtom_ = 0;
    std::string displayName_;
    zevo::platform::ViewPort port_;
    bool closing_ = false;
};

} // namespace Vantrel::Host
