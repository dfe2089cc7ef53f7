/*
 * Checks how two text-valued parameters store, send, persist and copy their value. ParameterText
 * sends on every set, even of an equal text, and stays silent towards a new listener.
 * ParameterCustom lets its broadcast mode decide what is stored and sent, and greets a new
 * listener with its current value. The tests typically tune a recording listener in to a
 * parameter, change the parameter, then compare the texts and origins heard. One test instead sets
 * a writing thread against a sending and reading one, and another follows a text through init(),
 * exit() and destruction into the stored preferences.
 */
#include "documents/ParameterText.h"
#include "documents/ParameterCustom.h"

#include "documents/Dictionary.h"
#include "tests/documents/ParameterFixtures.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using test::describe;
using test::FakeSection;

// The origin given to ordinary edits, so that the checks can tell them from host, document,
// framework and new-listener messages.
constexpr int32_t user = ParameterMessage::originEditor;

// Copies the characters of every text message while it is delivered, as receivers must.
class TextListener : public Radio
{
public:
    // Disconnects while the mutex and the message list still exist. Members are destroyed before
    // the base class destructor runs, so a delivery arriving that late would touch dead objects.
    ~TextListener() override { cutConnections(); }
    struct Heard
    {
        std::string text;
        int32_t origin;
        std::string name;
        int32_t sectionIndex;
    };

    bool receive(Message& message) override
    {
        if (const auto* heard = message.as<ParameterMessage>())
        {
            const auto* characters = static_cast<const char*>(heard->getValue().getPointer());
            // Guards concurrent deliveries against each other. texts() and the tests read the list
            // without the lock, so they have to wait until no delivery can be running.
            std::lock_guard<std::mutex> guard(mutex);
            // A null pointer is recorded as "(null)", because building a std::string from null is
            // undefined.
            messages.push_back({characters ? characters : "(null)", heard->getOrigin(), heard->getName(),
                                heard->getSectionIndex()});
            // A text has no place on a scale, so its messages carry 0 as the normalized value.
            EXPECT_EQ(heard->getNormalized(), 0.0f);
        }
        return false;
    }

    // Returns the texts in order of arrival, so that one comparison checks number, order and
    // content together.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const Heard& heard : messages)
            result.push_back(heard.text);
        return result;
    }

    std::mutex mutex;
    std::vector<Heard> messages;
};

using Texts = std::vector<std::string>;

TEST(ParameterText, EverySetTransmitsTheTextEvenUnchanged)
{
    FakeSection section(3);
    ParameterText parameter(nullptr, "Notes", "Notes", "first");
    parameter.setSettings(&section);
    TextListener listener;
    listener.tuneIn(&parameter);
    // No answer to a new listener.
    EXPECT_TRUE(listener.messages.empty());

    parameter.setText("second", user);
    // The text equals the stored one and only the origin differs, yet it is sent: the listener
    // ends up with "second" twice.
    parameter.setText("second", ParameterMessage::originHost);
    EXPECT_TRUE(parameter.setValueText("third", user));
    // Resends the stored text without changing it, which gives the second "third" and carries the
    // framework's origin.
    parameter.transmitValue();
    EXPECT_EQ(parameter.getText(), "third");
    EXPECT_EQ(parameter.getValueText(), "third");
    EXPECT_EQ(listener.texts(), (Texts{"second", "second", "third", "third"}));
    EXPECT_EQ(listener.messages[1].origin, ParameterMessage::originHost);
    EXPECT_EQ(listener.messages[3].origin, ParameterMessage::originFramework);
    EXPECT_EQ(listener.messages[0].name, "Notes");
    EXPECT_EQ(listener.messages[0].sectionIndex, 3);
    // The section belongs to the test, not to the parameter, so it is detached before both go out
    // of scope.
    parameter.setSettings(nullptr);
}

