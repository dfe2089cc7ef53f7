#pragma once

#include "host/HostOptions.h"

#include <iosfwd>

namespace Vantrel::Host
{

// The program's work for one command line: the test signal, loading the plug-in, the listings, the
// instance with its state, preset and settings, the render, the state saved and the figures printed.
// Answers the exit status; a HostError propagates.
int runHost(const HostOptions& options, std::ostream& out);

} // namespace Vantrel::Host
