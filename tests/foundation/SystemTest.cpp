/*
 * Checks the System functions by replacing what they ask the platform for: clock, calendar, folder
 * roots, installation values, dialog answers and the URL launcher. A test installs its own source,
 * calls System, then compares the result with what the dialog service, the cursor or the log
 * capture recorded. These replacements outlive a single test, so each has to be taken back, either
 * by the fixture or by the test that set it. The floating-point tests change the thread's control
 * register and restore it through a guard object.
 */
#include "foundation/System.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Input.h"
#include "platform/Shell.h"
#include "tests/support/ForeignLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <xmmintrin.h>

using namespace zevo;
using namespace zevo::platform;
using Texts = std::vector<std::string>;

namespace
{

class SystemTest : public ::testing::Test
{
protected:
    // The product names appear in dialog titles, folder paths and temporary file names, so the
    // expected texts below depend on these two values.
    void SetUp() override
    {
        DialogService::instance().reset();
        System::setProductNames("Kelto", "Vantrel Limiter");
    }
    // Runs even when a failed ASSERT leaves a test early. The time source, the calendar seconds
    // and the URL launcher are not reset here, so a test that sets one of them must clear it
    // itself.
    void TearDown() override
    {
        DialogService::instance().reset();
        System::setInstallationValueReader(nullptr);
        overrideRoot(Root::Documents, std::nullopt);
        overrideRoot(Root::CommonAppData, std::nullopt);
        overrideRoot(Root::Temp, std::nullopt);
    }

    // Needs at least one request since the last reset, as back() on an empty list is undefined.
    static DialogRequest lastRequest() { return DialogService::instance().requests().back(); }
};

// Puts the thread's SSE control register back whatever a test did to it.
class SavedControlRegister
{
public:
    SavedControlRegister() : saved_(_mm_getcsr()) {}
    ~SavedControlRegister() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
};

} // namespace

TEST_F(SystemTest, TimeComesFromTheInstalledSources)
{
    ManualClock clock(42.5);
    setTimeSource(&clock);
    EXPECT_DOUBLE_EQ(System::getTime(), 42.5);
    clock.advance(1.25);
    EXPECT_DOUBLE_EQ(System::getTime(), 43.75);
    setTimeSource(nullptr);

    const char* zone = std::getenv("TZ");
    // The text is copied before setenv can change what the pointer refers to; later the pointer
    // only tells whether TZ was set at all.
    const std::string savedZone = zone ? zone : "";
    // The texts below are local time, so the zone is pinned to UTC, and tzset makes the C library
    // read the new value.
    setenv("TZ", "UTC0", 1);
    tzset();
    // 1277039024 is 14780 whole days and 47024 seconds, and 47024 seconds are 13 hours, 3 minutes
    // and 44 seconds.
    setCalendarSeconds(1277039024);
    EXPECT_EQ(currentTime(), 1277039024);
    EXPECT_DOUBLE_EQ(currentTimeInDays(), 1277039024.0 / 86400.0);
    EXPECT_EQ(System::getTimeText(), "13:03:44");
    EXPECT_EQ(System::getDateText(), "Jun 20 2010");
    const System::TimeOfDay time = System::getLocalTimeOfDay();
    EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 130344);
    // tm_year counts from 1900, so second 0 falls in year 70.
    EXPECT_EQ(System::localTime(0).tm_year, 70);
    setCalendarSeconds(std::nullopt);
    // A variable that was unset is removed again rather than left behind as an empty one.
    zone ? setenv("TZ", savedZone.c_str(), 1) : unsetenv("TZ");
    tzset();
}

