/*
 * Plays notes into a choir of fake voices and compares the log they write with the expected
 * events. The fixture's factory makes each voice, counting it in made, while alive follows
 * construction and destruction; flags in the fixture decide whether new voices play and whether
 * they linger after release. A test plays keys with on() and off(), empties the log with take()
 * before the step it is about, and then checks log, key states and voices. A key can be held
 * without a voice, and legato falls back on such keys.
 */
#include "plugin/audio/Choir.h"

#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "plugin/audio/Voice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

// A voice that writes what happens to it into a shared log: "on 60", "move 64", "release", "off".
// With a release phase, a released voice keeps playing until finishRelease().
class FakeVoice : public Voice
{
public:
    FakeVoice(Radio* parent, int32_t index, const Note& note, std::vector<std::string>& log, bool plays,
              bool releasePhase, int32_t& alive)
        : Voice(parent, index, note), log_(log), plays_(plays), releasePhase_(releasePhase), alive_(alive)
    {
        ++alive_;
    }
    ~FakeVoice() override { --alive_; }

    void noteOn(const Note& note) override
    {
        // Skipping the base call means the voice never starts; the choir then answers null and
        // destroys it.
        if (!plays_)
            return;
        // Called before logging, because name() reads the index from the note the voice holds: a
        // reused voice logs under its new number.
        Voice::noteOn(note);
        log_.push_back(name() + " on " + std::to_string(note.getKey()));
    }
    void setNote(const Note& note) override
    {
        Voice::setNote(note);
        log_.push_back(name() + " move " + std::to_string(note.getKey()));
    }
    void noteOff(const Note& note, bool release) override
    {
        log_.push_back(name() + (release ? " release" : " off"));
        // With a release phase the base is not told, so the voice goes on sounding although the
        // release was logged.
        if (!releasePhase_)
            Voice::noteOff(note, release);
    }
    // Calls the base by name to get past the override, which would log again and hold the voice
    // back.
    void finishRelease() { Voice::noteOff(getNote(), true); }
    std::string name() const { return "v" + std::to_string(getNote().getVoiceIndex()); }

private:
    std::vector<std::string>& log_;
    bool plays_;
    bool releasePhase_;
    int32_t& alive_;
};

class ChoirTest : public testing::Test
{
protected:
    ChoirDynamic choir{nullptr,
                       [this](Radio* parent, int32_t index, const Note& note) -> Voice*
                       {
                           ++made;
                           // Copies the two flags at this moment, so a test must set them before
                           // the note that makes the voice.
                           return new FakeVoice(parent, index, note, log, voicesPlay, releasePhase, alive);
                       }};

    static Note note(int32_t key, int32_t voiceIndex = -1)
    {
        Note n;
        n.setMidi(144, 0, key, 100, 0, 0, 0);
        n.setVoiceIndex(voiceIndex);
        return n;
    }
    Voice* on(int32_t key, int32_t voiceIndex = -1) { return choir.noteOn(note(key, voiceIndex)); }
    bool off(int32_t key) { return choir.noteOff(note(key), 0); }
    std::vector<std::string> take() { return std::exchange(log, {}); }
    FakeVoice* voice(int32_t index) { return static_cast<FakeVoice*>(choir.getVoice(index)); }

    std::vector<std::string> log;
    bool voicesPlay = true;
    bool releasePhase = false;
    int32_t made = 0;
    int32_t alive = 0;
};

TEST_F(ChoirTest, TheNinthNoteTakesTheFirstNotesVoice)
{
    for (int32_t i = 0; i < 8; ++i)
    {
        Voice* playing = on(60 + i);
        ASSERT_EQ(playing, choir.getVoice(i));
    }
    EXPECT_EQ(choir.countActiveVoices(), 8);
    EXPECT_EQ(made, 8);
    take();

    EXPECT_EQ(on(70), choir.getVoice(0));
    EXPECT_EQ(take(), (std::vector<std::string>{"v0 release", "v0 on 70"}));
    // Key 60 is still down but has lost its voice: held, as opposed to sounding.
    EXPECT_EQ(choir.getKeyState(60), Choir::keyHeld);
    EXPECT_EQ(choir.getKeyState(70), Choir::keySounding);
    EXPECT_EQ(made, 8);
    // Voices without an index of their own are numbered round the limit.
    EXPECT_EQ(choir.getVoice(0)->getNote().getVoiceIndex(), 0);
}

