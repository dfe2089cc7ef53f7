/*
 * Gives the framework one set of free functions over the platform layer: clocks, message boxes,
 * folders, temporary files, formatting and floating-point set-up. The product names and the
 * installation value reader are shared state behind one mutex, and callers get copies of them.
 * They have to be set before boxes are shown or folders and temporary files are asked for, because
 * titles and paths are built from them at each call. Log lines are dropped while there is no
 * logger.
 */
#include "foundation/System.h"

#include "foundation/CPUInfo.h"
#include "foundation/Error.h"
#include "foundation/Logger.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Input.h"
#include "platform/Machine.h"
#include "platform/Shell.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <locale.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <xmmintrin.h>

namespace zevo
{

int64_t currentTime()
{
    return platform::calendarSeconds();
}

double currentTimeInDays()
{
    // The fraction is kept: 129600 seconds give 1.5 days.
    return static_cast<double>(currentTime()) / 86400.0;
}

namespace System
{

namespace
{

// Guards the three values below. It is not recursive, so code that holds it must not call
// getMakerName(), getPluginName() or the setters.
std::mutex settingsLock;
std::string makerName;
std::string pluginName;
InstallationValueReader installationValues;

// The reader is copied under the lock and called after the lock is released. A reader may
// therefore take its time, or call the name getters itself, without blocking other threads or
// deadlocking. The check for an empty reader is needed because calling an empty std::function
// throws.
std::optional<std::string> installationValue(const std::string& name)
{
    InstallationValueReader reader;
    {
        std::lock_guard<std::mutex> guard(settingsLock);
        reader = installationValues;
    }
    return reader ? reader(name) : std::nullopt;
}

void log(int32_t level, const char* text)
{
    if (Logger* logger = getLogger())
        logger->logText(level, text);
}

// Asks through the dialog service and tells whether OK was the answer. Callers that must tell
// other buttons apart pass button, which receives the answer whatever it was.
bool answeredOk(platform::DialogKind kind, const std::string& text, Window* owner,
                platform::DialogButton* button = nullptr)
{
    platform::DialogRequest request;
    request.kind = kind;
    request.title = getPluginName();
    request.text = text;
    request.owner = owner;
    const platform::DialogAnswer answer = platform::DialogService::instance().ask(request);
    if (button)
        *button = answer.button;
    return answer.button == platform::DialogButton::Ok;
}

// vsnprintf in the C locale, whatever the process has set.
std::string formatInto(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
// uselocale() switches the calling thread only, so other threads and the process locale are
// untouched, and the previous locale is put back before returning. The result is what fitted in
// buffer, since vsnprintf cuts and still terminates; a formatting error gives an empty text.
std::string formatInto(char* buffer, size_t size, const char* format, va_list arguments)
{
    // Made once, on the first call, and kept for the life of the process, so formatting does not
    // build a locale each time.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = uselocale(cLocale);
    const int written = std::vsnprintf(buffer, size, format, arguments);
    uselocale(previous);
    return written < 0 ? std::string() : std::string(buffer);
}

} // namespace

void setProductNames(const std::string& maker, const std::string& plugin)
{
    std::lock_guard<std::mutex> guard(settingsLock);
    makerName = maker;
    pluginName = plugin;
}

std::string getMakerName()
{
    std::lock_guard<std::mutex> guard(settingsLock);
    return makerName;
}

std::string getPluginName()
{
    std::lock_guard<std::mutex> guard(settingsLock);
    return pluginName;
}

void setInstallationValueReader(InstallationValueReader reader)
{
    std::lock_guard<std::mutex> guard(settingsLock);
    installationValues = std::move(reader);
}

double getTime()
{
    return platform::timeSource().seconds();
}

std::string getTimeText()
{
    return platform::timeOfDayText(localTime(currentTime()));
}

std::string getDateText()
{
    return platform::dateText(localTime(currentTime()));
}

TimeOfDay getLocalTimeOfDay()
{
    // Hour, minute and second come from one reading of the clock, so they belong to the same
    // moment even when a minute or hour turns over.
    const std::tm now = localTime(currentTime());
    return {now.tm_hour, now.tm_min, now.tm_sec};
}

std::tm localTime(int64_t calendarTime)
{
    return platform::toLocalTime(calendarTime);
}

void sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int32_t getOSVersion()
{
    return osVersionCode(std::nullopt);
}

int32_t osVersionCode(const std::optional<OSVersion>& version)
{
    // A failed query returns before the log line, as there is no version to write.
    if (!version)
        return 2;
    if (Logger* logger = getLogger())
        logger->log(1, "OS version is %u.%u", version->major, version->minor);
    switch (version->major)
    {
    case 4:
        return 0;
    case 5:
        // Minor versions beyond 2 fall back to the code of 5.1: 5.2 gives 3, but 5.3 gives 2.
        return version->minor == 0 ? 1 : version->minor == 1 ? 2 : version->minor == 2 ? 3 : 2;
    case 6:
        return 4;
    default:
        return 2;
    }
}

uint32_t getProcessorCount()
{
    return platform::processorCount();
}

std::string getCPUDescription()
{
    static std::once_flag measured;
    static std::string description;
    // Threads that arrive during the first measurement wait for it and then share its text. If the
    // measurement throws, the flag stays unset and the next call measures again.
    std::call_once(measured,
                   []
                   {
                       CPUAssembly processor;
                       description = getCPUDescription(processor);
                   });
    return description;
}

std::string getCPUDescription(ICPUInfo& info)
{
    // The query has to come before the name and clock are read.
    info.query();
    return info.getName() + " @ " + std::to_string(info.getClockMHz()) + "MHz";
}

bool hasSSE2()
{
    // The same threshold as in setUpFloatingPoint(), which changes the control register only from
    // level 4 on.
    return getSIMDLevel() >= 4;
}

bool isKeyDown(int32_t key)
{
    return platform::isKeyDown(key);
}

void setCursor(int32_t shape)
{
    using platform::CursorShape;
    CursorShape cursor = CursorShape::Arrow;
    switch (shape)
    {
    case 1:
        cursor = CursorShape::Move;
        break;
    case 2:
    case 4:
    case 5:
        cursor = CursorShape::ResizeWestEast;
        break;
    case 3:
    case 6:
    case 7:
        cursor = CursorShape::ResizeNorthSouth;
        break;
    case 9:
        cursor = CursorShape::Hand;
        break;
    case 10:
        cursor = CursorShape::Wait;
        break;
    default:
        break;
    }
    platform::setCursorShape(cursor);
}

void endThread()
{
    // Ends the calling thread alone; the code after the call is not reached.
    pthread_exit(nullptr);
}

void* getLibraryFunction(const std::string& library, const std::string& function)
{
    // RTLD_NOW resolves the library's symbols here, so one that is missing makes the load fail
    // instead of a later call. The handle is not closed, which keeps the returned address valid.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? dlsym(handle, function.c_str()) : nullptr;
}

std::string getLastErrorText()
{
    // errno belongs to the calling thread and later library calls may overwrite it, so this has to
    // be called straight after the failure.
    return platform::errorText(errno);
}

void openURL(const std::string& url)
{
    const platform::UrlResult result = platform::openUrl(url);
    Logger* logger = getLogger();
    if (!logger)
        return;
    // The address is passed as an argument and not as the format, so a "%20" in it is printed as
    // it stands.
    if (result == platform::UrlResult::Refused)
        logger->log(3, "refused to open '%s': only http, https and mailto addresses are opened", url.c_str());
    else if (result == platform::UrlResult::Failed)
        logger->log(3, "could not open '%s'", url.c_str());
}

bool showMessage(const std::string& text, Window* owner)
{
    answeredOk(platform::DialogKind::Information, text, owner);
    return true;
}

bool askOkCancel(const std::string& text, Window* owner)
{
    // The sense is inverted: OK gives false, while Cancel or any other answer gives true.
    return !answeredOk(platform::DialogKind::OkCancel, text, owner);
}

int32_t askYesNoCancel(const std::string& text, Window* owner)
{
    platform::DialogButton button = platform::DialogButton::Cancel;
    answeredOk(platform::DialogKind::YesNoCancel, text, owner, &button);
    return button == platform::DialogButton::Yes ? 0 : button == platform::DialogButton::No ? 1 : 2;
}

bool showError(const std::string& text, Window* owner)
{
    answeredOk(platform::DialogKind::Error, text, owner);
    return true;
}

void fatalError(const std::string& text)
{
    // Logged before the box is asked for, so the record does not depend on the box being answered.
    log(3, text.c_str());
    showError(text + "\n\n" + getPluginName() + " will exit.");
}

std::string formatString(const char* format, ...)
{
    // The size includes the terminating zero, so at most 255 characters come back.
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatInto(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return text;
}

std::string formatShortString(const char* format, ...)
{
    // Room for 15 characters and the terminating zero.
    char buffer[16];
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatInto(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return text;
}

Folder getFolderLocation(int32_t folder)
{
    switch (folder)
    {
    case installFolder:
    case resourcesFolder:
    {
        const std::optional<std::string> install = installationValue("InstallPath");
        if (!install)
        {
            if (Logger* logger = getLogger())
                logger->logError(3, ErrorPrefsKeyNotFound(__PRETTY_FUNCTION__, "InstallPath"));
            return Folder();
        }
        Folder result(*install);
        // Without a "ResourcesDir" value the install folder itself is the answer, and that case is
        // not logged.
        if (folder == resourcesFolder)
            if (const std::optional<std::string> resources = installationValue("ResourcesDir"))
                result.append(Folder(*resources));
        return result;
    }
    case commonDataFolder:
    case documentsFolder:
    {
        // The product part is the maker's name followed by the plug-in's. The common data search
        // is given this part and its answer is used as it is, whereas the documents root has the
        // part added below.
        const Folder product = Folder(getMakerName()) + Folder(getPluginName());
        const std::string root = folder == commonDataFolder ? platform::findCommonData(product.path())
                                                            : platform::rootPath(platform::Root::Documents);
        // Without this check an empty documents root would leave a path made of the product names
        // alone.
        if (root.empty())
            return Folder();
        return folder == commonDataFolder ? Folder(root) : Folder(root) + product;
    }
    default:
        return Folder("/");
    }
}

File makeTempFile(const std::string& extension)
{
    const std::string suffix = extension.empty() ? std::string() : "." + extension;
    // mkstemps() needs the six X directly before the suffix and is told the suffix length: "txt"
    // gives ".txt", length 4. It writes the chosen name over the X in this string, so pattern
    // holds the real path afterwards.
    std::string pattern =
        platform::rootPath(platform::Root::Temp) + "/" + getPluginName() + " XXXXXX" + suffix;
    // Made exclusively with mode 0600, so nobody can plant a link under the name beforehand.
    const int descriptor = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0)
        return File();
    ::close(descriptor);
    return File(pattern);
}

bool writeSystemReport(const File&)
{
    return false;
}

bool setUp()
{
    // Native (structured) exceptions do not exist here; signals are the crash handler's business.
    log(1, "Native exception translator: not available");
    enableLowFragmentationHeap();
    // The control register belongs to a thread, so this covers the thread that runs setUp().
    // Threads already running have to call setUpFloatingPoint() themselves.
    setUpFloatingPoint();
    return true;
}

bool enableLowFragmentationHeap()
{
    log(4, "Low-fragmentation heap: not available");
    return false;
}

void setUpFloatingPoint()
{
    setUpFloatingPoint(getSIMDLevel());
}

void setUpFloatingPoint(int32_t level)
{
    if (level < 4)
    {
        log(4, "SSE2 exceptions: enabled");
        return;
    }
    log(4, "SSE2 exceptions: disabled");
    // OR leaves the exception masks and rounding mode as they were: the usual start value 0x1f80
    // becomes 0x9fc0 here and 0x9fe0 after the last step. Tiny results and inputs then count as
    // zero, which avoids the slow handling of denormals.
    _mm_setcsr(_mm_getcsr() | 0x8000u | 0x0040u); // flush to zero, denormals are zero
    log(4, "SSE2 flush to zero: enabled");
    log(4, "SSE2 denormals are zero: enabled");
    // 0x0020 is the sticky precision flag rather than its mask (0x1000, set already); setting it is
    // harmless and keeps the register as the framework has always left it.
    _mm_setcsr(_mm_getcsr() | 0x0020u);
}

} // namespace System

} // namespace zevo
