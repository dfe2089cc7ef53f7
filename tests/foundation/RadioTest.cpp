/*
 * Checks the rules of the Radio bus: connecting by pointer and by parameter name, delivery,
 * settings found through parents, default message handling, destruction, copying and named values.
 * Most tests connect a few local radios, send or change something, then compare hasListener on the
 * station with hasStation on the listener, because a connection is stored on both sides. Journals
 * and log lines are compared where order matters. Apart from one reader thread near the end,
 * everything runs on the test's own thread.
 */
#include "foundation/Radio.h"
#include "foundation/Logger.h"

#include "RadioFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using test::FakeModule;
using test::FakeTree;
using test::Recorder;

// Carries no source and no special kind, so the default handling leaves connections as they are
// and a test sees the delivery alone.
Message plain(int32_t id)
{
    return Message(nullptr, id);
}

TEST(Radio, TransmitReachesEveryListenerOnceInAddressOrder)
{
    Radio station;
    Message toNobody = plain(1);
    // A station without listeners reports success, not an error.
    EXPECT_EQ(station.transmit(toNobody), NoError());

    std::vector<std::string> journal;
    Recorder first(&journal, "a"), second(&journal, "b"), third(&journal, "c");
    std::vector<Recorder*> byAddress = {&first, &second, &third};
    for (Recorder* listener : byAddress)
        listener->tuneIn(&station);
    // Drops whatever connecting may have written, so that the journal holds deliveries alone.
    journal.clear();

    Message message = plain(42);
    EXPECT_EQ(station.transmit(message), NoError());
    // The language promises no address order for separate locals, so the expected order is worked
    // out at run time from the pointers instead of being written down as a, b, c.
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<std::string> expected;
    for (Recorder* listener : byAddress)
    {
        EXPECT_EQ(listener->received, std::vector<int32_t>{42});
        expected.push_back((listener == &first    ? "a"
                            : listener == &second ? "b"
                                                  : "c") +
                           std::string(" receive 42"));
    }
    EXPECT_EQ(journal, expected);
}

TEST(Radio, AddingTwiceRunsTheHooksAgainButDeliversOnce)
{
    std::vector<std::string> journal;
    Recorder station(&journal, "station");
    Recorder listener;
    station.addListener(&listener);
    station.addListener(&listener);
    // Each addListener first runs the removal hook and then the added hook, even when there was
    // nothing to remove. Two calls therefore give four entries.
    EXPECT_EQ(journal, (std::vector<std::string>{"station removed", "station added", "station removed",
                                                 "station added"}));
    Message message = plain(7);
    station.transmit(message);
    // The listener is held once however often it is added, so one transmit gives one delivery and
    // not two.
    EXPECT_EQ(listener.received.size(), 1u);

    journal.clear();
    Radio stranger;
    // Removing a radio that never listened is no error, and the removal hook runs all the same.
    EXPECT_EQ(station.removeListener(&stranger), NoError());
    EXPECT_EQ(journal, std::vector<std::string>{"station removed"});
}

TEST(Radio, ConnectionsAreKeptOnBothSides)
{
    Radio station, listener;
    listener.tuneIn(&station);
    EXPECT_TRUE(station.hasListener(&listener));
    EXPECT_TRUE(listener.hasStation(&station));
    listener.tuneOut(&station);
    EXPECT_FALSE(station.hasListener(&listener));
    EXPECT_FALSE(listener.hasStation(&station));

    listener.tuneIn(&station);
    // The station still lists the listener after this call, while the listener has lost its record
    // of the station.
    listener.forgetStation(&station); // one side only
    EXPECT_TRUE(station.hasListener(&listener));
    EXPECT_FALSE(listener.hasStation(&station));
    // Clears the half that is left on the station, which the listener no longer knows of, before
    // both are destroyed.
    station.removeListener(&listener);
}

// A listener whose handler runs some action on the delivering thread.
class Actor : public Recorder
{
public:
    std::function<void()> action;
    bool receive(Message& message) override
    {
        // The id is recorded before the action runs, so the count is right whatever the action
        // does to the bus.
        Recorder::receive(message);
        // The action is taken out of the member before it is called. It therefore runs once, and a
        // later or nested delivery finds it empty.
        if (action)
            std::exchange(action, nullptr)();
        return true;
    }
};