TEST_F(ChoirTest, ASecondNoteOnForAKeyReleasesTheFirstVoice)
{
    Voice* first = on(60);
    take();
    EXPECT_EQ(on(60), first);
    // The same object answers under two names: its second note is number 1, and the name follows
    // the note.
    EXPECT_EQ(take(), (std::vector<std::string>{"v0 release", "v1 on 60"}));
    EXPECT_EQ(choir.getKeyState(60), Choir::keySounding);
    EXPECT_EQ(choir.countActiveVoices(), 1);
}

TEST_F(ChoirTest, AVoiceIndexReleasesTheVoiceThatHasIt)
{
    releasePhase = true;
    on(60, 3);
    take();
    on(62, 3);
    EXPECT_EQ(take(), (std::vector<std::string>{"v3 release", "v3 on 62"}));
    EXPECT_EQ(choir.getKeyState(60), Choir::keyHeld);
    EXPECT_EQ(made, 2); // the released voice is still sounding its release
}

TEST_F(ChoirTest, WithoutStealingNotesAboveTheLimitAreDropped)
{
    choir.setStealVoices(0);
    choir.setMaxVoices(2);
    ASSERT_NE(on(60), nullptr);
    ASSERT_NE(on(62), nullptr);
    EXPECT_EQ(on(64), nullptr);
    // A note that was dropped leaves no trace: its key counts as up, not held, and it uses no
    // voice place, so 65 below gets place 2.
    EXPECT_EQ(choir.getKeyState(64), Choir::keyUp);
    EXPECT_EQ(choir.getKeyState(60), Choir::keySounding);
    EXPECT_EQ(made, 2);

    // A free voice is not reused: every note gets a new one.
    off(60);
    Voice* playing = on(65);
    EXPECT_EQ(playing, choir.getVoice(2));
    EXPECT_EQ(made, 3);
}

TEST_F(ChoirTest, LegatoHandsTheVoiceToAHeldKey)
{
    struct Case
    {
        int32_t mode;
        std::vector<int32_t> held;
        std::string expected;
    };
    // With 64 released, up looks for a held key above it and down for one below; the ElseDown and
    // ElseUp modes turn the other way when the first finds none. With just 55 held, up ends the
    // voice but up-else-down moves it to 55. An unknown mode such as 9 acts like none.
    const Case cases[] = {
        {Choir::legatoNone, {55, 70}, "v0 off"},
        {Choir::legatoUp, {55, 70}, "v0 move 70"},
        {Choir::legatoDown, {55, 70}, "v0 move 55"},
        {Choir::legatoUpElseDown, {55, 70}, "v0 move 70"},
        {Choir::legatoDownElseUp, {55, 70}, "v0 move 55"},
        {Choir::legatoUpElseDown, {55}, "v0 move 55"},
        {Choir::legatoDownElseUp, {70}, "v0 move 70"},
        {Choir::legatoUp, {55}, "v0 off"},
        {9, {55, 70}, "v0 off"},
    };
    for (const Case& c : cases)
    {
        choir.reset();
        // A limit of one makes each voice number 0, so the expected texts all name v0.
        choir.setMaxVoices(1);
        choir.setLegatoMode(c.mode);
        // Each held key's voice is taken by the next note, so the keys end up held but silent.
        for (const int32_t key : c.held)
            on(key);
        on(64);
        take();
        EXPECT_TRUE(off(64));
        EXPECT_EQ(take(), std::vector<std::string>{c.expected}) << "mode " << c.mode;
        EXPECT_EQ(choir.getKeyState(64), Choir::keyUp);
        if (c.expected.find("move") != std::string::npos)
        {
            const int32_t target = std::stoi(c.expected.substr(c.expected.size() - 2));
            EXPECT_EQ(choir.getKeyState(target), Choir::keySounding) << "mode " << c.mode;
            EXPECT_EQ(choir.getVoice(0)->getNote().getKey(), target);
            EXPECT_EQ(choir.getVoice(0)->getState(), Voice::statePlaying);
        }
    }
    EXPECT_FALSE(off(30));
}

