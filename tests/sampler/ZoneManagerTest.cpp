/*
 * Runs the zone manager and its zones against an in-memory sample store that counts uses and a
 * module with a small parameter tree, both set up anew for each test. Zones mostly enter through
 * insertZone(), which also makes the new zone current, so tests that need another one select it
 * first. From there the tests follow keys to zones, values between zones and the module's
 * parameters, and samples from store to zone and back. Reference counts show who holds what, and
 * tables of cases share one manager that is cleared between rows.
 */
#include "sampler/ZoneManager.h"

#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "tests/sampler/ZoneFixtures.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
using test::ZoneTest;

using ZoneManagerTest = ZoneTest;
using Keys = Zone::KeyRange;

// Key lookup has three fallbacks, and each row isolates one. Keys outside 36..96 are first taken
// as the nearest end of that range, while a key between zones finds nothing unless gaps are
// filled.
TEST_F(ZoneManagerTest, AKeyFindsTheZoneThatHoldsItOrTheEdgeZoneOrTheZoneAboveAGap)
{
    struct Case
    {
        std::vector<Keys> zones;
        bool fillGaps;
        int32_t key;
        int32_t index;
    };
    const std::vector<Keys> split{{36, 59}, {60, 96}};
    // This list leaves 48..59 and everything from 73 up uncovered. With filling on, key 50 goes up
    // to the zone at 60, index 1, but key 80 has no zone above it and stays at -1. Filling never
    // reaches down to a lower zone.
    const std::vector<Keys> gapped{{36, 47}, {60, 72}};
    for (const Case& c : std::vector<Case>{{split, false, 59, 0},
                                           {split, false, 60, 1},
                                           {split, false, 20, 0}, // below the sampler's keys: the zone holding 36
                                           {split, false, 100, 1}, // above them: the zone holding 96
                                           {gapped, true, 50, 1},
                                           {gapped, false, 50, -1},
                                           {gapped, true, 30, 0},
                                           {gapped, true, 80, -1},
                                           {{}, false, 60, -1}})
    {
        // The rows share the fixture's manager, so zones left from the row before would shift the
        // indices.
        manager->clear();
        for (const Keys& keys : c.zones)
            manager->insertZone(keys, "");
        manager->setFillGaps(c.fillGaps);
        EXPECT_EQ(manager->findZoneIndex(c.key), c.index) << c.key << (c.fillGaps ? " filling gaps" : "");
        // Both lookups must agree. For a miss, index -1 goes into getZone(), which gives null, so
        // this comparison covers those rows too.
        const auto zone = manager->getZoneForKey(c.key);
        EXPECT_EQ(zone.get(), manager->getZone(c.index).get());
    }
}

// Inserted keys win over what is there. In the first row 50..60 cuts 36..55 down to 36..49 and
// 56..70 down to 61..70. A zone that shares one edge with the new keys is trimmed, a zone lying
// wholly inside them is removed, and only a zone reaching past them on both sides keeps its range,
// standing after the new one.
TEST_F(ZoneManagerTest, InsertingKeysTrimsOverlappingZonesRemovesCoveredOnesAndKeepsKeyOrder)
{
    struct Case
    {
        std::vector<Keys> before;
        Keys inserted;
        std::vector<Keys> after;
    };
    for (const Case& c : std::vector<Case>{
             {{{36, 55}, {56, 70}}, {50, 60}, {{36, 49}, {50, 60}, {61, 70}}},
             {{{36, 60}}, {40, 50}, {{40, 50}, {36, 60}}}, // a zone holding the whole range stays as it is
             {{{36, 96}}, {36, 40}, {{36, 40}, {41, 96}}},
             {{{36, 96}}, {90, 96}, {{36, 89}, {90, 96}}},
             {{{40, 50}, {51, 60}}, {30, 70}, {{30, 70}}},
             {{{36, 47}, {60, 72}}, {50, 55}, {{36, 47}, {50, 55}, {60, 72}}}})
    {
        manager->clear();
        // The starting zones go through the same trimming insert, but in each row they are
        // disjoint, so they arrive unchanged.
        for (const Keys& keys : c.before)
            manager->insertZone(keys, "");
        const int32_t index = manager->insertZone(c.inserted, "");
        EXPECT_EQ(ranges(), c.after) << c.inserted;
        // The returned index has to be the place after trimming and removal. When 30..70 replaces
        // two zones, that is 0 in a list of one.
        EXPECT_EQ(manager->getCurrentIndex(), index);
        EXPECT_EQ(manager->getCurrentKeyRange(), c.inserted);
    }
}

