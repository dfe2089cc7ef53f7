#pragma once

#include "platform/PlugInHost.h"
#include "platform/ViewDisplay.h"
#include "platform/WindowSystem.h"

#include <cstdint>

namespace zevo::platform
{

// A view of the stand-in plug-in library: the plug-in window the host shows. The library's own
// operations keep the port (a port on an X display puts the views' windows there, platform/ViewDisplay.h)
// and turn the window system once on the host's idle; a plug-in's view derives from CCustomView.
class CPlugInView : public HostedView
{
public:
    CPlugInView() = default;
    CPlugInView(const CPlugInView&) = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;
    ~CPlugInView() override = default;

    void setPort(ViewPort* port) override
    {
        port_ = port;
        if (port && port->display)
            useViewDisplay(port->display);
    }
    void draw(int32_t) override {}
    void idle(int32_t) override { windowSystem().processEvents(0.0); }
    ViewPort* getPort() const { return port_; }

private:
    ViewPort* port_ = nullptr;
};

class CCustomView : public CPlugInView
{
};

} // namespace zevo::platform
