#pragma once

#include "platform/PlugInHost.h"

#include <cstdint>

namespace zevo::platform
{

// A view of the stand-in plug-in library: the plug-in window the host shows. The library's own
// operations keep the port and do nothing else; a plug-in's view derives from CCustomView.
class CPlugInView : public HostedView
{
public:
    CPlugInView() = default;
    CPlugInView(const CPlugInView&) = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;
    ~CPlugInView() override = default;

    void setPort(ViewPort* port) override { port_ = port; }
    void draw(int32_t) override {}
    void idle(int32_t) override {}
    ViewPort* getPort() const { return port_; }

private:
    ViewPort* port_ = nullptr;
};

class CCustomView : public CPlugInView
{
};

} // namespace zevo::platform
