#pragma once

namespace zevo::platform
{

// The X display of the plug-in views that a host shows in windows on it. The first port on a display
// opens a connection of the plug-in's own and installs its window system for the rest of the process
// (of the plug-in file); the thread that attaches is the GUI thread from then on. True when the views'
// windows are on that display; false when it does not open or another display is in use.
bool useViewDisplay(const char* name);

} // namespace zevo::platform