// Selection moves backwards on removal and never forwards, so removing the first zone leaves none
// current even though others remain.
TEST_F(ZoneManagerTest, RemovingTheCurrentZoneSelectsTheOneBeforeItOrNoneForTheFirst)
{
    zones({{36, 47}, {48, 59}, {60, 72}});
    // Inserting left the last zone current, so the first has to be selected before its removal can
    // test this case.
    manager->selectZone(0);
    manager->removeZoneAt(0);
    EXPECT_EQ(manager->getCurrentIndex(), -1);
    EXPECT_EQ(manager->getCurrentZone().get(), nullptr);

    manager->clear();
    zones({{36, 47}, {48, 59}, {60, 72}});
    manager->selectZone(2);
    manager->removeZoneAt(2);
    // Two zones are left, and the one before the removed index 2 is now current.
    EXPECT_EQ(manager->getCurrentIndex(), 1);
    EXPECT_EQ(manager->getCurrentKeyRange(), (Keys{48, 59}));

    // A zone going before the current one leaves the same zone current, now one place earlier.
    manager->removeZoneAt(0);
    EXPECT_EQ(manager->getCurrentIndex(), 0);
    EXPECT_EQ(manager->getCurrentKeyRange(), (Keys{48, 59}));
}

// Out-of-range reads are harmless: a null zone, the range 0..0 and an empty name. Valid zones come
// with a counted reference for the caller.
TEST_F(ZoneManagerTest, ZonesHandedOutCarryAReferenceOfTheirOwnAndNothingPastTheEnd)
{
    zones({{36, 47}});
    EXPECT_EQ(manager->getZone(1).get(), nullptr);
    EXPECT_EQ(manager->getZone(-1).get(), nullptr);
    EXPECT_EQ(manager->getZoneKeyRange(5), (Keys{0, 0}));
    EXPECT_EQ(manager->getZoneName(5), "");
    auto zone = manager->getZone(0);
    // One reference belongs to the manager's list and one to this holder. Being the current zone
    // adds none.
    EXPECT_EQ(zone->getRefCount(), 2);
    // The zone outlives the manager's list for its holder.
    manager->clear();
    // Clearing gives up the list's reference and also detaches the zone, so a holder that outlives
    // the list is not left with a pointer to the manager.
    EXPECT_EQ(zone->getRefCount(), 1);
    EXPECT_EQ(zone->getManager(), nullptr);
}

TEST_F(ZoneManagerTest, AddedZonesTakeTheirPlaceByKeysAndBecomeCurrent)
{
    zones({{36, 47}, {60, 72}});
    // A zone made by hand starts with one reference, owned by the test. addZone() takes another
    // for the list, hence the count of 2, and the caller still has to release its own at the end.
    Zone* zone = new Zone(manager.get(), &module, Keys{48, 59}, "");
    EXPECT_EQ(manager->addZone(zone), 1);
    EXPECT_EQ(zone->getRefCount(), 2);
    EXPECT_TRUE(zone->isCurrent());
    zone->release();
}

// The module has one Pitch parameter for all zones, so each zone keeps its own record and
// selection puts it back into the parameter. Without that, the value of the zone edited last would
// leak into the next one selected.
TEST_F(ZoneManagerTest, EachZoneKeepsItsOwnValuesAndGivesThemBackWhenSelected)
{
    zones({{36, 47}, {48, 59}});
    // The second zone is current: a changed zone-scope value is written into its record.
    module.pitch().setValue(0.8f, ParameterMessage::originEditor);
    // The change message is built by hand and given straight to the current zone, whose receive()
    // is the step that records the value.
    ParameterMessage change(&module.pitch(), ParameterMessage::idChanged, "Pitch", 0, MessageValue::fromFloat(0.8f),
                            0.8f, ParameterMessage::originEditor);
    manager->getCurrentZone()->receive(change);

    manager->selectZone(0);
    // The first zone has no recorded Pitch, so selecting it brings the default 0.5 back instead of
    // leaving the 0.8 of the other zone.
    EXPECT_FLOAT_EQ(module.pitch().getValue(), 0.5f);
    module.pitch().setValue(0.2f, ParameterMessage::originEditor);
    ParameterMessage second(&module.pitch(), ParameterMessage::idChanged, "Pitch", 0, MessageValue::fromFloat(0.2f),
                            0.2f, ParameterMessage::originEditor);
    manager->getCurrentZone()->receive(second);

    manager->selectZone(1);
    EXPECT_FLOAT_EQ(module.pitch().getValue(), 0.8f);
    manager->selectZone(0);
    EXPECT_FLOAT_EQ(module.pitch().getValue(), 0.2f);
}

