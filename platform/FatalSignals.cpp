/*
 * Wraps sigaction to install, query and put back a signal's action, and hands a signal on once the
 * earlier action is back.
 */
#include "platform/FatalSignals.h"

namespace zevo::platform
{

bool installFatalHandler(int signal, FatalSignalHandler handler, const sigset_t& blocked,
                         struct sigaction& previous)
{
    struct sigaction ours = {};
    ours.sa_sigaction = handler;
    ours.sa_mask = blocked;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    return sigaction(signal, &ours, &previous) == 0;
}

bool currentAction(int signal, struct sigaction& action)
{
    return sigaction(signal, nullptr, &action) == 0;
}

bool setAction(int signal, const struct sigaction& action) noexcept
{
    return sigaction(signal, &action, nullptr) == 0;
}

bool isHandledBy(const struct sigaction& action, FatalSignalHandler handler)
{
    // The flag is tested first because sa_sigaction may share storage with sa_handler.
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == handler;
}

void passOn(int signal, const siginfo_t* info) noexcept
{
    // A positive si_code marks a kernel-generated signal; a SIGSEGV sent by kill carries 0 and is
    // raised again.
    const bool fault = info && info->si_code > 0 &&
                       (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE);
    if (!fault)
        raise(signal);
}

} // namespace zevo::platform
