#pragma once

// How a crash handler takes the fatal signals and hands them on: the stand-in for the system's
// unhandled-exception filter.

#include <csignal>

namespace zevo::platform
{

using FatalSignalHandler = void (*)(int signal, siginfo_t* info, void* context);

// Installs the handler for the signal, with the signal's information and on the thread's alternate
// stack (SA_SIGINFO | SA_ONSTACK), the signals of blocked held back while it runs. previous receives the
// action that was there. False when it could not be installed.
bool installFatalHandler(int signal, FatalSignalHandler handler, const sigset_t& blocked,
                         struct sigaction& previous);
// The signal's action now; false when it cannot be asked.
bool currentAction(int signal, struct sigaction& action);
// Async-signal-safe.
bool setAction(int signal, const struct sigaction& action) noexcept;
bool isHandledBy(const struct sigaction& action, FatalSignalHandler handler);

// From inside a handler, once the earlier action is back in place: the signal reaches that action. A
// fault of the processor comes again by itself when the handler returns, as its instruction runs again;
// a signal that was sent (raise, abort, another process) is sent again and arrives once the handler has
// returned. Async-signal-safe.
void passOn(int signal, const siginfo_t* info) noexcept;

} // namespace zevo::platform