TEST(ParameterText, ReadsAndWritesTheTextAsItsValue)
{
    ParameterText parameter(nullptr, "Song Notes", "Notes", "kept?");
    TextListener listener;
    listener.tuneIn(&parameter);

    parameter.read(describe("<value value=\"a | b\" />"));
    EXPECT_EQ(parameter.getText(), "a | b");
    // An absent value empties the text, and transmits.
    parameter.read(describe("<automatable value=\"true\" />"));
    EXPECT_EQ(parameter.getText(), "");
    // The description without a value still had its other fields applied.
    EXPECT_TRUE(parameter.testFlags(Parameter::flagAutomatable));
    EXPECT_EQ(listener.texts(), (Texts{"a | b", ""}));
    EXPECT_EQ(listener.messages[1].origin, ParameterMessage::originDocument);

    // The line break has to survive being written to a dictionary and read back.
    parameter.setText("line one\nline two", user);
    Dictionary document;
    parameter.write(document);
    // With no section set, a second write adds another entry of the same name instead of replacing
    // the first, hence the count of two.
    parameter.write(document);
    EXPECT_EQ(document.countChildren("SongNotes"), 2u);
    ParameterText back(nullptr, "Song Notes", "Notes", "");
    // Both entries hold the same text, so it does not matter which one is found.
    back.read(*document.findDict("SongNotes"));
    EXPECT_EQ(back.getText(), "line one\nline two");
}

