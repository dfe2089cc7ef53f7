/*
 * Runs connecting, delivering and destroying of radios on several threads at once, to show that
 * their locks neither block each other for ever nor leave a connection on one side. Each scenario
 * goes through finishesWithin, which ends the program if time runs out. One test mixes random
 * operations on shared radios, two destroy connected pairs at the same moment, and the last holds
 * a delivery open while another listener is destroyed. Flags and barriers bring the threads to the
 * critical moment together.
 */
#include "foundation/Radio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace std::chrono_literals;

// Runs the scenario on a thread of its own. A deadlock cannot be undone, so one ends the program.
void finishesWithin(std::chrono::seconds limit, const std::function<void()>& scenario)
{
    // The launch policy forces a real thread. Without it the scenario could be put off until get
    // is called, and wait_for would never report it ready.
    auto done = std::async(std::launch::async, scenario);
    if (done.wait_for(limit) != std::future_status::ready)
    {
        std::fprintf(stderr, "deadlock: the scenario did not finish within %lld s\n",
                     (long long)limit.count());
        std::fflush(stderr);
        // Leaves without running destructors. A normal return would destroy the future, whose
        // destructor waits for the stuck thread and would hang as well.
        std::_Exit(1);
    }
    // Passes on an exception thrown by the scenario, which would otherwise go unnoticed.
    done.get();
}

// Takes its own lock inside every delivery, as a handler that transmits or tunes does.
class BusyListener : public Radio
{
public:
    ~BusyListener() override { cutConnections(); }
    // Atomic because several stations can deliver to the same listener from different threads.
    std::atomic<int> heard{0};
    bool receive(Message& message) override
    {
        ++heard;
        // The answer does not matter; the call is there to take this radio's lock. It would hang
        // if the delivering thread already held that lock.
        hasStation(nullptr);
        return Radio::receive(message);
    }
};

TEST(RadioThreads, ConnectDisconnectAndTransmitFromManyThreads)
{
    finishesWithin(10s,
                   []
                   {
                       constexpr int stationCount = 4;
                       constexpr int listenerCount = 8;
                       std::vector<std::unique_ptr<Radio>> stations;
                       std::vector<std::unique_ptr<BusyListener>> listeners;
                       for (int i = 0; i < stationCount; ++i)
                           stations.push_back(std::make_unique<Radio>());
                       for (int i = 0; i < listenerCount; ++i)
                           listeners.push_back(std::make_unique<BusyListener>());

                       std::vector<std::thread> threads;
                       for (int t = 0; t < 6; ++t)
                           threads.emplace_back(
                               [&, t]
                               {
                                   // Seeding with the thread number gives each thread the same
                                   // choices in every run, though the way the threads interleave
                                   // still varies.
                                   std::mt19937 random(t);
                                   // Gives 0 to n - 1. The remainder is taken unsigned, so it
                                   // cannot be negative.
                                   auto pick = [&random](int n) { return int(random() % unsigned(n)); };
                                   for (int step = 0; step < 1500; ++step)
                                   {
                                       Radio* station = stations[pick(stationCount)].get();
                                       BusyListener* listener = listeners[pick(listenerCount)].get();
                                       switch (pick(6))
                                       {
                                       case 0:
                                           listener->tuneIn(station);
                                           break;
                                       case 1:
                                           listener->tuneOut(station);
                                           break;
                                       case 2:
                                       {
                                           Message message(station, step);
                                           station->transmit(message);
                                           break;
                                       }
                                       case 3:
                                       {
                                           // Every listener leaves inside the delivery.
                                           PluginMessage leave(station, PluginMessage::idTuneOut);
                                           // Up to eight listeners drop out during this transmit,
                                           // while other threads may be adding them again or
                                           // transmitting on the same station.
                                           station->transmit(leave);
                                           break;
                                       }
                                       case 4:
                                       {
                                           // A listener destroyed while other threads transmit to it.
                                           auto passing = std::make_unique<Radio>();
                                           passing->tuneIn(station);
                                           // The second pick may be the same station as the first,
                                           // which also covers tuning in twice.
                                           passing->tuneIn(stations[pick(stationCount)].get());
                                           // At the end of the block the passing radio dies as
                                           // both listener and station, so its destructor has
                                           // connections to cut in both directions.
                                           listener->tuneIn(passing.get());
                                           break;
                                       }
                                       default:
                                           station->disconnect();
                                           break;
                                       }
                                   }
                               });
                       for (auto& thread : threads)
                           thread.join();

                       // Checked after the join, because halfway through an operation the two
                       // sides may differ for a moment. Once all is quiet, each of the 4 x 8 pairs
                       // must agree, connected or not.
                       for (auto& station : stations)
                           for (auto& listener : listeners)
                               EXPECT_EQ(station->hasListener(listener.get()),
                                         listener->hasStation(station.get()));
                   });
}