TEST_F(SystemTest, OSVersionCodes)
{
    test::LogCapture log;
    struct Case
    {
        std::optional<System::OSVersion> version;
        int32_t code;
    };
    // Code 2 is also the fallback: 5.3, 10.0 and a failed query get the same code as 5.1, while
    // both versions with major number 4 get 0.
    const Case cases[] = {
        {System::OSVersion{4, 0}, 0}, {System::OSVersion{4, 90}, 0}, {System::OSVersion{5, 0}, 1},
        {System::OSVersion{5, 1}, 2}, {System::OSVersion{5, 2}, 3},  {System::OSVersion{5, 3}, 2},
        {System::OSVersion{6, 1}, 4}, {System::OSVersion{10, 0}, 2}, {std::nullopt, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(System::osVersionCode(c.version), c.code);
    EXPECT_EQ(System::getOSVersion(), 2);
    const Texts lines = log.texts();
    ASSERT_EQ(lines.size(), 8u); // the failed query logs nothing
    EXPECT_EQ(lines[3], "OS version is 5.1");
}

TEST_F(SystemTest, CursorShapes)
{
    const std::map<int32_t, CursorShape> expected = {
        {0, CursorShape::Arrow},
        {1, CursorShape::Move},
        {2, CursorShape::ResizeWestEast},
        {3, CursorShape::ResizeNorthSouth},
        {4, CursorShape::ResizeWestEast},
        {5, CursorShape::ResizeWestEast},
        {6, CursorShape::ResizeNorthSouth},
        {7, CursorShape::ResizeNorthSouth},
        {8, CursorShape::Arrow},
        {9, CursorShape::Hand},
        {10, CursorShape::Wait},
        {11, CursorShape::Arrow},
        {-3, CursorShape::Arrow},
    };
    for (const auto& [number, shape] : expected)
    {
        // Starts from another shape, so that a call without effect is noticed: 10 gives Wait for
        // most rows, and the row for 10 itself starts from 9, the hand.
        System::setCursor(10 - (number == 10));
        System::setCursor(number);
        EXPECT_EQ(cursorShape(), shape) << number;
    }
}

TEST_F(SystemTest, KeysAndProcessors)
{
    releaseAllKeys();
    setKeyDown(17, true);
    EXPECT_TRUE(System::isKeyDown(17));
    EXPECT_FALSE(System::isKeyDown(16));
    releaseAllKeys();
    EXPECT_GE(System::getProcessorCount(), 1u);
}

TEST_F(SystemTest, MessageBoxResults)
{
    using Button = DialogButton;
    struct Case
    {
        DialogKind kind;
        std::optional<Button> answer; // none: the headless default
        int32_t result;
    };
    // Ok and Yes give 0. Cancel gives 1 where there are two choices and 2 where No already takes
    // the 1. Without an answer, both questions end as if cancelled, and the message box gives 1
    // whatever the answer.
    const Case cases[] = {
        {DialogKind::OkCancel, Button::Cancel, 1},    {DialogKind::OkCancel, Button::Ok, 0},
        {DialogKind::OkCancel, std::nullopt, 1},      {DialogKind::YesNoCancel, Button::Yes, 0},
        {DialogKind::YesNoCancel, Button::No, 1},     {DialogKind::YesNoCancel, Button::Cancel, 2},
        {DialogKind::YesNoCancel, std::nullopt, 2},   {DialogKind::Information, std::nullopt, 1},
        {DialogKind::Information, Button::Cancel, 1}, {DialogKind::Error, std::nullopt, 1},
    };
    int window = 0;
    // Only the address matters: it has to come back unchanged in the recorded request, and the
    // test reads nothing through this pointer.
    auto* owner = reinterpret_cast<Window*>(&window);
    for (const Case& c : cases)
    {
        // The answer must be queued before the call below, which returns with the result already
        // decided.
        if (c.answer)
            DialogService::instance().script({*c.answer, "", 0, 0});
        int32_t result = -1;
        switch (c.kind)
        {
        case DialogKind::OkCancel:
            result = System::askOkCancel("Continue?", owner);
            break;
        case DialogKind::YesNoCancel:
            result = System::askYesNoCancel("Continue?", owner);
            break;
        case DialogKind::Information:
            result = System::showMessage("Continue?", owner);
            break;
        default:
            result = System::showError("Continue?", owner);
            break;
        }
        EXPECT_EQ(result, c.result);
        const DialogRequest request = lastRequest();
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.title, "Vantrel Limiter");
        EXPECT_EQ(request.text, "Continue?");
        EXPECT_EQ(request.owner, &window);
    }
}

TEST_F(SystemTest, FatalErrorLogsAndShowsTheExitNote)
{
    test::LogCapture log;
    // The percent sign has to reach both log and dialog unchanged, which shows that the text is
    // not taken as a format.
    System::fatalError("Support files are missing (100%).");
    EXPECT_EQ(log.texts(), Texts{"Support files are missing (100%)."});
    const DialogRequest request = lastRequest();
    EXPECT_EQ(request.kind, DialogKind::Error);
    EXPECT_EQ(request.owner, nullptr);
    EXPECT_EQ(request.text, "Support files are missing (100%).\n\nVantrel Limiter will exit.");
}

TEST_F(SystemTest, OpenURLRefusesWhatIsNoWebOrMailAddress)
{
    test::LogCapture log;
    std::vector<std::string> opened;
    setUrlLauncher(
        [&](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    System::openURL("https://kelto.example/manual");
    System::openURL("C:\\Windows\\system32\\calc.exe");
    System::openURL("file:///home/user/.bashrc");
    // The launcher refers to locals of this test, so it is removed before they go out of scope.
    setUrlLauncher(nullptr);
    EXPECT_EQ(opened, Texts{"https://kelto.example/manual"});
    const Texts lines = log.texts();
    // One log line for each of the two refused addresses; the accepted one leaves no line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("C:\\Windows\\system32\\calc.exe"), std::string::npos);
}

TEST_F(SystemTest, FormattingIsBoundedAndIgnoresTheLocale)
{
    const std::string longText(300, 'x');
    // The long form keeps at most 255 characters and the short form 15. What goes beyond is cut
    // without an error.
    EXPECT_EQ(System::formatString("%s", longText.c_str()), std::string(255, 'x'));
    EXPECT_EQ(System::formatShortString("%s", longText.c_str()), std::string(15, 'x'));
    EXPECT_EQ(System::formatShortString("%02d:%02d:%02d", 9, 5, 0), "09:05:00");
    // Comes after the length checks, so those still run on a system where the locale cannot be
    // made and the rest is skipped.
    test::ForeignLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale compiler";
    EXPECT_EQ(System::formatString("%.2f|%g", 1.5, 0.25), "1.50|0.25");
}

TEST_F(SystemTest, SpecialFolders)
{
    test::TestFolder folder;
    overrideRoot(Root::Documents, folder.str() + "/Documents");
    overrideRoot(Root::CommonAppData, folder.str() + "/share");
    std::map<std::string, std::string> values = {{"InstallPath", "/opt/kelto/vantrel"}};
    // The reader looks into the map by reference, so the changes made to values in the loop below
    // count at the next call.
    System::setInstallationValueReader(
        [&](const std::string& name) -> std::optional<std::string>
        {
            const auto it = values.find(name);
            return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    struct Case
    {
        std::optional<std::string> resourcesDir;
        int32_t number;
        std::string path;
    };
    // Folder 1 is the install path unless ResourcesDir is given: a relative value is appended to
    // the install path, an absolute one replaces it. Folder 0 ignores ResourcesDir. Unknown
    // numbers give the root folder.
    const Case cases[] = {
        {std::nullopt, 0, "/opt/kelto/vantrel"},
        {std::nullopt, 1, "/opt/kelto/vantrel"},
        {"Resources", 0, "/opt/kelto/vantrel"},
        {"Resources", 1, "/opt/kelto/vantrel/Resources"},
        {"/srv/resources", 1, "/srv/resources"},
        {std::nullopt, 2, folder.str() + "/share/Kelto/Vantrel Limiter"},
        {std::nullopt, 3, folder.str() + "/Documents/Kelto/Vantrel Limiter"},
        {std::nullopt, 7, "/"},
        {std::nullopt, -1, "/"},
    };
    for (const Case& c : cases)
    {
        if (c.resourcesDir)
            values["ResourcesDir"] = *c.resourcesDir;
        else
            values.erase("ResourcesDir");
        // The map lives on from case to case, which is why a case without ResourcesDir has to
        // erase the earlier value first.
        EXPECT_EQ(System::getFolderLocation(c.number).path(), c.path) << c.number;
    }
    EXPECT_FALSE(Folder(folder.str() + "/Documents").exists()); // nothing is created

    // With an empty root, company and product names are not appended, so no path relative to the
    // working directory comes out.
    overrideRoot(Root::Documents, "");
    EXPECT_EQ(System::getFolderLocation(System::documentsFolder).path(), "");
}

TEST_F(SystemTest, MissingInstallPathIsLoggedAndGivesAnEmptyFolder)
{
    test::LogCapture log;
    // No installation value reader is set here, so the lookup of InstallPath finds nothing.
    const Folder install = System::getFolderLocation(System::resourcesFolder);
    EXPECT_EQ(install.path(), "");
    EXPECT_TRUE(install.getComponents().empty());
    const Texts lines = log.texts();
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 matches only at the start of the line; the rest names the place in the
    // code and is checked loosely.
    EXPECT_EQ(lines[0].rfind("!! Preferences key 'InstallPath' not found [EPKNF] at ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("System::getFolderLocation("), std::string::npos) << lines[0];
}

TEST_F(SystemTest, TempFilesArePrivateAndNew)
{
    test::TestFolder folder;
    overrideRoot(Root::Temp, folder.str());
    const File first = System::makeTempFile("dmp");
    const File second = System::makeTempFile("dmp");
    ASSERT_TRUE(first.exists());
    // Same extension and same product name, yet the second call must not return the first file.
    EXPECT_FALSE(first == second);
    EXPECT_EQ(first.folder(), Folder(folder.str()));
    EXPECT_EQ(first.name().rfind("Vantrel Limiter ", 0), 0u);
    EXPECT_EQ(first.extension(), "dmp");
    struct stat info
    {
    };
    ASSERT_EQ(stat(first.path().c_str(), &info), 0);
    // The mask leaves the permission bits: read and write for the owner, nothing for group and
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(first.size(), 0u);

    // A folder that does not exist is not created; the failure shows as a file with an empty path.
    overrideRoot(Root::Temp, folder.str() + "/missing");
    EXPECT_EQ(System::makeTempFile("dmp").path(), "");
    EXPECT_FALSE(System::writeSystemReport(first));
}

TEST_F(SystemTest, FloatingPointSetUpFromSSE2On)
{
    SavedControlRegister saved;
    test::LogCapture log;
    // The low six bits are sticky status flags that any inexact operation (logging, say) may raise.
    constexpr unsigned statusFlags = 0x3F;
    // This is the processor's default state, with all exceptions masked and no status flag set, so
    // the values below have a known start.
    _mm_setcsr(0x1F80);
    System::setUpFloatingPoint(3);
    EXPECT_EQ(_mm_getcsr() & ~statusFlags, 0x1F80u);
    System::setUpFloatingPoint(4);
    // Here 0x20 is kept in the comparison and the other five status flags are ignored. The
    // expected 0x9FE0 is 0x1F80 plus 0x8000 for flush to zero, 0x40 for denormals are zero, and
    // that 0x20.
    EXPECT_EQ(_mm_getcsr() & ~(statusFlags & ~0x20u), 0x9FE0u);
    EXPECT_EQ(log.texts(), (Texts{"SSE2 exceptions: enabled", "SSE2 exceptions: disabled",
                                  "SSE2 flush to zero: enabled", "SSE2 denormals are zero: enabled"}));
}

TEST_F(SystemTest, SetUpSaysWhatThisSystemLacks)
{
    SavedControlRegister saved;
    test::LogCapture log;
    // setUp succeeds although two of its steps are not available here; it only logs them.
    EXPECT_TRUE(System::setUp());
    EXPECT_FALSE(System::enableLowFragmentationHeap());
    const Texts lines = log.texts();
    // Five lines come from setUp and the sixth from the separate heap call, which is why the heap
    // text appears twice.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Native exception translator: not available");
    EXPECT_EQ(lines[1], "Low-fragmentation heap: not available");
    EXPECT_EQ(lines[2], "SSE2 exceptions: disabled"); // every x86-64 processor has SSE2
    EXPECT_EQ(lines[5], "Low-fragmentation heap: not available");
}

TEST_F(SystemTest, LibraryFunctionsAndErrorTexts)
{
    EXPECT_NE(System::getLibraryFunction("libc.so.6", "strlen"), nullptr);
    EXPECT_EQ(System::getLibraryFunction("libc.so.6", "noSuchFunction"), nullptr);
    EXPECT_EQ(System::getLibraryFunction("libNoSuchLibrary.so", "x"), nullptr);
    // Set directly before the call, since any library call in between could change errno.
    errno = ENOENT;
    EXPECT_EQ(System::getLastErrorText(), "No such file or directory");
}