TEST_F(ChoirTest, ALowerLimitReleasesTheOldestVoices)
{
    on(60);
    on(62);
    on(64);
    take();
    choir.setMaxVoices(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"v0 release", "v1 release"}));
    EXPECT_EQ(choir.getActiveCount(), 1);
    EXPECT_EQ(choir.getKeyState(60), Choir::keyHeld);
    EXPECT_EQ(choir.getKeyState(64), Choir::keySounding);
}

TEST_F(ChoirTest, ALowerLimitCountsOnlyVoicesStillSounding)
{
    releasePhase = true;
    on(60);
    // Ends the voice without a noteOff() through the choir, so the choir has to find out from the
    // voice that it no longer sounds.
    voice(0)->finishRelease();
    take();
    choir.setMaxVoices(0);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(choir.getActiveCount(), 0);
}

TEST_F(ChoirTest, ALimitOfZeroStillPlaysWithoutDividingByZero)
{
    choir.setMaxVoices(0);
    EXPECT_NE(on(60), nullptr);
    EXPECT_NE(on(62), nullptr);
    EXPECT_EQ(choir.countActiveVoices(), 1);
}

TEST_F(ChoirTest, AVoiceThatDoesNotPlayIsNotKept)
{
    voicesPlay = false;
    EXPECT_EQ(on(60), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(choir.getVoice(0), nullptr);
}

TEST_F(ChoirTest, KeysOutsideTheKeyboardAreIgnored)
{
    EXPECT_EQ(on(128), nullptr);
    EXPECT_EQ(on(-1), nullptr);
    EXPECT_FALSE(off(200));
    EXPECT_EQ(made, 0);
}

TEST_F(ChoirTest, ActiveVoicesAreSharedAndResetLetsGoOfEveryVoice)
{
    on(60);
    on(62);
    off(62);
    std::vector<Voice*> active;
    // Key 62 has been let go, so one voice is returned, with a reference added for the caller: 1 +
    // 1 = 2. releaseVoices() gives it back.
    EXPECT_EQ(choir.getActiveVoices(active), 1);
    EXPECT_EQ(active.front()->getRefCount(), 2);
    choir.releaseVoices(active);
    EXPECT_TRUE(active.empty());
    EXPECT_EQ(choir.getVoice(0)->getRefCount(), 1);

    take();
    choir.reset();
    // reset() sends a release to v1 as well, though its note had already ended.
    EXPECT_EQ(take(), (std::vector<std::string>{"v0 release", "v1 release"}));
    // Reaches zero because the extra reference was given back above; one still out would keep a
    // voice alive.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(choir.getVoice(0), nullptr);
    EXPECT_EQ(choir.getKeyState(60), Choir::keyUp);
}

TEST_F(ChoirTest, SustainFollowsItsParameterUntilReset)
{
    ParameterMessage on(nullptr, ParameterMessage::idChanged, keySustainVoices, 0,
                        MessageValue::fromBool(true), 1.0f, ParameterMessage::originHost);
    EXPECT_TRUE(choir.receive(on));
    EXPECT_TRUE(choir.getSustain());
    // Carries false under another name, so sustain staying on shows that the name is checked.
    ParameterMessage other(nullptr, ParameterMessage::idChanged, "Other", 0, MessageValue::fromBool(false),
                           0.0f, ParameterMessage::originHost);
    choir.receive(other);
    EXPECT_TRUE(choir.getSustain());
    choir.reset();
    EXPECT_FALSE(choir.getSustain());
}

TEST(Choir, WithoutAFactoryVoicesComeFromTheDescription)
{
    // No description is installed in this test program, so no voice can be made.
    ChoirDynamic choir;
    Note note;
    note.setMidi(144, 0, 60, 100, 0, 0, 0);
    EXPECT_EQ(choir.noteOn(note), nullptr);
    EXPECT_EQ(choir.getKeyState(60), Choir::keySounding);
}

} // namespace
