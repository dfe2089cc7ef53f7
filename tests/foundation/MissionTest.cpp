/*
 * Checks how Mission starts, signs plugins in and out, broadcasts and ends, and how MiniDumper
 * puts signal handlers in place and takes them back. Starting a Mission touches process-wide state
 * such as the logger, the product description, the random generators and the signal handlers, so
 * those bodies are plain functions run through ZEVO_IN_OWN_PROCESS. Such a body installs values
 * through InstalledProduct, usually hands over a FakeDescription, starts the Mission and then
 * compares log texts, dialogs and the global getters. The fakes report through one global that
 * outlives them. The sign-in tests skip start() and read the calls recorded by FakePlugin.
 */
#include "foundation/Mission.h"

#include "foundation/Alert.h"
#include "foundation/File.h"
#include "foundation/Logger.h"
#include "foundation/MiniDumper.h"
#include "foundation/Preferences.h"
#include "foundation/ProductDescription.h"
#include "foundation/Random.h"
#include "foundation/ResourceCache.h"
#include "foundation/System.h"
#include "platform/Calendar.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MissionFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using namespace zevo;
using namespace zevo::test;
using ::testing::ElementsAreArray;
using ::testing::Matcher;
using ::testing::MatchesRegex;
using Lines = std::vector<Matcher<std::string>>;

namespace
{

// What the fake description saw, kept outside it because the controller deletes it.
struct Observed
{
    // Stays at 1 when start() is called again after a failure, which shows that the sequence is
    // not run twice.
    int inits = 0;
    // FakeResources reads no file, so this path is the evidence of how Mission joined folder and
    // file name.
    std::string loadedPath;
    bool deleted = false;
    // Records the order of the teardown: true when the logger global was already null as the
    // description was destroyed.
    bool deletedAfterLogger = false;
};
// Nothing sets this back, so a test that reads it needs a process of its own to begin from zero
// counts.
Observed observed;

// Lets a test choose whether loading succeeds by a flag, with no good or broken resource file on
// disk.
class FakeResources : public ResourceCache
{
public:
    explicit FakeResources(bool loads) : loads_(loads) {}
    Error load(const File& file) override
    {
        // Recorded before the outcome is chosen, so a load that fails leaves its path here too.
        observed.loadedPath = file.path();
        return loads_ ? Error(NoError()) : Error(ErrorImportFailed(__PRETTY_FUNCTION__, file));
    }
    SkinCredits getSkinCredits() const override { return {}; }

private:
    bool loads_;
};

// Allocated with new and handed to setProductDescription. A Mission that started deletes it at its
// end; after a failed start it stays alive, so a test must neither delete it nor keep using its
// pointer after a successful run.
class FakeDescription : public NamedProduct
{
public:
    explicit FakeDescription(bool resourcesLoad = true) : resourcesLoad_(resourcesLoad) {}
    ~FakeDescription() override
    {
        observed.deleted = true;
        // The getter is asked during destruction because afterwards the order of the two can no
        // longer be told.
        observed.deletedAfterLogger = getLogger() == nullptr;
    }

    void init() override
    {
        ++observed.inits;
        initMessageTexts(getPluginName());
        initAlerts(getPluginName(), "support@kelto.com");
    }
    // Keeps no pointer to the new object, so ownership passes to the caller.
    ResourceCache* createResources() const override { return new FakeResources(resourcesLoad_); }

private:
    bool resourcesLoad_;
};

// Has two bases, so converting it to Radio* or to MissionMember* can give different addresses.
// This matters where a test compares pointers or looks for an address in the log.
class FakePlugin : public Radio, public MissionMember
{
public:
    void attachResources() override { events.push_back("attach"); }
    void detachResources() override { events.push_back("detach"); }
    // Copies the id and the source because the message belongs to the sender. Entry i of received
    // and entry i of sources describe the same message.
    bool receive(Message& message) override
    {
        received.push_back(message.getId());
        sources.push_back(message.getSource());
        return true;
    }

