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

constinit std::shared_ptr<Timer> meterAnimationTimer;
constinit std::shared_ptr<Timer> spectrumAnimationTimer;
constinit std::atomic<int32_t> redrawRate{12};

// The process controller's object (foundation/Mission.cpp) is constant-initialised like the texts and
// alerts below: all of them exist before any code of the library runs, and none uses another when it goes.
// Clang cannot evaluate the standard library's empty string at compile time, so there the texts and
// alerts are built when the library loads, before any of its code runs all the same; as none uses
// another when it goes, the order of their ends does not matter.
#if defined(__clang__)
#define ZEVO_CONSTINIT_TEXT
#else
#define ZEVO_CONSTINIT_TEXT constinit
#endif

ZEVO_CONSTINIT_TEXT std::string msgControlsLoadError;
ZEVO_CONSTINIT_TEXT std::string msgSupportFilesMissing;
ZEVO_CONSTINIT_TEXT std::string msgResourcesLoadError;
ZEVO_CONSTINIT_TEXT std::string msgSettingsLoadError;

ZEVO_CONSTINIT_TEXT Alert alertIOConfigFailed;
ZEVO_CONSTINIT_TEXT Alert alertIOConfigChanged;
ZEVO_CONSTINIT_TEXT Alert alertCrashReportSent;
ZEVO_CONSTINIT_TEXT Alert alertCrashReportFailed;
ZEVO_CONSTINIT_TEXT Alert alertUnsavedChanges;

} // namespace zevo
