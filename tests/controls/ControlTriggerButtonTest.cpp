/*
 * Drives a pad button with mouse, MIDI and drop messages and looks at the parameter, the notes and
 * the sample that result. A test pad stands between the button and its surroundings: it hands out
 * a recording engine and, when a test sets one, a zone manager. The pad's index picks the
 * parameter instance and the note tag, and 36 plus the index is the MIDI key it answers to.
 */
#include "controls/ControlTriggerButton.h"

#include "documents/ParameterValue.h"
#include "foundation/Message.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/Note.h"
#include "sampler/Sample.h"
#include "sampler/ZoneManager.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/SampleFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;

// An engine that writes down the notes it is given: "on 60 127 tag 2".
class NoteEngine : public Engine
{
public:
    // A state other than on is written as "off", so the log needs only the two words.
    void midiIn(const Note& note) override
    {
        notes.push_back(std::string(note.getState() == Note::stateOn ? "on " : "off ") + std::to_string(note.getKey()) +
                        " " + std::to_string(note.getVelocity()) + " tag " + std::to_string(note.getTag()));
    }
    std::vector<std::string> notes;
};

// Replaces the lookups of the engine and the zone manager by plain pointers. The pad does not own
// them, a clone shares them, and zones stays null unless a test sets it.
class TestPad : public ControlTriggerButton
{
public:
    using ControlTriggerButton::ControlTriggerButton;
    TestPad* clone() const override { return new TestPad(*this); }
    NoteEngine* engine = nullptr;
    ZoneManager* zones = nullptr;

protected:
    Engine* getEngine() const override { return engine; }
    ZoneManager* zoneManager() const override { return zones; }
};

const char* const pads = R"(<section name="Pads"><Pad class="ParameterValue" type="float" name="Pad" minval="0" defval="0" maxval="1" scope="module" /></section>)";

class ControlTriggerButtonTest : public test::ControlTest
{
protected:
    // The editor is opened first because the constructor takes its pointer. The engine is set
    // before the pad joins the tree, and the entry is read before init() so that the size and the
    // parameter instance are known by then.
    TestPad& pad(int32_t index)
    {
        openEditor(Rect(0, 0, 200, 100), modules_.module("Pads", 3));
        auto* control = new TestPad(editor_.get());
        control->engine = &engine_;
        root_->addChild(control);
        editor_->addControl(control);
        EXPECT_TRUE(control->read(entry("<width value=\"40\" /><height value=\"40\" /><parameter value=\"Pad\" clone=\"" +
                                        std::to_string(index) + "\" />")));
        control->init();
        return *control;
    }
    // The horizontal position is fixed at 5, since only the height of the press matters to the
    // velocity.
    static WindowMessage mouse(int32_t id, int32_t y) { return WindowMessage(nullptr, id, 0, Point(5, y), MessageValue()); }
    float value(int32_t index) { return modules_.find("Pad", index)->getFloatValue(); }

    test::ModuleTree modules_{pads};
    NoteEngine engine_;
};

// The value is 1 - y / 40 for the pad's height of 40, and the velocity is that value times 127,
// cut to a whole number. At y = 30 this gives 0.25 and 31.75, which becomes 31. The repeated press
// at 20 would store 0.5 if it were taken, and the list of exactly two notes shows that it plays
// nothing either.
TEST_F(ControlTriggerButtonTest, APressPlaysWithTheVelocityOfItsHeightAndTheReleaseStops)
{
    TestPad& button = pad(2);
    struct Case
    {
        int32_t y;
        float value;
        const char* note;
    };
    for (const Case& c : std::vector<Case>{{0, 1.0f, "on 60 127 tag 2"}, {30, 0.25f, "on 60 31 tag 2"}})
    {
        engine_.notes.clear();
        auto press = mouse(WindowMessage::idLeftDown, c.y);
        EXPECT_TRUE(button.receive(press));
        EXPECT_FLOAT_EQ(value(2), c.value) << c.y;
        // A second press while on changes nothing.
        auto again = mouse(WindowMessage::idLeftDown, 20);
        button.receive(again);
        EXPECT_FLOAT_EQ(value(2), c.value);
        auto release = mouse(WindowMessage::idLeftUp, c.y);
        EXPECT_TRUE(button.receive(release));
        EXPECT_FLOAT_EQ(value(2), 0.0f);
        EXPECT_EQ(engine_.notes, (std::vector<std::string>{c.note, "off 60 0 tag 2"})) << c.y;
    }
}

// Pad 2 answers to key 36 + 2 = 38. A message for key 39 is accepted but leaves the pad lit. The
// engine must stay silent, since playing the note again would double what the MIDI input already
// started.
TEST_F(ControlTriggerButtonTest, ItsKeyArrivingAsMidiLightsThePadWithoutPlayingIt)
{
    TestPad& button = pad(2);
    Note on(nullptr, 38);
    MidiMessage noteOn(nullptr, MidiMessage::idNoteOn, &on, 0);
    EXPECT_TRUE(button.receive(noteOn));
    EXPECT_EQ(button.getPadState(), 1);
    Note other(nullptr, 39);
    MidiMessage otherOff(nullptr, MidiMessage::idNoteOther, &other, 0);
    EXPECT_TRUE(button.receive(otherOff));
    EXPECT_EQ(button.getPadState(), 1);
    MidiMessage noteOff(nullptr, MidiMessage::idNoteOther, &on, 0);
    button.receive(noteOff);
    EXPECT_EQ(button.getPadState(), 0);
    EXPECT_TRUE(engine_.notes.empty());
}

TEST_F(ControlTriggerButtonTest, ADroppedFileBecomesTheSampleOfThePadsZone)
{
    TestPad& button = pad(0);
    ZoneManager zones(nullptr);
    button.zones = &zones;
    // Pad 0 looks for the zone of key 36, so a zone covering just that key is put there for the
    // drop to find.
    zones.insertZone({36, 36}, "");
    EXPECT_TRUE(button.getFlags() & Control::flagAcceptsDrops);
    EXPECT_TRUE(button.acceptsDropKind(4));
    const std::string path = product_.installFolder() + "/hit.wav";
    ASSERT_TRUE(test::saveSteadyWav(path, 600, 0.5f).isSuccess());
    // The message carries a plain pointer to writable characters, hence the copy that is not
    // const. It has to live until receive() returns.
    std::string text = path;
    WindowMessage drop(nullptr, WindowMessage::idHostDrop, MessageValue::fromPointer(text.data()));
    EXPECT_TRUE(button.receive(drop));
    const auto zone = zones.getZone(0);
    ASSERT_NE(zone->getSample(), nullptr);
    EXPECT_EQ(zone->getSample()->getFrameCount(), 600);
    // A count above one would mean that the loading code had kept its own reference, and the
    // sample would outlive its zone.
    EXPECT_EQ(zone->getSample()->getRefCount(), 1) << "the zone holds the one use";
    zones.clear();
}

} // namespace