TEST(Radio, ListenersThatLeaveDuringADeliveryAreSkipped)
{
    // Every listener tunes out of the source on receipt of this notice.
    Radio station;
    // Each of the three changes the station's set of listeners while transmit is still going
    // through it. All must hear the notice once, so a removal may not make the loop skip the next
    // one.
    Recorder listeners[3];
    for (auto& listener : listeners)
        listener.tuneIn(&station);
    // The source is the station itself: the default receive tunes out of the source that the
    // message names.
    PluginMessage tuneOut(&station, PluginMessage::idTuneOut);
    station.transmit(tuneOut);
    for (auto& listener : listeners)
    {
        EXPECT_EQ(listener.received.size(), 1u);
        EXPECT_FALSE(station.hasListener(&listener));
        EXPECT_FALSE(listener.hasStation(&station));
    }

    // The first one to hear destroys all the others, whoever they are.
    std::vector<std::unique_ptr<Actor>> actors;
    for (int i = 0; i < 4; ++i)
        actors.push_back(std::make_unique<Actor>());
    for (auto& actor : actors)
        actor->tuneIn(&station);
    std::vector<Actor*> sorted;
    for (auto& actor : actors)
        sorted.push_back(actor.get());
    // Deliveries go in address order, so the lowest address hears first. Giving the action to that
    // actor ensures that the other three are destroyed before their turn.
    std::sort(sorted.begin(), sorted.end());
    Actor* first = sorted.front();
    // The acting radio spares itself, because its receive is still running and its count is read
    // afterwards. The other three are destroyed while the station is in the middle of its
    // delivery.
    first->action = [&]
    {
        for (auto& actor : actors)
            if (actor.get() != first)
                actor.reset();
    };
    Message message = plain(1);
    station.transmit(message); // the sanitizer catches a call on a destroyed listener
    EXPECT_EQ(first->received.size(), 1u);
}

TEST(Radio, ListenersThatArriveDuringADeliveryWaitForTheNext)
{
    Radio station;
    Actor host;
    Recorder late;
    host.tuneIn(&station);
    // The newcomer joins from inside the delivery of the first message. It must miss that one even
    // if its address sorts after the host's and the loop has yet to reach that place.
    host.action = [&] { late.tuneIn(&station); };
    Message message = plain(5);
    station.transmit(message);
    EXPECT_TRUE(late.received.empty());
    // The host's action was used up in the first delivery, so this round changes no connection.
    // The newcomer hears 5 once, from this transmit.
    station.transmit(message);
    EXPECT_EQ(late.received, std::vector<int32_t>{5});
}

TEST(Radio, TuningInByNameFollowsSectionIndexesUpToTheFirstGap)
{
    Radio gain0, gain1, gain3, mode;
    FakeTree tree;
    tree.add("Gain", 0, &gain0);
    tree.add("Gain", 1, &gain1);
    tree.add("Gain", 3, &gain3); // beyond the gap at 2
    tree.add("Mode", 0, &mode);

    Radio radio;
    radio.setSettings(&tree);
    // The lookup counts up from index 0 and ends at the first index without a parameter. Here 0
    // and 1 are found, 2 is missing, and 3 is never asked for.
    radio.tuneIn("Gain");
    EXPECT_TRUE(gain0.hasListener(&radio));
    EXPECT_TRUE(gain1.hasListener(&radio));
    EXPECT_FALSE(gain3.hasListener(&radio));

    radio.tuneIn("");
    radio.tuneOut("");
    // A name the tree does not know connects nothing and leaves the connections already made
    // untouched, as the next check shows.
    radio.tuneIn("Unknown");
    EXPECT_TRUE(gain0.hasListener(&radio));

    radio.tuneIn(std::string("Mode"));
    // Tuning out by name walks the same indexes as tuning in, so both Gain sections go, while the
    // Mode connection stays.
    radio.tuneOut(std::string("Gain"));
    EXPECT_FALSE(gain0.hasListener(&radio));
    EXPECT_FALSE(gain1.hasListener(&radio));
    EXPECT_TRUE(mode.hasListener(&radio));
}

TEST(Radio, SettingsComeFromItselfOrFromAModuleParentOnly)
{
    FakeTree own, moduleTree;
    FakeModule module(&moduleTree);
    Radio notAModule;

    Radio radio(&module);
    EXPECT_EQ(radio.getSettings(), &moduleTree);
    radio.setSettings(&own);
    // Settings of its own take precedence over those of the module parent.
    EXPECT_EQ(radio.getSettings(), &own);

    Radio orphan(&notAModule);
    // A parent that is a plain radio supplies no module settings, so the result is null, as it is
    // without a parent.
    EXPECT_EQ(orphan.getSettings(), nullptr);
    EXPECT_EQ(Radio().getSettings(), nullptr);

    // A module may be its own parent.
    module.setParent(&module);
    // The lookup has to end here, although following the parent leads back to the same object.
    EXPECT_EQ(module.getSettings(), &moduleTree);
}

