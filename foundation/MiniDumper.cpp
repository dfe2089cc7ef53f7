/*
 * Catches fatal signals, writes one crash dump per process and later uploads it over HTTP.
 * Construction prepares the dump path and the alternate stack and then installs the handlers,
 * because the handler itself must not allocate. On a signal, the static handler reaches the active
 * dumper through an atomic pointer, lets it write and log, then restores the action found earlier
 * and passes the signal on. The upload half runs in normal context and meets the crash half only
 * through the dump file. The modification time of the last delivered dump, kept in the user
 * preferences, decides whether a file still counts as pending.
 */
#include "foundation/MiniDumper.h"

#include "foundation/Globals.h"
#include "foundation/Logger.h"
#include "foundation/Preferences.h"
#include "foundation/ProductDescription.h"
#include "foundation/SocketConnection.h"
#include "foundation/StringUtilities.h"
#include "foundation/System.h"
#include "platform/CrashDump.h"
#include "platform/FatalSignals.h"
#include "platform/FileReplacement.h"
#include "platform/FixedText.h"
#include "platform/Folders.h"
#include "platform/SignalStack.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace zevo
{

namespace
{

// The handler has no object to ask, so the one that installed it last is kept here.
std::atomic<MiniDumper*> activeDumper{nullptr};
// What a fatal signal goes on to: the first action found that is not ours. Written before ours is
// installed.
struct sigaction restoreOnSignal[MiniDumper::signalCount];
// One dump per process: 0 none yet, 1 one is being written, 2 done.
std::atomic<int> dumpState{0};

struct CodeName
{
    uint32_t code;
    const char* name;
};

// Constant data with literal names, so the signal handler can search it without allocating or
// waiting for any initialization.
constexpr CodeName exceptionNames[] = {
    {0xC0000005, "Access violation"},
    {0x80000002, "Datatype misalignment"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single-step trap"},
    {0xC0000006, "Page error"},
    {0xC000001D, "Illegal instruction"},
    {0xC0000025, "Non-continuable exception"},
    {0xC0000026, "Invalid disposition"},
    {0xC000008C, "Array bounds exceeded"},
    {0xC000008D, "FP denormal operand"},
    {0xC000008E, "FP divide by zero"},
    {0xC000008F, "FP inexact result"},
    {0xC0000090, "FP invalid operation"},
    {0xC0000091, "FP overflow"},
    {0xC0000092, "FP stack over/underflow"},
    {0xC0000093, "FP underflow"},
    {0xC0000094, "INT divide by zero"},
    {0xC0000095, "INT overflow"},
    {0xC0000096, "Priviledged instruction"},
    {0xC00000FD, "Stack overflow"},
};

constexpr uint32_t accessViolation = 0xC0000005;
constexpr uint32_t stackOverflow = 0xC00000FD;
// A segmentation fault this close to the stack pointer is the stack running out.
constexpr uint64_t stackOverflowReach = 64 * 1024;

using LogLine = platform::FixedText<PATH_MAX + 96>;

// The line is built in a fixed buffer and goes through logFromSignal, not the ordinary log call,
// since this runs inside the signal handler.
void logFromHandler(const LogLine& line) noexcept
{
    if (Logger* logger = getLogger())
        logger->logFromSignal(2, line.c_str());
}

// Either form of the secret, raw or percent-encoded, masked.
std::string masked(std::string text, const std::string& secret)
{
    if (secret.empty())
        return text;
    // The raw form goes first, then the encoded one, because the request carries the secret
    // percent-encoded and a reply may echo either. The two differ only when the secret has
    // characters that need encoding.
    text = replaceAll(text, secret, "***");
    return replaceAll(text, percentEncode(secret), "***");
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A 2xx status line and the server's confirmation.
bool isConfirmation(const std::string& reply)
{
    // In "HTTP/1.1 200 OK" the minor version at index 7 is left open, index 8 is the space and 9
    // to 11 are the status. The length test covers exactly those 12 characters, so the indexing
    // stays in range.
    const bool success = reply.size() >= 12 && reply.compare(0, 7, "HTTP/1.") == 0 && reply[8] == ' ' &&
                         reply[9] == '2' && isDigit(reply[10]) && isDigit(reply[11]);
    return success && reply.find("dump received") != std::string::npos;
}

// The reply's first line, printable characters only, short.
std::string firstLine(const std::string& reply)
{
    std::string line;
    for (const char c : reply)
    {
        if (c == '\r' || c == '\n' || line.size() >= 200)
            break;
        // Control characters and bytes outside ASCII become '?', one for each byte, so the
        // server's text cannot break up a log entry.
        line += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return line;
}

} // namespace

MiniDumper::MiniDumper() : MiniDumper(&platform::nativeDumpWriter()) {}

// The alternate stack is created before install(), so it exists by the time the first handler can
// run.
MiniDumper::MiniDumper(platform::DumpWriter* writer)
    : writer_(writer), stack_(std::make_unique<platform::SignalStack>())
{
    const std::string path = dumpFile().path();
    // The strict comparison leaves room for the terminating zero that is copied along.
    if (path.size() < sizeof dumpPath_)
        std::memcpy(dumpPath_, path.c_str(), path.size() + 1);
    install();
    if (Logger* logger = getLogger())
        logger->log(2, "Minidumper: enabled");
}

// Works in two passes: first it records where each signal should go on to, then it installs our
// handler. All the handled signals are gathered in one set that goes with every installation.
void MiniDumper::install()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : handledSignals)
        sigaddset(&blocked, signal);
    for (int i = 0; i < signalCount; ++i)
    {
        struct sigaction found = {};
        // When another dumper is already installed, the action found is our own handler. Recording
        // it would make a signal be passed on to ourselves, so the earlier entry is kept.
        if (platform::currentAction(handledSignals[i], found) && !platform::isHandledBy(found, &handleSignal))
            restoreOnSignal[i] = found;
    }
    // Published before the first handler goes in, so a signal that arrives halfway through the
    // loop already finds its dumper.
    activeDumper.store(this);
    for (int i = 0; i < signalCount; ++i)
        installed_[i] =
            platform::installFatalHandler(handledSignals[i], &handleSignal, blocked, previous_[i]);
}

MiniDumper::~MiniDumper()
{
    for (int i = 0; i < signalCount; ++i)
    {
        if (!installed_[i])
            continue;
        // A handler that someone installed after ours is theirs to keep.
        struct sigaction current = {};
        // previous_ holds what this object replaced, which may be the handler of an earlier
        // dumper, whereas restoreOnSignal holds the first foreign action.
        if (platform::currentAction(handledSignals[i], current) &&
            platform::isHandledBy(current, &handleSignal))
            platform::setAction(handledSignals[i], previous_[i]);
    }
    MiniDumper* self = this;
    // Cleared only if it still points to this object, so destroying an older dumper leaves a newer
    // one active. It comes after the handlers are put back; a handler that stays reachable then
    // finds null and merely passes the signal on.
    activeDumper.compare_exchange_strong(self, nullptr);
}

File MiniDumper::dumpFile()
{
    // Without a maker name the file lies directly in the local data folder. Looking up the path
    // also creates the folder, so this belongs in normal context; the handler uses the copy in
    // dumpPath_.
    std::string folder = platform::rootPath(platform::Root::LocalAppData);
    const std::string maker = System::getMakerName();
    if (!maker.empty())
        folder += "/" + maker;
    platform::makeFolders(folder);
    return File(folder + "/" + System::getPluginName() + ".dmp");
}

uint32_t MiniDumper::exceptionCode(int signal, int code, uint64_t faultAddress, uint64_t stackPointer)
{
    // A signal that software sent (raise, abort, kill) names no fault of the processor.
    if (code <= 0)
        return 0;
    switch (signal)
    {
    case SIGSEGV:
    {
        // The larger address is reduced by the smaller because the values are unsigned. With the
        // stack pointer at 0x80000, a fault at 0x7F000 is 0x1000 away and counts as stack
        // overflow, while a fault at 0 is 0x80000 away, beyond the 0x10000 reach, and is an access
        // violation. A stack pointer of 0 never counts as overflow.
        const uint64_t distance =
            faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
        return stackPointer != 0 && distance < stackOverflowReach ? stackOverflow : accessViolation;
    }
    case SIGBUS:
        return code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (code)
        {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTINV:
            return 0xC0000090;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0;
        }
    case SIGTRAP:
        return code == TRAP_BRKPT ? 0x80000003 : code == TRAP_TRACE ? 0x80000004 : 0;
    default:
        return 0;
    }
}

const char* MiniDumper::exceptionName(uint32_t code)
{
    for (const CodeName& entry : exceptionNames)
        if (entry.code == code)
            return entry.name;
    return "Unknown exception";
}

void MiniDumper::handleSignal(int signal, siginfo_t* info, void* context)
{
    // The calls below may change errno, and the interrupted code could still read it if passing
    // the signal on returns.
    const int savedErrno = errno;
    if (MiniDumper* dumper = activeDumper.load())
        dumper->handleException(signal, info, context);
    // The recorded action must be back in place before passOn, or the signal could come straight
    // back to this handler. This happens even when no dumper is active.
    for (int i = 0; i < signalCount; ++i)
        if (handledSignals[i] == signal)
            platform::setAction(signal, restoreOnSignal[i]);
    platform::passOn(signal, info);
    errno = savedErrno;
}

int MiniDumper::handleException(int signal, const siginfo_t* info, const void* context) noexcept
{
    // The exchange from 0 to 1 lets exactly one thread write. The state never returns to 0, so
    // later signals in the process get no dump of their own.
    int expected = 0;
    if (!dumpState.compare_exchange_strong(expected, 1))
    {
        // Another thread writes the dump: give it the time to finish before the process ends.
        const timespec pause{0, 10 * 1000 * 1000};
        // Waits in 10 ms steps, at most 500 of them, so about five seconds. If the dump is already
        // finished the loop ends at once.
        for (int i = 0; i < 500 && dumpState.load() == 1; ++i)
            nanosleep(&pause, nullptr);
        return 0;
    }

    platform::CrashContext crash;
    crash.signal = signal;
    // Without signal information the code is 0, which exceptionCode turns into 0 and exceptionName
    // into "Unknown exception".
    crash.code = info ? info->si_code : 0;
    crash.faultAddress = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    crash.machineContext = context;
    crash.exceptionCode =
        exceptionCode(signal, crash.code, crash.faultAddress, platform::stackPointerOf(context));
    crash.name = exceptionName(crash.exceptionCode);
    crash.processId = platform::processIdForSignal();
    crash.threadId = platform::threadIdForSignal();

    LogLine line;
    logFromHandler(line.append("minidumper caught exception ").append(crash.name).append(", creating dump"));
    int result = 0;
    if (!writer_)
        logFromHandler(LogLine().append("DBGHELP.DLL not found"));
    else if (!writer_->isAvailable())
        logFromHandler(LogLine().append("DBGHELP.DLL too old"));
    else
    {
        // The process's own temporary file, renamed into place once the dump is whole.
        platform::FixedText<PATH_MAX + 32> temporary;
        // For process 1234 this gives the dump path followed by ".1234.tmp". Being in the same
        // folder as the target lets the finished file be renamed into place.
        temporary.append(dumpPath_).append(".").appendDecimal(crash.processId).append(".tmp");
        const int descriptor = platform::createDumpFile(temporary.c_str());
        // A negative descriptor carries the negated error number, so -13 is logged as error 13.
        if (descriptor < 0)
            logFromHandler(LogLine()
                               .append("  failed to create dump file '")
                               .append(dumpPath_)
                               .append("' (error ")
                               .appendDecimal(-descriptor)
                               .append(")"));
        else
        {
            // Zero means success for both steps. After a failed write the temporary file is
            // discarded and the write's error is kept for the log; the dump path is only touched
            // by the commit.
            int error = writer_->write(descriptor, crash);
            if (error == 0)
                error = platform::commitReplacement(descriptor, temporary.c_str(), dumpPath_);
            else
                platform::discardReplacement(descriptor, temporary.c_str());
            if (error == 0)
            {
                logFromHandler(LogLine().append("  saved dump file to '").append(dumpPath_).append("'"));
                result = 1;
            }
            else
                logFromHandler(LogLine()
                                   .append("  failed to save dump file to '")
                                   .append(dumpPath_)
                                   .append("' (error ")
                                   .appendDecimal(error)
                                   .append(")"));
        }
    }
    // Set after failures too: it releases the threads waiting above and rules out a second
    // attempt.
    dumpState.store(2);
    return result;
}

bool MiniDumper::isDumpPending() const
{
    const Preferences* user = getUserPreferences();
    // Sending counts as allowed when there are no preferences or no stored answer; only a stored
    // false forbids it.
    bool allowed = true;
    if (user)
        user->getBool("SendCrashDump", allowed);
    if (!allowed)
        return false;
    int32_t last = 0;
    if (user)
        user->getInt("LastCrashDump", last);

    File file = dumpFile();
    if (!file.exists())
        return false;
    const int64_t modified = file.modificationTime();
    // The preference holds 32 bits, so both sides are compared unsigned. A time of 3000000000 is
    // stored as -1294967296 and reads back as the same unsigned value, so that dump is not offered
    // twice. With nothing stored, last is 0.
    const bool newer =
        modified >= (int64_t(1) << 32) || static_cast<uint32_t>(modified) > static_cast<uint32_t>(last);
    // Opening is only a test of readability; sendDump opens the file again for itself.
    if (!newer || !file.openRead())
        return false;
    file.close();
    return true;
}

MiniDumper::ReportServer MiniDumper::reportServer()
{
    ReportServer server;
    server.host = defaultServerHost;
    if (const Preferences* machine = getSystemPreferences())
    {
        machine->getString("CrashReportHost", server.host);
        // The domain follows the host just read, so an installation that sets only the host gets a
        // matching Host header. A separate domain then overrides it.
        server.domain = server.host;
        machine->getString("CrashReportDomain", server.domain);
        int32_t value = 0;
        // Values outside 1 to 65535 leave the default port 80 in place; the range test also keeps
        // the narrowing cast exact. A timeout of zero or less likewise keeps the default.
        if (machine->getInt("CrashReportPort", value) && value > 0 && value <= 65535)
            server.port = static_cast<uint16_t>(value);
        if (machine->getInt("CrashReportTimeout", value) && value > 0)
            server.timeoutMilliseconds = value;
    }
    else
        server.domain = server.host;
    return server;
}

bool MiniDumper::sendDump(const std::string& user, const std::string& authorization)
{
    File file = dumpFile();
    if (!file.openRead())
        return false;
    // Taken before the upload, so if a new crash replaces the file meanwhile, the time stored
    // later belongs to the dump that was sent and the newer one stays pending.
    const int64_t modified = file.modificationTime();
    const std::string dump((std::istreambuf_iterator<char>(*file.stream())),
                           std::istreambuf_iterator<char>());
    file.close();

    const ReportServer server = reportServer();
    SocketConnection connection(server.host, server.port, server.timeoutMilliseconds);
    if (connection.isConnected())
    {
        const ProductDescription* description = getProductDescription();
        const std::string agent = description
                                      ? description->getPluginName() + "/" + description->getVersionText()
                                      : System::getPluginName();
        // The port is added to the Host header only when it is not HTTP's default, for example
        // "name:8080".
        const std::string host =
            server.port == 80 ? server.domain : server.domain + ":" + std::to_string(server.port);
        connection
            .send("POST /cgi-bin/crashdump.cgi?user=" + percentEncode(user) +
                  "&authorization=" + percentEncode(authorization) + " HTTP/1.1" + crlf)
            .send("Host: " + host + crlf)
            .send("User-Agent: " + agent + crlf)
            .send(std::string("Content-Type: application/crash-dump") + crlf)
            .send("Content-Length: ")
            .sendNumber(2 * static_cast<int64_t>(dump.size()))
            .send(crlf)
            .send(std::string("Connection: close") + crlf)
            .send(crlf)
            .send(toHexBytes(dump));
    }
    std::string reply;
    connection.receive(reply);
    // A failed connection sends nothing and also ends up here. The delivery time is stored only
    // after a confirmed reply, so after any failure the dump remains pending and can be sent
    // again.
    if (connection.isConnected() && !connection.hasFailed() && isConfirmation(reply))
    {
        if (Preferences* preferences = getUserPreferences())
            preferences->setInt("LastCrashDump", static_cast<int32_t>(static_cast<uint32_t>(modified)));
        return true;
    }
    if (Logger* logger = getLogger())
        logger->logText(1, "failed to send dump: " + masked(firstLine(reply), authorization));
    return false;
}

} // namespace zevo
