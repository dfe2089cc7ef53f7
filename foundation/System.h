#pragma once

#include "foundation/File.h"
#include "foundation/Folder.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace zevo
{

class ICPUInfo;
class Window;

// Calendar time in seconds since 1970-01-01 UTC, and the same in days.
int64_t currentTime();
double currentTimeInDays();

// The operating system as the framework sees it.
namespace System
{

// The product's names, as its description gives them: boxes are titled with the plug-in's name and
// the support folders are named after the maker and the plug-in.
void setProductNames(const std::string& makerName, const std::string& pluginName);
std::string getMakerName();
std::string getPluginName();

// Reads an installation value ("InstallPath", "ResourcesDir"); nullopt when it is missing. The
// process controller points it at the machine preferences; unset, every value is missing.
using InstallationValueReader = std::function<std::optional<std::string>(const std::string& name)>;
void setInstallationValueReader(InstallationValueReader reader);

// Seconds on the process's monotonic time source; every timing in the framework uses it.
double getTime();
// The local time of day "hh:mm:ss" and the local date "Jun 20 2010".
std::string getTimeText();
std::string getDateText();
struct TimeOfDay
{
    int32_t hour = 0, minute = 0, second = 0;
};
TimeOfDay getLocalTimeOfDay();
std::tm localTime(int64_t calendarTime);
void sleep(uint32_t milliseconds);

struct OSVersion
{
    uint32_t major = 0, minor = 0;
};
// The framework's OS code: 0 for 4.x, 1 for 5.0, 2 for 5.1, 3 for 5.2, 4 for 6.x, else 2. This system
// has no such version, so the query fails and the code is 2.
int32_t getOSVersion();
// The code of a version; nullopt is a failed query. A version is logged first.
int32_t osVersionCode(const std::optional<OSVersion>& version);

uint32_t getProcessorCount();
// "<name> @ <clock>MHz". The first call measures the clock for a second; later calls reuse it.
std::string getCPUDescription();
std::string getCPUDescription(ICPUInfo& info);
// True when the processor has SSE2 (SIMD level 4 or more).
bool hasSSE2();

// Virtual-key codes: 16 Shift, 17 Control, 18 Alt.
bool isKeyDown(int32_t key);
// 1 move; 2, 4, 5 west-east; 3, 6, 7 north-south; 9 hand; 10 wait; anything else the arrow.
void setCursor(int32_t shape);
[[noreturn]] void endThread();
// The function of a shared library, or null.
void* getLibraryFunction(const std::string& library, const std::string& function);
// The system's text for the calling thread's last error.
std::string getLastErrorText();

// Opens a web or mail address (http, https, mailto) in the user's program; anything else is refused
// and logged.
void openURL(const std::string& url);

// Message boxes, titled with the plug-in's name and owned by the given window (or none).
bool showMessage(const std::string& text, Window* owner = nullptr);
// True when the answer is not OK.
bool askOkCancel(const std::string& text, Window* owner = nullptr);
// 0 Yes, 1 No, 2 otherwise.
int32_t askYesNoCancel(const std::string& text, Window* owner = nullptr);
bool showError(const std::string& text, Window* owner = nullptr);
// Logs the text and shows it with "<plug-in> will exit."; ends nothing itself.
void fatalError(const std::string& text);

// printf-style into 256 or 16 bytes (longer results are cut), numbers always in the C locale.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatShortString(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum SpecialFolder : int32_t
{
    installFolder = 0,
    resourcesFolder = 1,
    commonDataFolder = 2,
    documentsFolder = 3,
};
// The folder of a SpecialFolder number; "/" for any other number. Nothing is created.
Folder getFolderLocation(int32_t folder);

// A new, empty, private file in the temporary folder named after the plug-in, or an empty File.
File makeTempFile(const std::string& extension);
// There is no system report tool here: always false.
bool writeSystemReport(const File& file);

// The process set-up the controller runs once at start, on its own thread.
bool setUp();
bool enableLowFragmentationHeap();
// From SSE2 on: flush-to-zero and denormals-are-zero for the calling thread.
void setUpFloatingPoint();
void setUpFloatingPoint(int32_t simdLevel);

} // namespace System

} // namespace zevo