    std::vector<std::string> events;
    std::vector<int32_t> received;
    std::vector<Radio*> sources;
};

// Returns the events since the last call and leaves the plugin's list empty through the swap, so
// each check sees just what the step before it caused.
std::vector<std::string> take(FakePlugin& plugin)
{
    std::vector<std::string> events;
    events.swap(plugin.events);
    return events;
}

// Reads the current action of each signal the dumper handles as soon as it is constructed. A
// temporary HandlerSnapshot() compared with an earlier one therefore tells whether the handlers
// have changed in between.
struct HandlerSnapshot
{
    struct sigaction actions[MiniDumper::signalCount];

    HandlerSnapshot()
    {
        // With a null new action, sigaction reads the present one and changes nothing.
        for (int i = 0; i < MiniDumper::signalCount; ++i)
            sigaction(MiniDumper::handledSignals[i], nullptr, &actions[i]);
    }
    // The handler and the flags that change how it runs; the C library adds flags of its own when a
    // default action is set again.
    bool operator==(const HandlerSnapshot& other) const
    {
        const int meaningful = SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND;
        // On Linux sa_handler shares its storage with sa_sigaction, so this comparison also tells
        // three-argument handlers apart.
        for (int i = 0; i < MiniDumper::signalCount; ++i)
            if (actions[i].sa_handler != other.actions[i].sa_handler ||
                (actions[i].sa_flags & meaningful) != (other.actions[i].sa_flags & meaningful))
                return false;
        return true;
    }
};

// The lines every start writes up to the preferences, with the fake's system information.
Lines startLines()
{
    // The two patterns cover lines that hold times and must match the whole line; the plain
    // strings must be equal to theirs. The empty string is a blank line in the log.
    return {
        MatchesRegex("---- Vantrel Limiter logger started @ [0-9]{2}:[0-9]{2}:[0-9]{2} [A-Z][a-z]{2} "
                     "[0-9]{1,2} [0-9]{4} --------"),
        MatchesRegex("Vantrel Limiter 1\\.0 \\(built @ [0-9]{2}:[0-9]{2}:[0-9]{2} [A-Z][a-z]{2} [0-9]{1,2} "
                     "[0-9]{4}\\)"),
        "Build type: Test (i386)",
        "CPU: Test (x1)",
        "",
        "Low-fragmentation heap: not available",
        "SSE2 exceptions: disabled",
        "SSE2 flush to zero: enabled",
        "SSE2 denormals are zero: enabled",
    };
}

// The first list is taken by value, so appending to it leaves the caller's list as it was.
Lines operator+(Lines first, const Lines& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The log splits this text at its newlines into three entries, the middle one blank. The space at
// the end is part of the text and shows up in the last entry and in the box.
const std::string supportFilesText =
    "Vantrel Limiter is unable to continue because its support files are missing or corrupt. This may "
    "happen if you manually copied the plugin to a new system.\n\nTo fix this problem please run the "
    "Vantrel Limiter installer. ";
const std::string resourcesText =
    "Error loading resources, unable to continue.\nPlease reinstall Vantrel Limiter. ";

// Expects exactly one box so far in the process. A failed ASSERT leaves just this function, which
// protects dialogs[0], while the calling test goes on.
void expectFatalBox(const std::string& text)
{
    const std::vector<platform::DialogRequest> dialogs = InstalledProduct::dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, platform::DialogKind::Error);
    EXPECT_EQ(dialogs[0].title, "Vantrel Limiter");
    EXPECT_EQ(dialogs[0].text, text + "\n\nVantrel Limiter will exit.");
}

// --- Start ------------------------------------------------------------------------------------------

void startsAndEnds()
{
    // Declared ahead of the mission because the log is still read through it after the mission has
    // ended.
    InstalledProduct product;
    product.install({{"InstallPath", product.installFolder()}});
    setProductDescription(new FakeDescription);
    // Taken before start() so that both the change and the later return of the handlers can be
    // measured against it.
    const HandlerSnapshot before;

    // Held by pointer so that the test can end the mission at a chosen point and then look at the
    // globals.
    auto mission = std::make_unique<Mission>();
    EXPECT_EQ(getResources(), nullptr);
    EXPECT_EQ(getMiniDumper(), nullptr);
    mission->start();

    EXPECT_TRUE(mission->isStarted());
    // ElementsAreArray wants the same number and order of lines: the nine start lines and this
    // tenth one. A new log line anywhere in a normal start fails here.
    EXPECT_THAT(product.logTexts(), ElementsAreArray(startLines() + Lines{"Minidumper: enabled"}));
    EXPECT_TRUE(InstalledProduct::dialogs().empty());
    EXPECT_EQ(observed.inits, 1);
    // Neither ResourcesDir nor ResourcesXmlFile is installed, so this is the default location: the
    // install folder itself and Resources.xml.
    EXPECT_EQ(observed.loadedPath, product.installFolder() + "/Resources.xml");
    EXPECT_NE(getLogger(), nullptr);
    EXPECT_NE(getSystemPreferences(), nullptr);
    EXPECT_NE(getUserPreferences(), nullptr);
    EXPECT_NE(getResources(), nullptr);
    EXPECT_NE(getMiniDumper(), nullptr);
    EXPECT_FALSE(HandlerSnapshot() == before);
    // The seams of the services below: the product's names and the installation values.
    EXPECT_EQ(System::getPluginName(), "Vantrel Limiter");
    EXPECT_EQ(System::getFolderLocation(System::installFolder).path(), product.installFolder());

    mission.reset();

    EXPECT_EQ(getLogger(), nullptr);
    EXPECT_EQ(getSystemPreferences(), nullptr);
    EXPECT_EQ(getUserPreferences(), nullptr);
    EXPECT_EQ(getResources(), nullptr);
    EXPECT_EQ(getMiniDumper(), nullptr);
    EXPECT_EQ(getProductDescription(), nullptr);
    EXPECT_TRUE(observed.deleted);
    EXPECT_TRUE(observed.deletedAfterLogger);
    EXPECT_TRUE(HandlerSnapshot() == before);
    // The log can still be read after the logger is gone, and the stop line is the last thing in
    // it.
    EXPECT_THAT(product.logTexts().back(), MatchesRegex("---- Vantrel Limiter logger stopped @ .*"));
}

TEST(MissionStartTest, StartsOwnsAndEndsItsServices)
{
    ZEVO_IN_OWN_PROCESS(startsAndEnds());
}

// Runs start() twice over without a description, first with no logger and then with one, because
// the message goes to stderr in the first case and to the logger in the second.
void startsWithoutADescription()
{
    InstalledProduct product;
    product.install({{"InstallPath", product.installFolder()}});
    // Must come before start(); GetCapturedStderr below ends the capture and returns what was
    // written.
    testing::internal::CaptureStderr();
    Mission mission;
    mission.start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Mission::start: no product description; nothing is started\n");
    EXPECT_FALSE(mission.isStarted());
    EXPECT_EQ(getLogger(), nullptr);

    // A logger of the host's process, when there is one, gets the line.
    LogCapture log;
    Mission again;
    again.start();
    // The logged text has no newline at its end, unlike the stderr text above, and the one-element
    // list rules out further entries.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Mission::start: no product description; nothing is started"});
}

TEST(MissionStartTest, WithoutAnyDescriptionItSaysSoAndStartsNothing)
{
    ZEVO_IN_OWN_PROCESS(startsWithoutADescription());
}

// A failed start shows its text, stays not ready, does nothing when started again, and leaves its
// services in place at the end, except the crash handler.
void failsWith(const InstalledProduct::Values& installed, bool resourcesLoad, const Lines& lines,
               const std::string& boxText)
{
    InstalledProduct product;
    // The real install folder is known only once product exists, so a caller's InstallPath entry
    // is just a request to fill it in and its value is replaced. Without the entry the values are
    // installed as given, which is how the missing path is tested.
    if (installed.count("InstallPath"))
    {
        InstalledProduct::Values values = installed;
        values["InstallPath"] = product.installFolder();
        product.install(values);
    }
    else
    {
        product.install(installed);
    }
    setProductDescription(new FakeDescription(resourcesLoad));
    const HandlerSnapshot before;

    auto mission = std::make_unique<Mission>();
    mission->start();
    EXPECT_FALSE(mission->isStarted());
    EXPECT_THAT(product.logTexts(), ElementsAreArray(lines));
    expectFatalBox(boxText);

    // The second call must add nothing: the log keeps its length, the dialogs stay at one and
    // init() is not run again.
    mission->start();
    EXPECT_FALSE(mission->isStarted());
    EXPECT_EQ(product.logTexts().size(), lines.size());
    EXPECT_EQ(InstalledProduct::dialogs().size(), 1u);
    EXPECT_EQ(observed.inits, 1);

    // Kept to show that the very same logger is still registered after the mission has ended, not
    // merely that some logger is.
    Logger* logger = getLogger();
    mission.reset();
    // The handlers have to go back even after a failed start, since they would otherwise outlast
    // the MiniDumper that installed them.
    EXPECT_TRUE(HandlerSnapshot() == before);
    EXPECT_EQ(getMiniDumper(), nullptr);
    EXPECT_EQ(getLogger(), logger);
    EXPECT_NE(getProductDescription(), nullptr);
    EXPECT_FALSE(observed.deleted);
}

TEST(MissionStartTest, WithoutAnInstallPathShowsTheSupportFilesText)
{
    // With nothing installed the preferences key cannot be opened, and the missing path is then
    // reported twice, by getFolderLocation and by start(). The text after "at" is a full function
    // signature, so changing either signature means changing these lines.
    const Lines lines =
        startLines() + Lines{
                           "failed to open preferences Software\\Kelto\\Vantrel Limiter: No "
                           "such file or directory",
                           "Minidumper: enabled",
                           "!! Preferences key 'InstallPath' not found [EPKNF] at zevo::Folder "
                           "zevo::System::getFolderLocation(int32_t)",
                           "!! Preferences key 'InstallPath' not found [EPKNF] at void "
                           "zevo::Mission::start()",
                           "Vantrel Limiter is unable to continue because its support files are "
                           "missing or corrupt. This may happen if you manually copied the "
                           "plugin to a new system.",
                           "",
                           "To fix this problem please run the Vantrel Limiter installer. ",
                       };
    ZEVO_IN_OWN_PROCESS(failsWith({}, true, lines, supportFilesText));
}

// Here the preferences key opens and InstallPath is filled in; the folder never created is the one
// named by ResourcesDir. So there is no line about opening preferences and none from
// getFolderLocation, just the one from start(), followed by the same text for the user.
TEST(MissionStartTest, AnInstallFolderThatIsGoneCountsAsMissing)
{
    const Lines lines =
        startLines() + Lines{
                           "Minidumper: enabled",
                           "!! Preferences key 'InstallPath' not found [EPKNF] at void "
                           "zevo::Mission::start()",
                           "Vantrel Limiter is unable to continue because its support files are "
                           "missing or corrupt. This may happen if you manually copied the "
                           "plugin to a new system.",
                           "",
                           "To fix this problem please run the Vantrel Limiter installer. ",
                       };
    ZEVO_IN_OWN_PROCESS(
        failsWith({{"InstallPath", ""}, {"ResourcesDir", "gone"}}, true, lines, supportFilesText));
}

TEST(MissionStartTest, ResourcesThatDoNotLoadShowTheResourcesText)
{
    // The error returned by FakeResources::load does not appear itself. The log gets just the text
    // of the box, split in two at its newline.
    const Lines lines = startLines() + Lines{
                                           "Minidumper: enabled",
                                           "Error loading resources, unable to continue.",
                                           "Please reinstall Vantrel Limiter. ",
                                       };
    ZEVO_IN_OWN_PROCESS(failsWith({{"InstallPath", ""}}, false, lines, resourcesText));
}

// The banner lines come before the preference is read; everything after it below level 5 is dropped,
// the stop line too.
void startsWithLogLevel5()
{
    InstalledProduct product;
    product.install({{"InstallPath", product.installFolder()}});
    // User values have to be in place before start(), which reads them while it runs.
    product.setUserValues({{"LogLevel", "dword:00000005"}});
    setProductDescription(new FakeDescription);

    auto mission = std::make_unique<Mission>();
    mission->start();
    EXPECT_TRUE(mission->isStarted());
    mission.reset();
    // Nine lines in all: the "Minidumper: enabled" that startsAndEnds finds as the tenth is gone.
    EXPECT_THAT(product.logTexts(), ElementsAreArray(startLines()));
}

TEST(MissionStartTest, LogLevelAppliesAfterTheBanner)
{
    ZEVO_IN_OWN_PROCESS(startsWithLogLevel5());
}

void loadsTheNamedResources()
{
    InstalledProduct product;
    // The folder must exist before start(), because a ResourcesDir that is missing makes the start
    // fail. The XML file need not exist, since the fake does not open it.
    platform::makeFolders(product.installFolder() + "/res");
    product.install({{"InstallPath", product.installFolder()},
                     {"ResourcesDir", "res"},
                     {"ResourcesXmlFile", "skins/Other.xml"}});
    setProductDescription(new FakeDescription);

    Mission mission;
    mission.start();
    EXPECT_TRUE(mission.isStarted());
    // The parts are joined in the order install folder, ResourcesDir, ResourcesXmlFile, and the
    // file name may bring a folder of its own, here skins.
    EXPECT_EQ(observed.loadedPath, product.installFolder() + "/res/skins/Other.xml");
}

TEST(MissionStartTest, ResourcesComeFromTheResourcesFolderUnderTheirInstalledName)
{
    ZEVO_IN_OWN_PROCESS(loadsTheNamedResources());
}

// The generators are seeded with the calendar time by the process's first start, and only by it.
void seedsOnce()
{
    InstalledProduct product;
    product.install({{"InstallPath", product.installFolder()}});
    setProductDescription(new FakeDescription);
    // Fixes the clock so that the seed start() takes from it is known.
    platform::setCalendarSeconds(12345);

    Mission first;
    first.start();
    // The first number drawn after start() must equal the first one drawn after seeding by hand
    // with 12345, which proves both the seed and that start() used up no numbers itself.
    const uint32_t drawn = mersenneBits();
    mersenneSeed(12345);
    EXPECT_EQ(drawn, mersenneBits());

    // Puts the generator in a known state and moves the clock on. Had the second start seeded it
    // with 999, the next number would not be the first of the 777 sequence.
    mersenneSeed(777);
    platform::setCalendarSeconds(999);
    Mission second;
    second.start();
    const uint32_t after = mersenneBits();
    mersenneSeed(777);
    EXPECT_EQ(after, mersenneBits());
}

TEST(MissionStartTest, SeedsTheRandomGeneratorsOnTheFirstStartOnly)
{
    ZEVO_IN_OWN_PROCESS(seedsOnce());
}

// --- Sign-in and broadcast ----------------------------------------------------------------------------

TEST(MissionTest, TheFirstSignedInPluginHoldsTheResources)
{
    LogCapture log(2);
    Mission mission;
    FakePlugin a, b;

    mission.signIn(&a);
    mission.signIn(&b);
    // The second sign-in changes nothing for the holder: b waits in the list without an attach.
    EXPECT_EQ(mission.getCurrent(), &a);
    EXPECT_EQ(take(a), (std::vector<std::string>{"attach"}));
    EXPECT_TRUE(take(b).empty());

    // Signing out the holder detaches it and passes the resources to the next plugin in the list.
    mission.signOut(&a);
    EXPECT_EQ(mission.getCurrent(), &b);
    EXPECT_EQ(take(a), (std::vector<std::string>{"detach"}));
    EXPECT_EQ(take(b), (std::vector<std::string>{"attach"}));

    mission.signOut(&b);
    EXPECT_EQ(mission.getCurrent(), nullptr);
    EXPECT_TRUE(mission.getPlugins().empty());
    EXPECT_EQ(take(b), (std::vector<std::string>{"detach"}));

    // Builds the address as the log writes it, in lower-case hex after 0x, so address 4096 would
    // be "0x1000". The cast to Radio* picks the base whose address is logged.
    const std::string address = [](const void* p)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
        return std::string(text);
    }(static_cast<Radio*>(&a));
    const std::vector<std::string> texts = log.texts();
    // Two sign-ins and two sign-outs; entries 0 and 2 are those of a.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "plugin " + address + " signed in");
    EXPECT_EQ(texts[2], "plugin " + address + " signed out");
}