// Saves a list, loads it into a second manager on the same module, and then checks that saving and
// loading again no longer changes the document.
TEST_F(ZoneManagerTest, TheListGoesIntoADocumentAndComesBack)
{
    store.put("kick");
    store.put("snare");
    manager->insertZone({36, 47}, "kick");
    manager->insertZone({48, 59}, "snare");
    auto snare = manager->getZone(1);
    snare->setLoop({Zone::loopUntilRelease, 100, 900});
    snare->setSlice(0, SampleRegion(0, 500));
    snare->setSlice(1, SampleRegion(500, 1000));

    Dictionary document;
    manager->save(document);
    ZoneManager copy(&module);
    copy.load(document);
    // The later checks index into the list, so a wrong count has to end the test here.
    ASSERT_EQ(copy.getCount(), 2);
    EXPECT_EQ(copy.getZoneName(0), "kick");
    EXPECT_EQ(copy.getZoneKeyRange(1), (Keys{48, 59}));
    const auto read = copy.getZone(1);
    EXPECT_EQ(read->getLoopMode(), Zone::loopUntilRelease);
    EXPECT_EQ(read->getLoop().start, 100);
    EXPECT_EQ(read->getLoop().end, 900);
    ASSERT_EQ(read->getSliceCount(), 2);
    EXPECT_EQ(read->getSlice(1).start, 500);
    EXPECT_EQ(read->getSlice(1).end, 1000);
    // The document carries the sample's name, not its audio. Loading looks the name up in the
    // store, so both managers end up with the same sample object.
    EXPECT_EQ(read->getSample(), store.findSample("snare"));
    EXPECT_EQ(read->getPreparedRate(), 44100);
    // Loading makes the first zone current, although the second one was current in the manager
    // that was saved.
    EXPECT_EQ(copy.getCurrentIndex(), 0);

    // Read once, a zone's values hold its sample's settings too; from then on the form stays.
    Dictionary again;
    copy.save(again);
    ZoneManager third(&module);
    third.load(again);
    Dictionary last;
    third.save(last);
    EXPECT_EQ(last.toString(), again.toString());
    // The loop start given to setLoop() also appears among the zone's parameters once the zone has
    // been read and saved again.
    EXPECT_EQ(again.getArray("zones")->getChild(1)->getElement("parameters")->getInt("SampleLoopStart"), 100);
}

