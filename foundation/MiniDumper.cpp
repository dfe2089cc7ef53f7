#include "foundation/MiniDumper.h"

#include "foundation/Logger.h"

#include <atomic>

namespace zevo
{

namespace
{

// The handler has no object to ask, so the one that installed it is kept here.
std::atomic<MiniDumper*> activeDumper{nullptr};
// What the active handler restores on a fatal signal; written before it is installed.
struct sigaction restoreOnSignal[MiniDumper::signalCount];

bool isOurs(const struct sigaction& action, void (*handler)(int))
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == handler;
}

} // namespace

MiniDumper::MiniDumper()
{
    struct sigaction ours = {};
    ours.sa_handler = &MiniDumper::handleSignal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESETHAND | SA_NODEFER;

    for (int i = 0; i < signalCount; ++i)
        if (sigaction(handledSignals[i], nullptr, &previous_[i]) == 0 &&
            !isOurs(previous_[i], &MiniDumper::handleSignal))
            restoreOnSignal[i] = previous_[i];
    activeDumper.store(this);
    for (int i = 0; i < signalCount; ++i)
        installed_[i] = sigaction(handledSignals[i], &ours, nullptr) == 0;

    if (Logger* logger = getLogger())
        logger->log(2, "Minidumper: enabled");
}

MiniDumper::~MiniDumper()
{
    for (int i = 0; i < signalCount; ++i)
    {
        if (!installed_[i])
            continue;
        // A handler that someone installed after ours is theirs to keep.
        struct sigaction current = {};
        if (sigaction(handledSignals[i], nullptr, &current) == 0 &&
            isOurs(current, &MiniDumper::handleSignal))
            sigaction(handledSignals[i], &previous_[i], nullptr);
    }
    MiniDumper* self = this;
    activeDumper.compare_exchange_strong(self, nullptr);
}

void MiniDumper::handleSignal(int signal)
{
    // Only async-signal-safe calls from here on.
    for (int i = 0; i < signalCount; ++i)
        if (handledSignals[i] == signal)
            sigaction(signal, &restoreOnSignal[i], nullptr);
    raise(signal);
}

} // namespace zevo