// A plugin that is not the holder leaves without a detach, yet the holder is attached again.
// attachResources can therefore be called twice with no detach between, and a plugin has to cope
// with that.
TEST(MissionTest, SigningOutAnotherPluginAttachesTheFirstAgain)
{
    Mission mission;
    FakePlugin a, b, c;
    mission.signIn(&a);
    mission.signIn(&b);
    mission.signIn(&c);
    // Throws away the attach from signing in, so the one found below can come only from signOut.
    take(a);

    mission.signOut(&b);
    EXPECT_EQ(mission.getCurrent(), &a);
    EXPECT_EQ(take(a), (std::vector<std::string>{"attach"}));
    EXPECT_TRUE(take(b).empty());
    EXPECT_EQ(mission.getPlugins(), (std::vector<MissionMember*>{&a, &c}));
}

TEST(MissionTest, BroadcastSendsTheDisconnectNoticeToEveryPluginInOrder)
{
    Mission mission;
    FakePlugin a, b;
    mission.signIn(&a);
    mission.signIn(&b);

    mission.broadcast();

    EXPECT_EQ(a.received, (std::vector<int32_t>{SystemMessage::idDisconnect}));
    EXPECT_EQ(b.received, (std::vector<int32_t>{SystemMessage::idDisconnect}));
    // The notice has no sender, so receivers must expect a null source.
    EXPECT_EQ(a.sources, (std::vector<Radio*>{nullptr}));
}

