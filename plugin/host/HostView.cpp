/*
 * Tells the process once that the view goes; leaveProcess clears the pointer, so repeats do
 * nothing.
 */
#include "plugin/host/HostView.h"

#include "plugin/host/PTProcess.h"

namespace zevo
{

HostView::HostView(PTProcess& process) : process_(&process) {}

HostView::~HostView()
{
    leaveProcess();
}

void HostView::leaveProcess()
{
    if (process_)
        process_->viewDestroyed(this);
    process_ = nullptr;
}

} // namespace zevo