TEST(Radio, ANewModuleParentExchangesOnlyModuleScopeParameters)
{
    Radio gainA, gainB, shared, extraA;
    FakeTree treeA, treeB;
    treeA.add("Gain", 0, &gainA);
    treeA.add("Gain", 1, &extraA);
    // One radio sits in both trees with scope 4, so its connection has to be there after the
    // change of parent as well.
    treeA.add("Mode", 0, &shared, 4);
    treeB.add("Gain", 0, &gainB);
    treeB.add("Mode", 0, &shared, 4);
    FakeModule moduleA(&treeA), moduleB(&treeB);

    Recorder radio;
    // The name is kept by the radio and looked up later, when a module parent brings a tree.
    radio.tuneIn("Gain"); // no tree yet: only remembered
    EXPECT_FALSE(gainA.hasListener(&radio));

    radio.setParent(&moduleA);
    EXPECT_TRUE(gainA.hasListener(&radio));
    EXPECT_FALSE(extraA.hasListener(&radio)); // a new parent looks at index 0 only
    radio.tuneIn("Mode");
    // Now that a tree is there, the full walk over the indexes runs and reaches index 1, which the
    // change of parent had left out.
    radio.tuneIn("Gain");
    EXPECT_TRUE(extraA.hasListener(&radio));

    // For the remembered name Gain, index 0 is swapped from tree A to tree B. Index 1 takes no
    // part in the exchange, so extraA stays connected to the radio although it belongs to the old
    // tree.
    radio.setParent(&moduleB);
    EXPECT_FALSE(gainA.hasListener(&radio));
    EXPECT_TRUE(extraA.hasListener(&radio));
    EXPECT_TRUE(gainB.hasListener(&radio));
    EXPECT_TRUE(shared.hasListener(&radio));

    // Breaking this connection by hand makes a repeated exchange visible: if setParent ran it
    // again for the same parent, gainB would have its listener back.
    gainB.removeListener(&radio);
    radio.setParent(&moduleB); // the same parent: nothing happens
    EXPECT_FALSE(gainB.hasListener(&radio));
}

// A plug-in that knows its editor, as the real one does.
class FakePlugin : public Radio
{
public:
    ~FakePlugin() override { cutConnections(); }
    Radio* editor = nullptr;
    // Answers with itself, which ends the search that its children pass up through their parents.
    Radio* getPlugin() override { return this; }
    Radio* getEditor() override { return editor; }
};

TEST(Radio, DefaultReceiveTestsTheKindBeforeTheId)
{
    Radio editor, listener, source;
    FakePlugin plugin;
    plugin.editor = &editor;

    // Each row has a function that builds its message, because the rows need different message
    // classes behind one base pointer. The two flags are separate since a message can be handled
    // without cutting connections, as the changed value is.
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<Message>()> make;
        bool handled;
        bool disconnects;
    };
    // The last row sends a plain message with id 3003, the number that the label of the window row
    // names. Neither is handled: an id means something only together with the class of the
    // message.
    const Case cases[] = {
        {"changed value",
         []
         {
             return std::make_unique<ParameterMessage>(nullptr, ParameterMessage::idChanged, "Gain", 0,
                                                       MessageValue(), 0.0f, 0);
         },
         true, false},
        {"reset request",
         []
         {
             return std::make_unique<ParameterMessage>(nullptr, ParameterMessage::idReset, "Gain", 0,
                                                       MessageValue(), 0.0f, 2);
         },
         false, false},
        {"disconnect", [] { return std::make_unique<SystemMessage>(nullptr, SystemMessage::idDisconnect); },
         true, true},
        {"window id 3003",
         [] { return std::make_unique<WindowMessage>(nullptr, WindowMessage::idRightDown, 0); }, false,
         false},
        {"sample rate", [] { return std::make_unique<SystemMessage>(nullptr, SystemMessage::idSampleRate); },
         false, false},
        {"plain", [] { return std::make_unique<Message>(nullptr, 3003); }, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Radio radio(&plugin);
        // The radio listens to the editor and is heard by the listener, so a disconnect has to
        // show in both directions.
        radio.tuneIn(&editor);
        listener.tuneIn(&radio);
        auto message = c.make();
        EXPECT_EQ(radio.receive(*message), c.handled);
        EXPECT_EQ(radio.hasListener(&listener), !c.disconnects);
        EXPECT_EQ(editor.hasListener(&radio), !c.disconnects);
        EXPECT_EQ(listener.hasStation(&radio), !c.disconnects);
        // Undoes the connections before the radio of this turn is destroyed. After the disconnect
        // row they are gone already, and the two calls find nothing to do.
        listener.tuneOut(&radio);
        radio.tuneOut(&editor);
    }

    Radio radio;
    radio.tuneIn(&source);
    PluginMessage tuneOut(&source, PluginMessage::idTuneOut);
    EXPECT_TRUE(radio.receive(tuneOut));
    EXPECT_FALSE(source.hasListener(&radio));
    PluginMessage withoutSource(nullptr, PluginMessage::idTuneOut);
    // A tune-out notice without a source counts as handled, though there is no station to leave.
    EXPECT_TRUE(radio.receive(withoutSource));
}