// Mission::get() hands out the same object on each call, and asking for it does not start it.
TEST(MissionTest, AnUnstartedControllerOwnsNothing)
{
    Mission mission;
    EXPECT_FALSE(mission.isStarted());
    EXPECT_EQ(&Mission::get(), &Mission::get());
    EXPECT_FALSE(Mission::get().isStarted());
}

// --- Crash handler -------------------------------------------------------------------------------------

void hostHandler(int)
{
    // _Exit may be called from a signal handler and skips destructors and exit handlers. The code
    // 42 is what the death test below looks for.
    std::_Exit(42);
}

// Gives SIGSEGV a handler that can be recognised later, so that putting back the previous one can
// be told from falling back to the default.
void installHostHandler()
{
    struct sigaction host = {};
    host.sa_handler = &hostHandler;
    sigemptyset(&host.sa_mask);
    sigaction(SIGSEGV, &host, nullptr);
}

void restoresWhatItFound()
{
    installHostHandler();
    const HandlerSnapshot before;
    {
        // The constructor installs the handlers and the end of this block puts the old ones back.
        MiniDumper dumper;
        const HandlerSnapshot during;
        for (int i = 0; i < MiniDumper::signalCount; ++i)
            EXPECT_NE(during.actions[i].sa_handler, before.actions[i].sa_handler) << i;
    }
    EXPECT_TRUE(HandlerSnapshot() == before);

    // A handler installed after ours is its owner's to keep.
    auto dumper = std::make_unique<MiniDumper>();
    // SIGFPE is taken over while the dumper is alive. On its end the dumper must leave SIG_IGN
    // there, while SIGSEGV, which nobody else touched, returns to hostHandler.
    struct sigaction later = {};
    later.sa_handler = SIG_IGN;
    sigaction(SIGFPE, &later, nullptr);
    dumper.reset();
    struct sigaction now = {};
    sigaction(SIGFPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGSEGV, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &hostHandler);
}

TEST(MiniDumperTest, PutsBackTheHandlersItFound)
{
    ZEVO_IN_OWN_PROCESS(restoresWhatItFound());
}

TEST(MiniDumperTest, AFatalSignalGoesOnToTheHandlerThatWasThere)
{
    // In this style the child process runs the test binary again instead of going on from a fork,
    // which suits a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner dumper found the outer one's handler and the outer one found the host's, so the
    // signal must pass through both before the process can exit with 42. A break at either link
    // gives another exit status.
    EXPECT_EXIT(
        {
            installHostHandler();
            MiniDumper outer;
            MiniDumper inner;
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(42), "");
}

} // namespace
