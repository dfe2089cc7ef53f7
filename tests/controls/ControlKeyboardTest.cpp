#include "controls/ControlKeyboard.h"

#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "platform/Input.h"
#include "plugin/audio/Note.h"
#include "sampler/Sample.h"
#include "sampler/ZoneManager.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/SampleFiles.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;

// A keyboard whose notes are written down ("on 60 64") and whose drops go to a zone manager of the test's.
class TestKeyboard : public ControlKeyboard
{
public:
    using ControlKeyboard::ControlKeyboard;
    TestKeyboard* clone() const override { return new TestKeyboard(*this); }

    std::vector<std::string> notes;
    ZoneManager* zones = nullptr;

protected:
    void deliverNote(MidiMessage& message) override
    {
        const auto* note = static_cast<const Note*>(message.getValue().getPointer());
        notes.push_back(std::string(message.getId() == MidiMessage::idNoteOn ? "on " : "off ") +
                        std::to_string(note->getKey()) + " " + std::to_string(note->getVelocity()));
    }
    ZoneManager* zoneManager() const override { return zones; }
};

class ControlKeyboardTest : public test::ControlTest
{
protected:
    TestKeyboard& keyboard(const Rect& bounds = Rect(0, 0, 280, 100))
    {
        openEditor(Rect(0, 0, 300, 120));
        auto* keys = new TestKeyboard(editor_.get(), bounds);
        root_->addChild(keys);
        editor_->addControl(keys);
        keys->init();
        return *keys;
    }
    static WindowMessage mouse(int32_t id, int32_t x, int32_t y)
    {
        return WindowMessage(nullptr, id, 0, Point(x, y), MessageValue());
    }
};

TEST_F(ControlKeyboardTest, PressingGlidingAndReleasingPlayTheKeysUnderTheMouse)
{
    TestKeyboard& keys = keyboard();
    const Rect c4 = keys.getKeyRect(60);
    auto press = mouse(WindowMessage::idLeftDown, c4.left + 5, 50);
    EXPECT_TRUE(keys.receive(press));
    EXPECT_TRUE(keys.isKeyPressed(60));
    EXPECT_EQ(keys.getHeldKey(), 60);

    // Over to D (62), then back over D: one glide only.
    const Rect d4 = keys.getKeyRect(62);
    auto glide = mouse(Control::idDragStep, d4.left + 5, 80);
    EXPECT_TRUE(keys.receive(glide));
    EXPECT_TRUE(keys.receive(glide));
    EXPECT_FALSE(keys.isKeyPressed(60));
    EXPECT_TRUE(keys.isKeyPressed(62));
    auto release = mouse(WindowMessage::idLeftUp, d4.left + 5, 100);
    EXPECT_TRUE(keys.receive(release));
    EXPECT_FALSE(keys.isKeyPressed(62));
    EXPECT_EQ(keys.getHeldKey(), 0);
    EXPECT_EQ(keys.notes, (std::vector<std::string>{"on 60 64", "off 60 102", "on 62 102", "off 62 127"}));

    // A black key lies on top of its white neighbours.
    keys.notes.clear();
    const Rect cSharp = keys.getKeyRect(61);
    auto onBlack = mouse(WindowMessage::idLeftDown, cSharp.left, cSharp.bottom);
    keys.receive(onBlack);
    EXPECT_EQ(keys.notes, (std::vector<std::string>{"on 61 127"}));
}

TEST_F(ControlKeyboardTest, TheEnginesNotesLightTheKeysOfTheRangeOnly)
{
    TestKeyboard& keys = keyboard();
    Note inside(nullptr, 64);
    Note outside(nullptr, 90);
    MidiMessage on(nullptr, MidiMessage::idNoteOn, &inside, 0);
    MidiMessage offRange(nullptr, MidiMessage::idNoteOn, &outside, 0);
    EXPECT_TRUE(keys.receive(on));
    EXPECT_TRUE(keys.isKeyPressed(64));
    keys.receive(offRange);
    EXPECT_FALSE(keys.isKeyPressed(90));
    MidiMessage off(nullptr, MidiMessage::idNoteOther, &inside, 0);
    EXPECT_TRUE(keys.receive(off));
    EXPECT_FALSE(keys.isKeyPressed(64));
    EXPECT_TRUE(keys.notes.empty()) << "the engine's notes are not played again";
}

