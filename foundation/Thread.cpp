#include "foundation/Thread.h"

#include "foundation/Logger.h"
#include "foundation/Radio.h"
#include "platform/Semaphore.h"
#include "platform/ThreadPriority.h"

#include <system_error>

namespace zevo
{

// What the worker thread uses: it owns a share, so a target that deletes the Thread from its job
// leaves the worker nothing freed to read.
struct Thread::Shared
{
    Shared(Radio* target, const Message& message) : target(target), message(message) {}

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

Thread::Thread(Radio* target, const Message& message, bool start)
    : shared(std::make_shared<Shared>(target, message)), startIdle(!start)
{
    this->start();
}

Thread::~Thread()
{
    stop();
    if (!worker.joinable())
        return;
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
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
    shared->priority = systemPriority(number);
    if (const int64_t id = shared->threadId.load())
        platform::setThreadPriority(id, shared->priority);
}

int32_t Thread::getPriority() const
{
    return shared->priority.load();
}

void Thread::wake()
{
    // The job it starts may delete this object before the call returns.
    const std::shared_ptr<Shared> keep = shared;
    keep->idle = false;
    keep->pending = true;
    keep->wakeSignal.release();
}

void Thread::markIdle()
{
    shared->idle = true;
}

bool Thread::waitIdle()
{
    if (!shared->idle.exchange(true))
        return false;
    if (!shared->busy)
        return true;
    while (shared->busy)
        std::this_thread::yield();
    return false;
}

bool Thread::isIdle() const
{
    return shared->idle.load();
}

bool Thread::isBusy() const
{
    return shared->busy.load() || shared->pending.load();
}

void Thread::start()
{
    if (worker.joinable())
    {
        if (!shared->ended)
            return;
        // A worker that ended is started afresh.
        worker.join();
        auto fresh = std::make_shared<Shared>(shared->target, shared->message);
        fresh->priority = shared->priority.load();
        shared = std::move(fresh);
    }
    shared->idle = true;
    try
    {
        worker = std::thread(&Thread::loop, shared);
    }
    catch (const std::system_error& error)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "worker thread not started: %s", error.what());
        return;
    }
    if (!startIdle)
        wake();
}

void Thread::stop()
{
    if (!worker.joinable())
        return;
    shared->quit = true;
    markIdle();
    shared->wakeSignal.release();
}

void Thread::loop(std::shared_ptr<Shared> shared)
{
    shared->threadId = platform::currentThreadId();
    if (shared->priority != platform::priorityNormal)
        platform::setThreadPriority(shared->threadId, shared->priority);
    while (!shared->quit)
    {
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
