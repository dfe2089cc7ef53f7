/*
 * Crashes forked children on purpose and checks from the parent what the crash handler left: a
 * complete dump file, the right log lines and a call of the handler that was there before. The
 * order in each child is fixed: put the earlier handler in place, construct the MiniDumper, then
 * crash. The parent looks at the exit status first, then at the dump folder and the log that both
 * processes share. Further tests need no crash: they check how signals map to exception codes and
 * names, and when a dump on disk counts as pending.
 */
#include "foundation/MiniDumper.h"

#include "platform/CrashDump.h"
#include "tests/foundation/CrashFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace zevo;
using testing::Contains;
using testing::HasSubstr;

// Crashes run in forked children ("fast" death tests, so the child shares the parent's folders and log
// file); the test program itself never sees a fatal signal.

// The host's own handler, which the crash handler must still reach: it ends the process with 42.
void hostHandler(int)
{
    // Unlike exit(), _exit() may be called in a signal handler, and it runs no destructors or exit
    // handlers in the crashed child.
    _exit(42);
}

void installHostHandler()
{
    struct sigaction host = {};
    host.sa_handler = &hostHandler;
    sigemptyset(&host.sa_mask);
    for (const int signal : MiniDumper::handledSignals)
        sigaction(signal, &host, nullptr);
}

// An address no process maps; not null, so no sanitizer stops the access before the processor does.
volatile uintptr_t unmapped = 16;

// Both the address and the store are volatile, so the compiler can neither foresee the fault nor
// drop the write.
void segmentationFault()
{
    *reinterpret_cast<volatile int*>(unmapped) = 1;
}

void floatingPointDivision()
{
    // By default the division would quietly give infinity; only with this exception unmasked does
    // the processor raise SIGFPE.
    feenableexcept(FE_DIVBYZERO);
    volatile double zero = 0.0;
    volatile double result = 1.0 / zero;
    (void)result;
}

void abortion()
{
    std::abort();
}

// Deeper and deeper, each frame too big to be optimised away, until the stack runs out.
volatile int bottomless = INT_MAX;

int overflow(int depth)
{
    if (depth >= bottomless)
        return 0;
    volatile char frame[4096];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    // The frame is read after the call returns, so the compiler cannot turn the recursion into a
    // loop that needs no stack.
    return overflow(depth + 1) + frame[(depth + 1) % sizeof frame];
}

class MiniDumperCrash : public test::CrashTest
{
protected:
    void SetUp() override
    {
        CrashTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");
    }

    std::string savedLine() const { return "  saved dump file to '" + dumpPath() + "'"; }
};

TEST_F(MiniDumperCrash, EachFatalSignalLeavesOneWholeDumpAndReachesTheHostsHandler)
{
    struct Case
    {
        const char* name;
        void (*crash)();
        int signal;
        uint32_t code;
    };
    const Case cases[] = {
        {"Access violation", &segmentationFault, SIGSEGV, 0xC0000005},
        {"FP divide by zero", &floatingPointDivision, SIGFPE, 0xC000008E},
        {"Unknown exception", &abortion, SIGABRT, 0},
    };
    for (const Case& c : cases)
    {
        std::remove(dumpPath().c_str());
        EXPECT_EXIT(
            {
                installHostHandler();
                MiniDumper dumper;
                c.crash();
            },
            testing::ExitedWithCode(42), "")
            << c.name;
        // The whole folder listing is compared, so a temporary file left behind fails too.
        EXPECT_EQ(dumpFolder(), std::vector<std::string>{"Vantrel Limiter.dmp"}) << c.name;
        const test::DumpRecords dump(dumpPath());
        EXPECT_TRUE(dump.whole) << c.name;
        EXPECT_EQ(dump.tags, (std::vector<std::string>{"SIGN", "NAME", "REGS", "MAPS", "STAK", "END "}));
        // The signal is the four-byte number at offset 0 of the SIGN record, the exception code
        // the one at offset 8; for abort() that code is 0.
        EXPECT_EQ(dump.field("SIGN", 0, 4), uint64_t(c.signal)) << c.name;
        EXPECT_EQ(dump.field("SIGN", 8, 4), c.code) << c.name;
        EXPECT_EQ(dump.payloads.at("NAME"), c.name);
        EXPECT_THAT(dump.payloads.at("MAPS"), HasSubstr("[stack]"));
        EXPECT_GT(dump.payloads.at("STAK").size(), 8u) << c.name;
        EXPECT_THAT(log_.texts(),
                    Contains(std::string("minidumper caught exception ") + c.name + ", creating dump"));
    }
    EXPECT_THAT(log_.texts(), Contains(savedLine()));
}

