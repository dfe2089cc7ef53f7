/*
 * Runs a target's job on a worker thread each time it is woken. wake() sets flags and releases a
 * semaphore; loop() takes it and calls receive(). The two sides meet only in Shared, through
 * atomics and the semaphore. stop() or a false answer sets quit, loop() reports its end in ended,
 * and start() replaces a worker that has ended.
 */
#include "foundation/Thread.h"

#include "foundation/Logger.h"
#include "foundation/Radio.h"
#include "platform/Semaphore.h"
#include "platform/SignalStack.h"
#include "platform/ThreadPriority.h"

#include <system_error>

namespace zevo
{

// What the worker thread uses: it owns a share, so a target that deletes the Thread from its job
// leaves the worker nothing freed to read.
struct Thread::Shared
{
    Shared(Radio* to, const Message& job) : target(to), message(job) {}

    Radio* const target;
    Message message;
    platform::BoundedSemaphore wakeSignal{0, 1};
    std::atomic<bool> idle{true};
    std::atomic<bool> quit{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> pending{false};
    std::atomic<bool> ended{false};
    std::atomic<int32_t> priority{platform::priorityNormal};
    std::atomic<int64_t> threadId{0};
};

// start() called from here is this class's own version, even for a derived object, and the job may
// run before a derived constructor has finished.
Thread::Thread(Radio* target, const Message& message, bool start)
    : shared_(std::make_shared<Shared>(target, message)), startIdle_(!start)
{
    this->start();
}

Thread::~Thread()
{
    stop();
    if (!worker_.joinable())
        return;
    // A thread cannot join itself. Once detached, the worker finishes loop() on its own share of
    // Shared.
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}

int32_t Thread::systemPriority(int32_t number)
{
    static constexpr int32_t table[] = {
        platform::priorityIdle,         platform::priorityLowest,      platform::priorityBelowNormal,
        platform::priorityNormal,       platform::priorityAboveNormal, platform::priorityHighest,
        platform::priorityTimeCritical,
    };
    return number >= 0 && number < 7 ? table[number] : platform::priorityNormal;
}

void Thread::setPriority(int32_t number)
{
    shared_->priority = systemPriority(number);
    // An id of 0 means the worker has not registered yet. loop() stores its id before it reads the
    // priority, and here the priority is stored before the id is read, so one side applies the
    // change.
    if (const int64_t id = shared_->threadId.load())
        platform::setThreadPriority(id, shared_->priority);
}

int32_t Thread::getPriority() const
{
    return shared_->priority.load();
}

void Thread::wake()
{
    // The job it starts may delete this object before the call returns.
    const std::shared_ptr<Shared> keep = shared_;
    // The flags are set before the release; set afterwards, pending could stay true for a job
    // already taken.
    keep->idle = false;
    keep->pending = true;
    keep->wakeSignal.release();
}

void Thread::markIdle()
{
    shared_->idle = true;
}

bool Thread::waitIdle()
{
    if (!shared_->idle.exchange(true))
        return false;
    if (!shared_->busy)
        return true;
    // Must not be called from inside the job, which would wait for itself.
    while (shared_->busy)
        std::this_thread::yield();
    return false;
}

bool Thread::isIdle() const
{
    return shared_->idle.load();
}

bool Thread::isBusy() const
{
    return shared_->busy.load() || shared_->pending.load();
}

void Thread::start()
{
    if (worker_.joinable())
    {
        if (!shared_->ended)
            return;
        // A worker that ended is started afresh.
        worker_.join();
        // The old Shared still has quit set, which would end a new loop at once. Only target,
        // message and priority carry over.
        auto fresh = std::make_shared<Shared>(shared_->target, shared_->message);
        fresh->priority = shared_->priority.load();
        shared_ = std::move(fresh);
    }
    shared_->idle = true;
    try
    {
        worker_ = std::thread(&Thread::loop, shared_);
    }
    catch (const std::system_error& error)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "worker thread not started: %s", error.what());
        // worker_ stays empty, so a later start() tries again.
        return;
    }
    if (!startIdle_)
        wake();
}

void Thread::stop()
{
    if (!worker_.joinable())
        return;
    // Set before the release, so the woken worker sees it and skips any job still pending.
    shared_->quit = true;
    markIdle();
    shared_->wakeSignal.release();
}

void Thread::loop(std::shared_ptr<Shared> shared)
{
    // Room for the crash handler even when a job overflows the thread's stack.
    const platform::SignalStack signalStack;
    shared->threadId = platform::currentThreadId();
    if (shared->priority != platform::priorityNormal)
        platform::setThreadPriority(shared->threadId, shared->priority);
    while (!shared->quit)
    {
        // A timeout gives false: no job runs, and quit is checked again.
        const bool woken = shared->wakeSignal.wait(1000);
        if (shared->quit)
            break;
        if (woken)
        {
            shared->busy = true;
            shared->pending = false;
            if (shared->target && !shared->target->receive(shared->message))
                shared->quit = true;
        }
        shared->busy = false;
    }
    shared->busy = false;
    shared->pending = false;
    shared->ended = true;
}

} // namespace zevo
