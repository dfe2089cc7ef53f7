/*
 * Checks the worker thread that sends a job message to its target each time it has work. Target
 * records on the worker what arrived and then runs the body chosen by the test, while the main
 * thread waits for the job count to rise. Gates hold a job open, so that the busy and idle states
 * can be checked without a race. A test must set the job body before the worker can start a job,
 * because the worker reads it without a lock.
 */
#include "foundation/Thread.h"
#include "foundation/Radio.h"
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace
{

using namespace zevo;
using namespace std::chrono_literals;

// Runs each job: counts it, notes what it got, and runs the test's job body.
class Target : public Radio
{
public:
    bool receive(Message& message) override
    {
        kind = message.getKind();
        id = message.getId();
        sliced = message.as<SystemMessage>() == nullptr;
        onWorker = std::this_thread::get_id() != mainThread;
        // Counted after the fields above are stored, so a test that has seen the new count also
        // sees what this job received.
        const int number = ++jobs;
        return job ? job(number) : true;
    }

    // Waits until at least that many jobs have run.
    void awaitJobs(int count)
    {
        // The count rises before the job body runs, so the job may still be running when this
        // returns.
        while (jobs < count)
            std::this_thread::yield();
    }

    std::function<bool(int)> job;
    std::atomic<int> jobs{0};
    std::atomic<int32_t> kind{-1}, id{-1};
    std::atomic<bool> sliced{false}, onWorker{false};
    const std::thread::id mainThread = std::this_thread::get_id();
};

// A latch a job waits on until the test opens it.
struct Gate
{
    std::promise<void> opened;
    std::shared_future<void> waiting = opened.get_future().share();
    void open() { opened.set_value(); }
    void pass() const { waiting.wait(); }
};

const SystemMessage jobMessage(nullptr, SystemMessage::idWorkerJob);

TEST(Thread, PrioritiesMapToTheSystemsAndOthersAreNormal)
{
    using namespace platform;
    const std::pair<int32_t, int32_t> table[] = {
        {0, priorityIdle},         {1, priorityLowest},      {2, priorityBelowNormal},
        {3, priorityNormal},       {4, priorityAboveNormal}, {5, priorityHighest},
        {6, priorityTimeCritical}, {9, priorityNormal},      {-1, priorityNormal},
    };
    for (const auto& [number, priority] : table)
        EXPECT_EQ(Thread::systemPriority(number), priority) << number;
    Target target;
    // Created idle and never woken, so only the priority is tested and no job runs.
    Thread worker(&target, jobMessage, false);
    worker.setPriority(1);
    EXPECT_EQ(worker.getPriority(), priorityLowest);
    worker.setPriority(9);
    EXPECT_EQ(worker.getPriority(), priorityNormal);
}

TEST(Thread, StartedWorkerRunsTheFirstJobAtOnceWithTheBaseMessage)
{
    Target target;
    Thread worker(&target, jobMessage);
    target.awaitJobs(1);
    EXPECT_EQ(target.kind, SystemMessage::kindCode);
    EXPECT_EQ(target.id, SystemMessage::idWorkerJob);
    // The target gets the kind and id of the system message, but the object can no longer be taken
    // as a SystemMessage.
    EXPECT_TRUE(target.sliced);
    EXPECT_TRUE(target.onWorker);
    EXPECT_FALSE(worker.isIdle());
}

TEST(Thread, IdleWorkerWaitsForItsFirstWake)
{
    Target target;
    Gate gate;
    target.job = [&](int)
    {
        // Keeps the job from finishing, so that the busy check after the wake cannot come too
        // late.
        gate.pass();
        return true;
    };
    Thread worker(&target, jobMessage, false);
    EXPECT_TRUE(worker.isIdle());
    EXPECT_FALSE(worker.isBusy());
    EXPECT_TRUE(worker.waitIdle()); // idle and nothing running
    worker.wake();
    // Busy from the wake on, before the worker has even taken the job.
    EXPECT_TRUE(worker.isBusy());
    EXPECT_FALSE(worker.isIdle());
    gate.open();
    target.awaitJobs(1);
    while (worker.isBusy())
        std::this_thread::yield();
    EXPECT_EQ(target.jobs, 1);
}

TEST(Thread, WakesDuringAJobGiveExactlyOneMoreJob)
{
    Target target;
    Gate first, second;
    target.job = [&](int number)
    {
        (number == 1 ? first : second).pass();
        return true;
    };
    Thread worker(&target, jobMessage);
    // Both wakes have to come while job 1 is running, otherwise they could start a job of their
    // own before it.
    target.awaitJobs(1);
    worker.wake();
    worker.wake();
    first.open();
    target.awaitJobs(2);
    EXPECT_TRUE(worker.isBusy());
    second.open();
    while (worker.isBusy())
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms); // a third job would have started by now
    EXPECT_EQ(target.jobs, 2);
}

TEST(Thread, TargetAnsweringFalseEndsTheWorker)
{
    Target target;
    target.job = [](int) { return false; };
    {
        Thread worker(&target, jobMessage);
        target.awaitJobs(1);
        worker.wake(); // runs nothing
    }
    // Read after the block, when the worker is gone, so a job started by the wake would have been
    // counted.
    EXPECT_EQ(target.jobs, 1);
}

TEST(Thread, WaitIdleWaitsForTheRunningJob)
{
    Target target;
    Gate gate;
    target.job = [&](int)
    {
        gate.pass();
        return true;
    };
    Thread worker(&target, jobMessage);
    target.awaitJobs(1);
    // With idle still clear, the call sets it and returns at once, although the gate holds the job
    // open.
    EXPECT_FALSE(worker.waitIdle()); // idle was clear: now set
    EXPECT_TRUE(worker.isIdle());
    // Now idle is set but the job still runs, so this call blocks until the gate opens. It answers
    // false because it had to wait; the call after it finds nothing running and answers true.
    auto waited = std::async(std::launch::async, [&] { return worker.waitIdle(); });
    EXPECT_EQ(waited.wait_for(20ms), std::future_status::timeout);
    gate.open();
    EXPECT_FALSE(waited.get());
    EXPECT_TRUE(worker.waitIdle());
}

TEST(Thread, StoppedOrDeletedFromItsOwnJobTheWorkerEndsCleanly)
{
    Target target;
    Thread* worker = nullptr;
    std::promise<void> deleted;
    target.job = [&](int)
    {
        delete worker;
        deleted.set_value();
        return true;
    };
    // Created idle so that the pointer is assigned before the job, which deletes through it, can
    // run.
    worker = new Thread(&target, jobMessage, false);
    worker->wake();
    EXPECT_EQ(deleted.get_future().wait_for(10s), std::future_status::ready);

    // Stopped without a wake, the worker ends at once, not after its second of waiting.
    Target idle;
    const auto before = std::chrono::steady_clock::now();
    {
        Thread sleeper(&idle, jobMessage, false);
        sleeper.stop();
        EXPECT_TRUE(sleeper.isIdle());
    }
    // The time includes the destructor at the end of the block, so the worker's whole end has to
    // fit in less than its one-second wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 900ms);
    EXPECT_EQ(idle.jobs, 0);
}

} // namespace