TEST_F(ControlKeyboardTest, TheSkinEntrySetsTheRangeOnlyWithBothKeysAndTheSelectColour)
{
    TestKeyboard& keys = keyboard();
    keys.read(entry(R"(<lokey value="36" />)"));
    EXPECT_EQ(keys.getLoKey(), 48);
    keys.read(entry(R"(<width value="280" /><height value="100" /><lokey value="36" /><hikey value="60" /><colorSelect value="#00FF00" />)"));
    EXPECT_EQ(keys.getLoKey(), 36);
    EXPECT_EQ(keys.getHiKey(), 60);
    EXPECT_EQ(keys.getSelectColor(), Color::green);
    EXPECT_FALSE(keys.getKeyRect(60).isEmpty());
    EXPECT_TRUE(keys.getKeyRect(61).isEmpty());
    // A range past the MIDI keys is held to them.
    keys.read(entry(R"(<lokey value="-5" /><hikey value="400" /><bitmaps><string value="nothing" /></bitmaps>)"));
    EXPECT_EQ(keys.getLoKey(), 0);
    EXPECT_EQ(keys.getHiKey(), 127);
}

TEST_F(ControlKeyboardTest, WithoutImagesKeysArePlainRectanglesRedWhilePressed)
{
    TestKeyboard& keys = keyboard();
    Note held(nullptr, 62);
    MidiMessage on(nullptr, MidiMessage::idNoteOn, &held, 0);
    keys.receive(on);
    keys.setSelectedRange({64, 64});
    test::TestSurface surface(280, 100);
    keys.render(surface.canvas, Rect(0, 0, 280, 100));
    struct Case
    {
        int32_t key;
        uint32_t colour;
    };
    for (const Case& c : std::vector<Case>{{60, 0xFFFFFF}, {61, 0x000000}, {62, 0xFF0000}, {64, 0xFF8080}})
    {
        const Rect rect = keys.getKeyRect(c.key);
        EXPECT_EQ(surface.pixel(rect.left + rect.width() / 2, rect.bottom - 3),
                  c.colour)
            << c.key;
    }
}

TEST_F(ControlKeyboardTest, ADroppedSampleBecomesAZoneOverTheHighlightedKeys)
{
    TestKeyboard& keys = keyboard();
    ZoneManager zones(nullptr);
    keys.zones = &zones;
    const std::string path = product_.installFolder() + "/loop.wav";
    ASSERT_TRUE(test::saveSteadyWav(path, 600, 0.25f).isSuccess());
    platform::setKeyDown(16, false);
    auto over = [&](int32_t key, bool shift)
    {
        platform::setKeyDown(16, shift);
        const Rect rect = keys.getKeyRect(key);
        WindowMessage message(nullptr, WindowMessage::idDragAccepted, 0, Point(rect.left + 2, rect.bottom - 2),
                              MessageValue::fromWords(5, 0));
        return keys.receive(message);
    };
    EXPECT_TRUE(over(50, false));
    EXPECT_TRUE(over(55, true));
    platform::setKeyDown(16, false);
    EXPECT_EQ(keys.getDropRange(), (Range<int16_t>{50, 55}));

    WindowMessage drop(nullptr, WindowMessage::idDrop, nullptr, Point(), WindowMessage::DropRecord(path, 10, 500));
    EXPECT_TRUE(keys.receive(drop));
    ASSERT_EQ(zones.getCount(), 1);
    EXPECT_EQ(zones.getZoneKeyRange(0), (Zone::KeyRange{50, 55}));
    const auto zone = zones.getZone(0);
    ASSERT_NE(zone->getSample(), nullptr);
    const Dictionary::View parameters = zone->getParameters();
    EXPECT_EQ(parameters->getInt(keySampleStart), 10);
    EXPECT_EQ(parameters->getInt(keySampleDisplayEnd), 500);
    EXPECT_EQ(parameters->getInt("WaveRootNote"), 52);
    // The zone holds the one use of the sample; the cache's own went.
    EXPECT_EQ(zone->getSample()->getRefCount(), 1);

    // A file that is no sample makes no zone and is still answered.
    WindowMessage bad(nullptr, WindowMessage::idDrop, nullptr, Point(), WindowMessage::DropRecord(path + ".none", 0, 0));
    EXPECT_TRUE(keys.receive(bad));
    EXPECT_EQ(zones.getCount(), 1);
    zones.clear();
}

} // namespace
