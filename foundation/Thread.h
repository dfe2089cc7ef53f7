#pragma once

#include "foundation/Message.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace zevo
{

class Radio;

// One worker thread that sleeps until it is woken and then hands its message to the target's receive(),
// on the worker thread. A wake while a job runs is remembered, at most one: two such wakes give one
// more job. A target that answers false ends the worker. The worker notices stop() at once and, without
// a wake, within a second.
//
// The message kept is a copy of the base fields only (source, kind, id, value): targets test the kind
// and id, never cast to the message's class.
class Thread
{
public:
    // start false: the worker starts idle and waits for the first wake.
    Thread(Radio* target, const Message& message, bool start = true);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Stops the worker and waits for it to end (a target may delete its worker from inside a job: the
    // worker then ends on its own).
    virtual ~Thread();

    // 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal, 5 highest, 6 time critical; any other
    // number is normal. Raising needs privileges a plug-in does not have: it is only recorded.
    virtual void setPriority(int32_t number);
    virtual void wake();
    virtual void markIdle();
    // Clear idle: set it, false. Set while a job runs: waits for the job to end, false. Otherwise true.
    virtual bool waitIdle();
    virtual bool isIdle() const;
    // True from a wake until the job it asked for has ended: a caller that skips work while the worker
    // is busy never hands it new data before it has taken the last.
    virtual bool isBusy() const;
    virtual void start();
    virtual void stop();

    // The system priority that a number stands for, and the one last asked for.
    static int32_t systemPriority(int32_t number);
    int32_t getPriority() const;
    // True while the worker thread exists.
    bool isStarted() const { return worker_.joinable(); }

private:
    struct Shared;

    static void loop(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool startIdle_;
};

} // namespace zevo
