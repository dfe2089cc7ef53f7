// The framework's process-wide objects that need building, in the order they are built at load and
// destroyed, in reverse, at unload. Keep them in this one file so that order stays defined. The key
// names, separators, chunk identifiers and colours are constants and need no building at all.

#include "foundation/Globals.h"
#include "foundation/Alert.h"

#include <cmath>
#include <string>

namespace zevo
{

const float log10of2 = static_cast<float>(std::log10(2.0));

// The process controller's object (foundation/Mission.cpp) is constant-initialised like the texts and
// alerts below: all of them exist before any code of the library runs, and none uses another when it goes.

constinit std::string msgControlsLoadError;
constinit std::string msgSupportFilesMissing;
constinit std::string msgResourcesLoadError;
constinit std::string msgSettingsLoadError;

constinit Alert alertIOConfigFailed;
constinit Alert alertIOConfigChanged;
constinit Alert alertCrashReportSent;
constinit Alert alertCrashReportFailed;
constinit Alert alertUnsavedChanges;

} // namespace zevo