TEST(Radio, PluginAndEditorComeThroughTheParent)
{
    Radio editor;
    FakePlugin plugin;
    plugin.editor = &editor;
    Radio child(&plugin), grandchild(&child), alone;
    // The question passes through two parents, from grandchild to child to plug-in.
    EXPECT_EQ(grandchild.getPlugin(), &plugin);
    EXPECT_EQ(grandchild.getEditor(), &editor);
    EXPECT_EQ(alone.getPlugin(), nullptr);
    EXPECT_EQ(alone.getEditor(), nullptr);
    Radio selfParent;
    selfParent.setParent(&selfParent);
    // A radio that is its own parent must give null instead of asking itself for ever.
    EXPECT_EQ(selfParent.getPlugin(), nullptr);
}

TEST(Radio, DestructionCutsAndLogsEveryConnectionLeft)
{
    test::TestFolder folder;
    // The clock handed to the logger stands at 0.0, which gives every line the same time stamp and
    // lets the test compare whole lines.
    Logger logger(1, {"Kelto", "Vantrel Limiter", folder.str(), [] { return 0.0; }});
    setLogger(&logger);

    Radio stationA, stationB, listener;
    auto dying = std::make_unique<Radio>();
    // After the reset this pointer serves as a key for lookups and as a number in the log text; it
    // is never followed.
    Radio* gone = dying.get();
    dying->tuneIn(&stationA);
    dying->tuneIn(&stationB);
    listener.tuneIn(gone);
    dying.reset();
    // Takes the logger out of global use before the file is read and before the local logger is
    // destroyed.
    setLogger(nullptr);

    EXPECT_FALSE(stationA.hasListener(gone));
    EXPECT_FALSE(stationB.hasListener(gone));
    EXPECT_FALSE(listener.hasStation(gone));

    auto lineFor = [gone](const char* side, const Radio* other)
    {
        char line[160];
        std::snprintf(line, sizeof line, "00:00:00:000 | Radio::0x%lx : forced tuning out of %s 0x%lx",
                      (unsigned long)(uintptr_t)gone, side, (unsigned long)(uintptr_t)other);
        return std::string(line);
    };
    // The lines for stations come in address order, so the test has to find out which of the two
    // locals lies lower.
    const Radio* firstStation = std::min<const Radio*>(&stationA, &stationB);
    const Radio* secondStation = std::max<const Radio*>(&stationA, &stationB);
    auto lines = test::readLines(logger.getPath());
    lines.erase(lines.begin()); // the start line
    // Stations are cut and logged first, listeners after them: two stations and one listener give
    // three lines.
    EXPECT_EQ(lines,
              (std::vector<std::string>{lineFor("station", firstStation), lineFor("station", secondStation),
                                        lineFor("listener", &listener)}));
}

// Breaks the rule of the bus: its part is gone before the base cuts its connections.
class Careless : public Radio
{
public:
    // With no destructor to cut the connections, they are still there when the Radio base is
    // destroyed, at which point this override no longer exists.
    bool receive(Message&) override { return true; }
};

TEST(RadioDeathTest, DebugBuildsStopAtARadioOfADerivedClassDestroyedWithAStation)
{
    Radio station;
    // In a build with NDEBUG the macro runs the block without expecting a death, so the block must
    // also work as ordinary code there.
    EXPECT_DEBUG_DEATH(
        {
            auto* listener = new Careless;
            listener->tuneIn(&station);
            delete listener;
        },
        "cutConnections");
    // A plain radio has no such part.
    auto* plain = new Radio;
    plain->tuneIn(&station);
    delete plain;
    // The deleted pointer is used for comparison alone.
    EXPECT_FALSE(station.hasListener(plain));
}