// Pairs of radios, connected by `connect`, each pair destroyed at once: the first of it on this thread,
// the second on another.
template <class T, class Connect>
void destroyPairsOnTwoThreads(Connect connect)
{
    finishesWithin(10s,
                   [&]
                   {
                       constexpr int rounds = 300;
                       // All pairs are built and connected beforehand, so the timed part consists
                       // of nothing but deletes. Both threads then read the vector without a lock,
                       // since it no longer changes.
                       std::vector<std::pair<T*, T*>> pairs;
                       for (int i = 0; i < rounds; ++i)
                       {
                           auto* first = new T;
                           auto* second = new T;
                           connect(*first, *second);
                           pairs.emplace_back(first, second);
                       }
                       // Both threads meet here before each pair, so the two deletes of a round
                       // start together. It also keeps the threads on the same pair for all 300
                       // rounds.
                       std::barrier start(2);
                       std::thread other(
                           [&]
                           {
                               for (auto& pair : pairs)
                               {
                                   start.arrive_and_wait();
                                   delete pair.second;
                               }
                           });
                       for (auto& pair : pairs)
                       {
                           start.arrive_and_wait();
                           delete pair.first;
                       }
                       other.join();
                   });
}

TEST(RadioThreads, TwoRadiosListeningToEachOtherDestroyedAtOnce)
{
    // With a connection each way, both destructors need to reach into the other radio. If each
    // held its own lock while waiting for the other's, neither could go on.
    destroyPairsOnTwoThreads<Radio>(
        [](Radio& a, Radio& b)
        {
            a.tuneIn(&b);
            b.tuneIn(&a);
        });
}

// A class that keeps to the rule of the bus: its connections go first in its destructor.
class Member : public Radio
{
public:
    ~Member() override { cutConnections(); }
    bool receive(Message& message) override
    {
        ++heard;
        return Radio::receive(message);
    }
    // Writes to a member of this class, so a call that came after this part was destroyed would
    // touch dead memory. Cutting the connections in the destructor prevents that.
    void listenerRemoved(Radio*) override { ++removed; }

    std::atomic<int> heard{0};
    std::atomic<int> removed{0};
};

TEST(RadioThreads, AStationAndItsListenerDestroyedAtOnce)
{
    // The station is the first of each pair and dies on the scenario's thread; its listener dies
    // on the other thread.
    destroyPairsOnTwoThreads<Member>([](Member& station, Member& listener) { listener.tuneIn(&station); });
}

// Held up inside the delivery until the other radio is being destroyed, then takes that radio's lock.
class Prober : public Radio
{
public:
    ~Prober() override { cutConnections(); }
    Radio* dying = nullptr;
    std::atomic<bool> delivering{false};
    std::atomic<bool>* destroying = nullptr;

    bool receive(Message&) override
    {
        // Tells the test that the delivery is under way. The loop then keeps it open until the
        // destructor of the other radio has begun.
        delivering = true;
        while (!destroying->load())
            std::this_thread::yield();
        // Give the destructor time to reach its locks.
        std::this_thread::sleep_for(5ms);
        // The result is not used; the call takes the lock of the radio being destroyed. That radio
        // must therefore still exist, and its destructor must not hold the lock while it waits for
        // this delivery.
        dying->hasListener(nullptr);
        return true;
    }
};

class Dying : public Radio
{
public:
    explicit Dying(std::atomic<bool>* destroying) : destroying_(destroying) {}
    // The flag goes up before any connection is cut, so the waiting delivery goes on while the
    // destructor is at work.
    ~Dying() override
    {
        *destroying_ = true;
        cutConnections();
    }

private:
    std::atomic<bool>* destroying_;
};

TEST(RadioThreads, AListenerDestroyedWhileItsStationDelivers)
{
    finishesWithin(10s,
                   []
                   {
                       std::atomic<bool> destroying{false};
                       Radio station;
                       auto* dying = new Dying(&destroying);
                       // Constructed after the flag and the station, so it is destroyed before
                       // them and can still cut its connection.
                       Prober prober;
                       prober.dying = dying;
                       prober.destroying = &destroying;
                       dying->tuneIn(&station);
                       prober.tuneIn(&station);

                       std::thread transmitter(
                           [&]
                           {
                               Message message(&station, 1);
                               station.transmit(message);
                           });
                       // Without this wait the delete could finish before the transmit starts, and
                       // the two would never overlap.
                       while (!prober.delivering.load())
                           std::this_thread::yield();
                       delete dying; // waits for the delivery to end instead of blocking it
                       transmitter.join();
                       // The pointer is stale by now and is only compared with the station's
                       // entries.
                       EXPECT_FALSE(station.hasListener(prober.dying));
                       EXPECT_TRUE(station.hasListener(&prober));
                   });
}

} // namespace