// The overflowing thread has no stack left, so a handler can run only on an alternate one;
// otherwise the kernel would end the process with no dump. SIGSEGV is set back to its default
// first, so that once the dump is written the signal itself ends the child, as KilledBySignal
// expects.
TEST_F(MiniDumperCrash, AStackOverflowIsDumpedFromTheAlternateStack)
{
    EXPECT_EXIT(
        {
            struct sigaction system = {};
            system.sa_handler = SIG_DFL;
            sigaction(SIGSEGV, &system, nullptr);
            MiniDumper dumper;
            overflow(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const test::DumpRecords dump(dumpPath());
    EXPECT_TRUE(dump.whole);
    EXPECT_EQ(dump.payloads.at("NAME"), "Stack overflow");
    EXPECT_THAT(log_.texts(), Contains("minidumper caught exception Stack overflow, creating dump"));
}

TEST_F(MiniDumperCrash, TwoThreadsCrashingAtOnceMakeOneDump)
{
    EXPECT_EXIT(
        {
            installHostHandler();
            MiniDumper dumper;
            std::atomic<int> ready{0};
            auto crash = [&]
            {
                // Each thread counts itself in and spins until both are there, so that the two
                // faults come as close together as possible.
                ++ready;
                while (ready.load() < 2)
                {
                }
                segmentationFault();
            };
            std::thread other(crash);
            crash();
            other.join();
        },
        testing::ExitedWithCode(42), "");
    EXPECT_EQ(dumpFolder(), std::vector<std::string>{"Vantrel Limiter.dmp"});
    EXPECT_TRUE(test::DumpRecords(dumpPath()).whole);
    const std::vector<std::string> texts = log_.texts();
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "minidumper caught exception Access violation, creating dump"),
        1);
}

TEST_F(MiniDumperCrash, TwoProcessesCrashingAtOnceNeverShareAFile)
{
    // Both children block in read() until the parent puts two bytes in the pipe, one for each, so
    // they crash at nearly the same moment. The write has to come before waitpid(), or parent and
    // children would wait for each other.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (pid_t& child : children)
    {
        child = fork();
        if (child == 0)
        {
            installHostHandler();
            MiniDumper dumper;
            char byte;
            if (read(go[0], &byte, 1) == 1)
                segmentationFault();
            // Reached only if the read fails; it keeps the child from running on into the parent's
            // part of the test.
            _exit(1);
        }
    }
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    for (const pid_t child : children)
    {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42);
    }
    close(go[0]);
    close(go[1]);
    // Both dumps are meant for the same file name. One file must remain, and it must be complete,
    // not a mixture of the two.
    EXPECT_EQ(dumpFolder(), std::vector<std::string>{"Vantrel Limiter.dmp"});
    EXPECT_TRUE(test::DumpRecords(dumpPath()).whole);
}

// A writer that fails, or says that it cannot write here.
class BrokenWriter : public platform::DumpWriter
{
public:
    explicit BrokenWriter(bool available) : available_(available) {}
    bool isAvailable() const noexcept override { return available_; }
    int write(int descriptor, const platform::CrashContext&) noexcept override
    {
        // Four bytes do reach the file before the error is answered, so the dumper is left with a
        // partial file that it has to remove.
        return ::write(descriptor, "half", 4) == 4 ? EIO : errno;
    }

private:
    bool available_;
};

TEST_F(MiniDumperCrash, AFailedDumpIsLoggedAndLeavesNothing)
{
    BrokenWriter failing(true), unavailable(false);
    struct Case
    {
        platform::DumpWriter* writer;
        std::string line;
    };
    // A null writer, one that reports itself unavailable and one that fails each have a log line
    // of their own. EIO is 5 on Linux, hence the error 5.
    const Case cases[] = {
        {nullptr, "DBGHELP.DLL not found"},
        {&unavailable, "DBGHELP.DLL too old"},
        {&failing, "  failed to save dump file to '" + dumpPath() + "' (error 5)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EXIT(
            {
                installHostHandler();
                MiniDumper dumper(c.writer);
                segmentationFault();
            },
            testing::ExitedWithCode(42), "");
        EXPECT_THAT(log_.texts(), Contains(c.line));
        EXPECT_TRUE(dumpFolder().empty()) << c.line;
    }
}

TEST_F(MiniDumperCrash, ADumpFileThatCannotBeMadeIsLogged)
{
    // The user's folder lies below a plain file, so no dump file can be created there.
    const std::string blocker = folder_.str() + "/blocker";
    std::ofstream(blocker) << "x";
    platform::overrideRoot(platform::Root::LocalAppData, blocker);
    const std::string path = blocker + "/Kelto/Vantrel Limiter.dmp";
    EXPECT_EXIT(
        {
            installHostHandler();
            MiniDumper dumper;
            segmentationFault();
        },
        testing::ExitedWithCode(42), "");
    EXPECT_THAT(log_.texts(), Contains("  failed to create dump file '" + path + "' (error " +
                                       std::to_string(ENOTDIR) + ")"));
}