// A class that cuts its connections first in its destructor leaves the base nothing to log.
class Member : public Radio
{
public:
    ~Member() override { cutConnections(); }
};

TEST(Radio, CuttingTheConnectionsFirstLeavesTheBaseNothingToDo)
{
    test::LogCapture log;
    Radio station, listener;
    auto member = std::make_unique<Member>();
    Radio* gone = member.get();
    member->tuneIn(&station);
    listener.tuneIn(gone);
    member.reset();
    EXPECT_FALSE(station.hasListener(gone));
    EXPECT_FALSE(listener.hasStation(gone));
    // The member had one station and one listener, which makes two lines. A base destructor that
    // went over the same connections again would raise the count.
    EXPECT_EQ(log.texts().size(), 2u) << "one line for each connection, as the base would write";
}

TEST(Radio, CopiesStartUnconnectedAssignmentKeepsItsOwnConnections)
{
    FakeTree tree;
    Radio parent, station, listener, gain;
    tree.add("Gain", 0, &gain);

    Radio original(&parent);
    original.setSettings(&tree);
    original.tuneIn("Gain");
    original.tuneIn(&station);
    listener.tuneIn(&original);
    original.setValue("Bypass", true);
    original.setValue("Gain", 0.5f);

    // A copy takes the parent and the settings but neither connections nor named values. Bypass is
    // true in the original and reads false in the copy.
    Radio copy(original);
    EXPECT_EQ(copy.getParent(), &parent);
    EXPECT_EQ(copy.getSettings(), &tree);
    EXPECT_FALSE(station.hasListener(&copy));
    EXPECT_FALSE(gain.hasListener(&copy));
    EXPECT_FALSE(copy.hasListener(&listener));
    EXPECT_FALSE(copy.getValue<bool>("Bypass"));

    Radio target, targetStation;
    target.tuneIn(&targetStation);
    target.setValue("Old", 1.0f);
    // Assignment differs from copying: the named values come along and replace the old set, so Old
    // reads 0 afterwards. The target keeps its own station and gains none from the original.
    target = original;
    EXPECT_TRUE(target.getValue<bool>("Bypass"));
    EXPECT_EQ(target.getValue<float>("Gain"), 0.5f);
    EXPECT_EQ(target.getValue<float>("Old"), 0.0f);
    EXPECT_TRUE(targetStation.hasListener(&target));
    EXPECT_FALSE(station.hasListener(&target));
    // Changing the original afterwards shows that each radio has a value of its own: 0.25 here,
    // still 0.5 in the target.
    original.setValue("Gain", 0.25f); // duplicated, not shared
    EXPECT_EQ(target.getValue<float>("Gain"), 0.5f);
}

TEST(Radio, NamedValues)
{
    Radio radio;
    EXPECT_FALSE(radio.getValue<bool>("Never"));
    // A name never set reads as the zero value of the type asked for.
    EXPECT_EQ(radio.getValue<float>("Never"), 0.0f);
    radio.setValue("Compare", true);
    radio.setValue("Threshold", -3.5f);
    EXPECT_TRUE(radio.getValue<bool>("Compare"));
    EXPECT_EQ(radio.getValue<float>("Threshold"), -3.5f);
    EXPECT_EQ(radio.getValue<float>("Compare"), 0.0f); // another type under that name
    // Setting a name with another type replaces both value and type, so from here the bool reading
    // falls back to false.
    radio.setValue("Compare", 2.0f);
    EXPECT_EQ(radio.getValue<float>("Compare"), 2.0f);
    EXPECT_FALSE(radio.getValue<bool>("Compare"));
}

TEST(Radio, NamedValuesChangeUnderAReaderWithoutBeingFreed)
{
    Radio engine;
    // Both names are set before the reader starts, so the loop below changes existing values and
    // adds no names.
    engine.setValue("Threshold", 0.0f);
    engine.setValue("Bypass", false);
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            float sum = 0.0f;
            while (!done.load())
                sum += engine.getValue<float>("Threshold") + (engine.getValue<bool>("Bypass") ? 1.0f : 0.0f);
            // The terms added are zero or positive, so the sum cannot fall below zero. Checking it
            // also puts the values read to use.
            EXPECT_GE(sum, 0.0f);
        });
    for (int i = 0; i < 20000; ++i)
    {
        engine.setValue("Threshold", float(i));
        engine.setValue("Bypass", i % 2 == 0);
    }
    done = true;
    audio.join();
    // The loop ends at i = 19999, and the last write has to be the one that stays.
    EXPECT_EQ(engine.getValue<float>("Threshold"), 19999.0f);
}

} // namespace