// Incomplete entries still yield a zone each, so the indices in the list match the entries in the
// document.
TEST_F(ZoneManagerTest, ZoneEntriesWithoutANameOrSampleOrInTheOlderFormRead)
{
    store.put("kick");
    Dictionary document;
    ASSERT_TRUE(document.parse(R"(<dict><file-format value="0.7" /><zones>
        <zone><min value="36" /><max value="47" /><loops><loop><mode value="in-release" /></loop></loops></zone>
        <zone><id value="missing" /><min value="48" /><max value="59" /></zone>
        <zone><id value="kick" /><min value="60" /><max value="72" /><settings><Pitch value="0.25" /></settings>
          <loops><loop><start value="7" /><mode value="sideways" /></loop></loops></zone>
        </zones></dict>)"));
    manager->load(document);
    ASSERT_EQ(manager->getCount(), 3);
    struct Case
    {
        int32_t index;
        Keys keys;
        bool sample;
        SampleLoop loop;
    };
    // Without an id even the keys are ignored and stay 0..0. An id unknown to the store keeps its
    // keys 48..59 but has no sample. The third entry finds its sample; its unknown loop mode reads
    // as off, while the start of 7 is kept.
    for (const Case& c : std::vector<Case>{{0, {0, 0}, false, {}},
                                           {1, {48, 59}, false, {}},
                                           {2, {60, 72}, true, {Zone::loopOff, 7, 0}}})
    {
        const auto zone = manager->getZone(c.index);
        // Without a sample nothing but the keys is read.
        EXPECT_EQ(zone->getKeyRange(), c.keys) << c.index;
        EXPECT_EQ(zone->getSample() != nullptr, c.sample) << c.index;
        EXPECT_EQ(zone->getLoop().mode, c.loop.mode) << c.index;
        EXPECT_EQ(zone->getLoop().start, c.loop.start) << c.index;
    }
    // The older "settings" entry is read as the zone's values.
    manager->selectZone(2);
    EXPECT_FLOAT_EQ(module.pitch().getValue(), 0.25f);
}

// A drop comes in two forms, a bare path from the host or a record with a path and a region, and
// both lead to the same replacement. A refused drop returns false and leaves the zones as they
// were.
TEST_F(ZoneManagerTest, ADroppedFileReplacesTheCurrentZoneUnlessTheManagerIsDisabledOrItDoesNotLoad)
{
    store.offerFile("/drops/kick.wav");
    // The host's message carries only a pointer to these characters, so the string has to live as
    // long as the message is used.
    std::string path = "/drops/kick.wav";
    WindowMessage hostDrop(nullptr, WindowMessage::idHostDrop, MessageValue::fromPointer(path.data()));

    manager->disable();
    EXPECT_FALSE(manager->receive(hostDrop));
    EXPECT_EQ(manager->getCount(), 0);

    manager->enable();
    // With no zone yet, the drop makes the first one. Later drops change the current zone in
    // place, so the count stays at 1.
    EXPECT_TRUE(manager->receive(hostDrop));
    ASSERT_EQ(manager->getCount(), 1);
    // The product's default range is the manager's own without a description.
    EXPECT_EQ(manager->getZoneKeyRange(0), (Keys{36, 96}));
    EXPECT_EQ(manager->getCurrentZoneName(), "file:/drops/kick.wav");
    EXPECT_EQ(store.uses("file:/drops/kick.wav"), 1);

    // This path was never offered to the store, so addFile() returns an empty id and the current
    // zone must keep its sample.
    WindowMessage unknown(nullptr, WindowMessage::idDrop, nullptr, Point(), WindowMessage::DropRecord("/drops/x.wav", 0, 0));
    EXPECT_FALSE(manager->receive(unknown));
    EXPECT_EQ(manager->getCount(), 1);
    EXPECT_EQ(manager->getCurrentZoneName(), "file:/drops/kick.wav");

    store.offerFile("/drops/snare.wav");
    WindowMessage drop(nullptr, WindowMessage::idDrop, nullptr, Point(), WindowMessage::DropRecord("/drops/snare.wav", 0, 0));
    EXPECT_TRUE(manager->receive(drop));
    ASSERT_EQ(manager->getCount(), 1);
    EXPECT_EQ(manager->getCurrentZoneName(), "file:/drops/snare.wav");
    // Replacing the sample has to give the old use back as well as take the new one.
    EXPECT_EQ(store.uses("file:/drops/kick.wav"), 0);
    EXPECT_EQ(store.uses("file:/drops/snare.wav"), 1);
}

// Setting the name creates a zone only while the list is empty; after that it swaps the sample of
// the current zone.
TEST_F(ZoneManagerTest, TheCurrentSampleNameMakesAFirstZoneOrRenamesTheCurrentOne)
{
    store.put("kick");
    store.put("snare");
    EXPECT_TRUE(manager->setCurrentSampleName("kick"));
    ASSERT_EQ(manager->getCount(), 1);
    EXPECT_EQ(manager->getCurrentZoneName(), "kick");
    EXPECT_TRUE(manager->setCurrentSampleName("snare"));
    EXPECT_EQ(manager->getCount(), 1);
    EXPECT_EQ(store.uses("kick"), 0);
    EXPECT_EQ(store.uses("snare"), 1);
    // Zones exist but none is current, so there is nothing to rename and the call is refused
    // rather than adding a zone.
    manager->selectNone();
    EXPECT_FALSE(manager->setCurrentSampleName("kick"));
}

// Takes sample uses by inserting, copying, assigning, changing the rate, dropping and loading,
// then expects a balance of zero. The store also reports a failure when a use is released that was
// never taken, so giving back too much is caught as well.
TEST_F(ZoneManagerTest, EveryUseOfAStoredSampleIsGivenBackWhenTheZonesGo)
{
    store.put("kick");
    store.put("snare");
    store.offerFile("/drops/hat.wav");
    manager->insertZone({36, 47}, "kick");
    manager->insertZone({48, 59}, "snare");
    // This id is not in the store, so the zone holds no use and must not release one when it goes.
    manager->insertZone({60, 72}, "missing");
    {
        // The copy counts as a second user of "kick". The assignment gives that use back and takes
        // one of "snare", and the end of the block returns the latter.
        Zone copy(*manager->getZone(0));
        EXPECT_EQ(store.uses("kick"), 2);
        copy = *manager->getZone(1);
        EXPECT_EQ(store.uses("kick"), 1);
        EXPECT_EQ(store.uses("snare"), 2);
    }
    // Another rate moves the zone to a converted sample with an id of its own, "kick@22050". The
    // source name stays, so the origin can still be found.
    manager->getZone(0)->setPreparedRate(22050);
    EXPECT_EQ(manager->getZone(0)->getName(), "kick@22050");
    EXPECT_EQ(manager->getZone(0)->getSourceName(), "kick");
    manager->selectZone(1);
    std::string path = "/drops/hat.wav";
    WindowMessage drop(nullptr, WindowMessage::idHostDrop, MessageValue::fromPointer(path.data()));
    EXPECT_TRUE(manager->receive(drop));
    Dictionary document;
    manager->save(document);
    // Loading into a manager that already has zones must release their uses before or after taking
    // those of the new list.
    manager->load(document);

    manager->clear();
    // uses() gives -1 for an unknown id, so a 0 also proves that the sample was really in the
    // store.
    for (const char* id : {"kick", "snare", "kick@22050", "file:/drops/hat.wav"})
        EXPECT_EQ(store.uses(id), 0) << id;
}

// The zone is current, so changes to its loop show up in the module's parameters. Switching the
// mode off clears the loop flag but keeps the loop's points.
TEST_F(ZoneManagerTest, LoopsOfAZoneSetTheCurrentSampleAndLoopParameters)
{
    store.put("kick");
    manager->insertZone({36, 47}, "kick");
    auto zone = manager->getZone(0);
    zone->setLoop({Zone::loopInRelease, 10, 600});
    EXPECT_EQ(module.text(keyCurrentSample), "kick");
    EXPECT_EQ(module.number(keySampleLoopOn), 1.0f);
    zone->setLoopMode(Zone::loopOff);
    EXPECT_EQ(zone->getLoop().start, 10);
    EXPECT_EQ(module.number(keySampleLoopOn), 0.0f);

    // A zone read without loops has none: a mode changes nothing, a loop becomes the first.
    Dictionary document;
    ASSERT_TRUE(document.parse(R"(<dict><file-format value="0.7" /><id value="kick" /><min value="1" /><max value="2" /></dict>)"));
    zone->read(document);
    EXPECT_TRUE(zone->getLoops().empty());
    zone->setLoopMode(Zone::loopUntilRelease);
    EXPECT_TRUE(zone->getLoops().empty());
    EXPECT_EQ(zone->getLoopMode(), Zone::loopOff);
    zone->setLoop({Zone::loopUntilRelease, 1, 2});
    EXPECT_EQ(zone->getLoops().size(), 1u);
}

// Slices are kept adjoining: replacing one moves the facing edges of its neighbours. A negative
// index is ignored.
TEST_F(ZoneManagerTest, SlicesAppendPastTheEndAndTheirNeighboursFollowAReplacedOne)
{
    Zone zone(manager.get(), &module, false);
    zone.setSlice(-1, SampleRegion(1, 2));
    EXPECT_EQ(zone.getSliceCount(), 0);
    // Index 5 is past the end each time, so the calls append 0..100, 100..200 and 200..300.
    for (int32_t i = 0; i < 3; ++i)
        zone.setSlice(5, SampleRegion(i * 100, i * 100 + 100));
    zone.setSlice(1, SampleRegion(150, 250));
    struct Case
    {
        int32_t index;
        int32_t start;
        int32_t end;
    };
    // After slice 1 became 150..250, the end of slice 0 moves from 100 to 150 and the start of
    // slice 2 from 200 to 250. Reading past the end gives 0..0.
    for (const Case& c : std::vector<Case>{{0, 0, 150}, {1, 150, 250}, {2, 250, 300}, {3, 0, 0}})
    {
        EXPECT_EQ(zone.getSlice(c.index).start, c.start) << c.index;
        EXPECT_EQ(zone.getSlice(c.index).end, c.end) << c.index;
    }
}

// The stored sample may be in use by other zones, so edits go into a private copy. When no edit is
// left, the zone returns to the stored one.
TEST_F(ZoneManagerTest, EditsPlayFromAPrivateCopyThatGoesAgainWhenNoEditIsLeft)
{
    store.put("kick", 1024);
    manager->insertZone({36, 47}, "kick");
    auto zone = manager->getZone(0);
    Sample* shared = store.findSample("kick");
    zone->getParameters()->set(keySampleReverse, true);
    zone->updateSample();
    ASSERT_TRUE(zone->isPrivateSample());
    EXPECT_NE(zone->getSample(), shared);
    // The store fills frame i with i / 1024, so reversing puts 1023 / 1024 first in the private
    // copy, while the shared sample still begins with 0.
    EXPECT_FLOAT_EQ(zone->getSample()->getValue(0, 0), shared->getValue(0, 1023));
    EXPECT_FLOAT_EQ(shared->getValue(0, 0), 0.0f);

    // A copy of the zone shares the private sample until one of them edits it.
    Zone copy(*zone);
    EXPECT_EQ(copy.getSample(), zone->getSample());
    // Undoing the edit in the copy must not touch the private sample that the first zone is still
    // playing.
    copy.getParameters()->set(keySampleReverse, false, 0, true);
    copy.updateSample();
    EXPECT_FALSE(copy.isPrivateSample());
    EXPECT_EQ(copy.getSample(), shared);
    EXPECT_TRUE(zone->isPrivateSample());
    EXPECT_FLOAT_EQ(zone->getSample()->getValue(0, 0), shared->getValue(0, 1023));
}

// Here the stored sample is itself reversed, so a zone without the edit differs from it and needs
// a private copy. Undoing the reversal in place would change the sound for its other users.
TEST_F(ZoneManagerTest, AStoredSampleThatCarriesEditsIsNeverEditedInPlace)
{
    store.put("reversed", 1024);
    Sample* shared = store.findSample("reversed");
    Dictionary reverse;
    reverse.set(keySampleReverse, true);
    shared->applyEdits(reverse);
    // Read after the edit, so the later comparison shows that the stored sample is still reversed.
    const float first = shared->getValue(0, 0);
    manager->insertZone({36, 47}, "reversed");
    auto zone = manager->getZone(0);
    zone->getParameters()->set(keySampleReverse, false, 0, true);
    zone->updateSample();
    EXPECT_FLOAT_EQ(shared->getValue(0, 0), first);
    EXPECT_TRUE(zone->isPrivateSample());
    EXPECT_FLOAT_EQ(zone->getSample()->getValue(0, 0), 0.0f);
}

// The drop goes to the zone itself, not through the manager. The file has to load before the old
// sample is given up.
TEST_F(ZoneManagerTest, AZoneTakesADroppedRegionAndKeepsItsSampleForAFileThatDoesNotLoad)
{
    store.put("kick");
    store.offerFile("/drops/loop.wav");
    manager->insertZone({36, 47}, "kick");
    auto zone = manager->getZone(0);
    WindowMessage bad(nullptr, WindowMessage::idDrop, nullptr, Point(), WindowMessage::DropRecord("/drops/none.wav", 5, 9));
    EXPECT_FALSE(zone->receive(bad));
    EXPECT_EQ(zone->getName(), "kick");

    WindowMessage drop(nullptr, WindowMessage::idDrop, nullptr, Point(), WindowMessage::DropRecord("/drops/loop.wav", 100, 150));
    EXPECT_TRUE(zone->receive(drop));
    EXPECT_EQ(zone->getName(), "file:/drops/loop.wav");
    // The region of the drop record, 100 to 150, becomes the zone's sample start and end.
    EXPECT_EQ(zone->getParameters()->getInt(keySampleStart), 100);
    EXPECT_EQ(zone->getParameters()->getInt(keySampleEnd), 150);
    EXPECT_EQ(store.uses("kick"), 0);
    EXPECT_EQ(store.uses("file:/drops/loop.wav"), 1);
}

} // namespace