// The normalized and float setters are accepted but leave the text alone, and their getters answer
// 0.
TEST(ParameterText, HasNoScale)
{
    ParameterText parameter(nullptr);
    parameter.setNormalized(0.5f, user);
    parameter.setFloatValue(3.0f, user);
    EXPECT_EQ(parameter.getText(), "");
    EXPECT_EQ(parameter.getName(), "");
    EXPECT_EQ(parameter.getNormalized(), 0.0f);
    EXPECT_EQ(parameter.getFloatValue(), 0.0f);
    EXPECT_EQ(parameter.getStepSize(), 0.0);
    // No grid shows as step size 0 together with the largest count, whereas a float parameter
    // without a grid reports the smallest int32_t.
    EXPECT_EQ(parameter.getStepCount(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(parameter.getTypeName(), "string");
}

TEST(ParameterText, ACopyHasTheTextAndGoesItsOwnWay)
{
    ParameterText original(nullptr, "Notes", "Notes", "shared start");
    original.setScope(Parameter::scopeModule);
    TextListener listener;
    listener.tuneIn(&original);
    ParameterText copy(original);
    EXPECT_EQ(copy.getText(), "shared start");
    EXPECT_EQ(copy.getScope(), Parameter::scopeModule);
    // Connections stay with the original, so an edit of the copy cannot reach the original's
    // listener.
    EXPECT_FALSE(copy.hasListener(&listener));
    copy.setText("copy only", user);
    EXPECT_EQ(original.getText(), "shared start");
    // Besides the copy's edit, this shows that neither tuning in nor being copied made the
    // original send.
    EXPECT_TRUE(listener.messages.empty());
}

// Texts longer than any in-place buffer, so that every change of the stored text reallocates it.
TEST(ParameterText, MessagesCarryACopyThatAnotherThreadCannotPullAway)
{
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    ParameterText parameter(nullptr, "Notes", "Notes", a);
    // Atomic because receive() may run on the writer and on the main thread at the same time.
    std::atomic<int> foreign{0};
    // Counts texts that are neither a nor b. It keeps references, so both strings and the counter
    // are declared before it and outlive it.
    class Checker : public Radio
    {
    public:
        Checker(const std::string& a, const std::string& b, std::atomic<int>& foreign)
            : a_(a), b_(b), foreign_(foreign)
        {
        }
        bool receive(Message& message) override
        {
            if (const auto* heard = message.as<ParameterMessage>())
            {
                // The characters must stay valid for the whole delivery, even if the other thread
                // replaces the stored text meanwhile.
                const std::string text(static_cast<const char*>(heard->getValue().getPointer()));
                if (text != a_ && text != b_)
                    ++foreign_;
            }
            return false;
        }

    private:
        const std::string& a_;
        const std::string& b_;
        std::atomic<int>& foreign_;
    } checker(a, b, foreign);
    checker.tuneIn(&parameter);

    constexpr int rounds = 2000;
    // Round 0 writes b over the initial a, round 1 writes a again, and so on, so every call swaps
    // in a text of another length.
    std::thread writer(
        [&]
        {
            for (int i = 0; i < rounds; ++i)
                parameter.setText(i % 2 ? a : b, user);
        });
    for (int i = 0; i < rounds; ++i)
    {
        parameter.transmitValue();
        // Reads the text directly while the writer replaces it. The result must be one whole text,
        // not a mixture.
        const std::string text = parameter.getText();
        if (text != a && text != b)
            ++foreign;
    }
    // After the join no increment is outstanding, and the thread no longer uses the locals it
    // captured by reference.
    writer.join();
    EXPECT_EQ(foreign.load(), 0);
    // Checker, unlike TextListener, declares no destructor that disconnects it, so this is done by
    // hand.
    checker.tuneOut(&parameter);
}

class ParameterTextPersistence : public test::UserPreferencesTest
{
};

TEST_F(ParameterTextPersistence, APersistentTextIsStoredOnTheWayOutAndTakenBackAtInit)
{
    {
        ParameterText parameter(nullptr, "Notes", "Notes", "");
        parameter.setFlags(Parameter::flagPersistent);
        parameter.init();
        EXPECT_EQ(parameter.getText(), "");
        parameter.setText("remember me", user);
        parameter.exit();
        std::string text;
        EXPECT_TRUE(stored()->getString("Notes", text));
        EXPECT_EQ(text, "remember me");
        // No exit() follows this change, yet it must be in the preferences once the block has
        // ended and the parameter is gone.
        parameter.setText("and this", user);
    }
    std::string text;
    EXPECT_TRUE(stored()->getString("Notes", text));
    EXPECT_EQ(text, "and this");

    ParameterText again(nullptr, "Notes", "Notes", "");
    again.setFlags(Parameter::flagPersistent);
    TextListener listener;
    listener.tuneIn(&again);
    again.init();
    EXPECT_EQ(again.getText(), "and this");
    // Tuning in to a ParameterText sends nothing, so this one message comes from init() taking the
    // stored text back.
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originFramework);

    // Has the same name but not the persistent flag: init() must not load "and this", and exit()
    // must not overwrite it.
    ParameterText plain(nullptr, "Notes", "Notes", "not stored");
    plain.init();
    plain.exit();
    EXPECT_EQ(plain.getText(), "not stored");
    EXPECT_TRUE(stored()->getString("Notes", text));
    EXPECT_EQ(text, "and this");
}

// Every case begins with "start" stored and offers one text. Mode 17 behaves like broadcastChange:
// "start" again sends nothing, while the empty text differs and is sent once.
TEST(ParameterCustom, TheBroadcastModeDecidesWhetherATextIsTaken)
{
    struct Case
    {
        int32_t mode;
        const char* text;
        int32_t origin;
        const char* stored;
        size_t messages;
    };
    const Case cases[] = {
        {Parameter::broadcastChange, "start", user, "start", 0},
        {Parameter::broadcastChange, "other", user, "other", 1},
        {Parameter::broadcastAlways, "start", user, "start", 1},
        {Parameter::broadcastNever, "other", user, "start", 0},
        {Parameter::broadcastEditor, "start", user, "start", 0},
        {Parameter::broadcastEditor, "other", ParameterMessage::originDocument, "other", 1},
        {Parameter::broadcastEditor, "other", user, "other", 1},
        {Parameter::broadcastInternal, "other", ParameterMessage::originHost, "other", 1},
        {17, "start", user, "start", 0},
        {17, "", user, "", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.text);
        ParameterCustom parameter(nullptr, "State", "State");
        // Set before the mode is applied, since under broadcastNever "start" would not be taken.
        parameter.set("start", user);
        parameter.setBroadcast(c.mode);
        TextListener listener;
        listener.tuneIn(&parameter);
        // Drops the greeting sent on tuning in, so that the count covers the one set below.
        listener.messages.clear();

        // The call returns true even where the mode refuses the text, so the result does not tell
        // whether it was stored.
        EXPECT_TRUE(parameter.setValueText(c.text, c.origin));
        EXPECT_EQ(parameter.getValueText(), c.stored);
        ASSERT_EQ(listener.messages.size(), c.messages);
        if (c.messages)
        {
            EXPECT_EQ(listener.messages[0].text, c.text);
            EXPECT_EQ(listener.messages[0].origin, c.origin);
        }
    }

    // From construction, "never" keeps the empty value whatever it is given.
    ParameterCustom never(nullptr, "State", "State");
    // The mode takes effect before the value of the same description, so "given" is already
    // refused.
    never.read(describe("<broadcast value=\"never\" /><value value=\"given\" />"));
    never.set("set", user);
    EXPECT_EQ(never.getValueText(), "");
}

TEST(ParameterCustom, ReadsTheValueWhenThereIsOneAndWritesItUnderItsName)
{
    ParameterCustom parameter(nullptr, "Engine State", "State");
    TextListener listener;
    listener.tuneIn(&parameter);
    // The new listener hears the (empty) value at once.
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originNewListener);
    listener.messages.clear();

    parameter.read(describe("<value value=\"abc\" />"));
    parameter.read(describe("<value value=\"abc\" />"));
    // An absent value keeps "abc" here, whereas ParameterText would be emptied. Neither this nor
    // the repeated "abc" sends anything.
    parameter.read(describe(""));
    EXPECT_EQ(parameter.getValueText(), "abc");
    EXPECT_EQ(listener.texts(), (Texts{"abc"}));
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originDocument);

    FakeSection section(2);
    parameter.setSettings(&section);
    Dictionary document;
    parameter.write(document);
    // The entry name drops the space, and the section index 2 appears as the clone number, which
    // the lookup below needs as well.
    EXPECT_EQ(document.toString(), "<dict><EngineState clone=\"2\" value=\"abc\" /></dict>");
    ParameterCustom back(nullptr, "Engine State", "State");
    back.read(*document.findDict("EngineState", 2));
    EXPECT_EQ(back.getValueText(), "abc");

    TextListener late;
    late.tuneIn(&parameter);
    ASSERT_EQ(late.messages.size(), 1u);
    EXPECT_EQ(late.messages[0].text, "abc");
    EXPECT_EQ(late.messages[0].sectionIndex, 2);
    parameter.transmitValue();
    EXPECT_EQ(late.messages.back().origin, ParameterMessage::originFramework);
    parameter.setSettings(nullptr);
}

// The scale setters must leave "x" in place, and a copy takes the value but not the listeners.
TEST(ParameterCustom, HasNoScaleAndCopiesItsValue)
{
    ParameterCustom parameter(nullptr);
    parameter.set("x", user);
    parameter.setNormalized(0.5f, user);
    parameter.setFloatValue(2.0f, user);
    EXPECT_EQ(parameter.getValueText(), "x");
    EXPECT_EQ(parameter.getNormalized(), 0.0f);
    EXPECT_EQ(parameter.getFloatValue(), 0.0f);
    EXPECT_EQ(parameter.getStepSize(), 0.0);
    EXPECT_EQ(parameter.getStepCount(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(parameter.getTypeName(), "string");

    TextListener listener;
    listener.tuneIn(&parameter);
    ParameterCustom copy(parameter);
    EXPECT_EQ(copy.getValueText(), "x");
    EXPECT_FALSE(copy.hasListener(&listener));
}

} // namespace