TEST(MiniDumper, NamesCrashesAfterTheTable)
{
    struct Case
    {
        int signal, code;
        uint64_t address, stack;
        const char* name;
    };
    // Each row goes through both steps, signal to code and code to name. In the second row the
    // fault lies 64 bytes below the given stack address, which makes it a stack overflow, while
    // address 16 in the first is far from the stack. SI_TKILL marks a signal sent by a process,
    // not a fault, so that SIGSEGV stays unknown.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 16, 0x7ff000000000, "Access violation"},
        {SIGSEGV, SEGV_ACCERR, 0x7ff000000000 - 64, 0x7ff000000000, "Stack overflow"},
        {SIGSEGV, SI_TKILL, 16, 0, "Unknown exception"},
        {SIGBUS, BUS_ADRALN, 0, 0, "Datatype misalignment"},
        {SIGBUS, BUS_ADRERR, 0, 0, "Page error"},
        {SIGBUS, BUS_OBJERR, 0, 0, "Page error"},
        {SIGILL, ILL_ILLOPC, 0, 0, "Illegal instruction"},
        {SIGILL, ILL_PRVOPC, 0, 0, "Priviledged instruction"},
        {SIGILL, ILL_PRVREG, 0, 0, "Priviledged instruction"},
        {SIGFPE, FPE_INTDIV, 0, 0, "INT divide by zero"},
        {SIGFPE, FPE_INTOVF, 0, 0, "INT overflow"},
        {SIGFPE, FPE_FLTDIV, 0, 0, "FP divide by zero"},
        {SIGFPE, FPE_FLTOVF, 0, 0, "FP overflow"},
        {SIGFPE, FPE_FLTUND, 0, 0, "FP underflow"},
        {SIGFPE, FPE_FLTRES, 0, 0, "FP inexact result"},
        {SIGFPE, FPE_FLTINV, 0, 0, "FP invalid operation"},
        {SIGFPE, FPE_FLTSUB, 0, 0, "Array bounds exceeded"},
        {SIGTRAP, TRAP_BRKPT, 0, 0, "Breakpoint"},
        {SIGTRAP, TRAP_TRACE, 0, 0, "Single-step trap"},
        {SIGABRT, SI_TKILL, 0, 0, "Unknown exception"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(
            MiniDumper::exceptionName(MiniDumper::exceptionCode(c.signal, c.code, c.address, c.stack)),
            c.name)
            << c.signal << "/" << c.code;
    // These codes are looked up directly, since no row above leads to them. The last one has no
    // name of its own and gets the fallback text.
    for (const auto& [code, name] :
         std::vector<std::pair<uint32_t, const char*>>{{0xC0000025, "Non-continuable exception"},
                                                       {0xC0000026, "Invalid disposition"},
                                                       {0xC000008D, "FP denormal operand"},
                                                       {0xC0000092, "FP stack over/underflow"},
                                                       {0xE06D7363, "Unknown exception"}})
        EXPECT_STREQ(MiniDumper::exceptionName(code), name);
}

class MiniDumperPending : public test::CrashTest
{
protected:
    void plant(int64_t modified)
    {
        writeDump("dump");
        struct timespec times[2] = {{modified, 0}, {modified, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dumpPath().c_str(), times, 0), 0);
    }
};

TEST_F(MiniDumperPending, ANewerReadableDumpThatMaySendIsPending)
{
    MiniDumper dumper;
    EXPECT_FALSE(dumper.isDumpPending()); // no dump

    struct Case
    {
        int64_t modified;
        std::optional<int32_t> last;
        std::optional<bool> send;
        bool pending;
    };
    // Only a dump newer than the stored time counts: 1000 against 999 does, against 1000 does not.
    // With no stored time, the dump counts as new. Cut to 32 bits, the fifth row would be 5, older
    // than 10, so the file time has to stay 64 bits wide. A missing send setting means yes.
    const Case cases[] = {
        {1000, std::nullopt, std::nullopt, true},
        {1000, 1000, std::nullopt, false},
        {1000, 999, std::nullopt, true},
        {1000, -1, std::nullopt, false},                  // compared as unsigned: 4294967295
        {(int64_t(1) << 32) + 5, 10, std::nullopt, true}, // beyond 32 bits: always newer
        {1000, std::nullopt, false, false},
        {1000, std::nullopt, true, true},
    };
    for (const Case& c : cases)
    {
        // An absent setting differs from a stored one, so both are deleted first; otherwise a
        // value from the row before would stay in force.
        preferences_->deleteValue("LastCrashDump");
        preferences_->deleteValue("SendCrashDump");
        if (c.last)
            preferences_->setInt("LastCrashDump", *c.last);
        if (c.send)
            preferences_->setBool("SendCrashDump", *c.send);
        plant(c.modified);
        EXPECT_EQ(dumper.isDumpPending(), c.pending) << c.modified << " " << c.last.value_or(0);
    }
}

TEST_F(MiniDumperPending, TheDumpFileIsNamedAfterTheProductAndItsFolderMade)
{
    const File file = MiniDumper::dumpFile();
    EXPECT_EQ(file.path(), dumpPath());
    // The folder has to exist as soon as dumpFile() has answered, although this test writes no
    // dump.
    EXPECT_TRUE(std::filesystem::is_directory(folder_.str() + "/state/Kelto"));
}

} // namespace
