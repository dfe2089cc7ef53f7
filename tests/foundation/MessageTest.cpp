/*
 * Pins down what message values and the message kinds store, what clone() keeps and when as()
 * answers null. For clones, expectCloneEqual() copies a message through its base class, casts the
 * copy back with as(), has expectSameBase() compare the shared fields and hands both to a lambda
 * for the fields of that kind. The remaining tests cover the cast itself, the button derived from
 * a window message id, the MIDI event record and the ownership of a parameter name.
 */
#include "foundation/Message.h"
#include "foundation/FourCC.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

// An arbitrary address that is only stored and compared here. Nothing may dereference it; being
// non-null, it shows that a source or editor really was carried over.
Radio* const someSource = reinterpret_cast<Radio*>(0x7f00deadbeef0);

TEST(MessageValue, HoldsEveryPayloadForm)
{
    EXPECT_EQ(MessageValue::fromInt64(-48000123456789).asInt64(), -48000123456789);
    EXPECT_EQ(MessageValue::fromFloat(-0.25f).asFloat(), -0.25f);
    EXPECT_TRUE(MessageValue::fromBool(true).asBool());
    EXPECT_FALSE(MessageValue::fromBool(false).asBool());

    const MessageValue words = MessageValue::fromWords(-1, 7);
    EXPECT_EQ(words.getFirst(), -1);
    EXPECT_EQ(words.getSecond(), 7);
    // The -1 must enter as 0xFFFFFFFF without spreading its sign into the upper half: 7 * 2^32 +
    // 4294967295 = 34359738367.
    EXPECT_EQ(words.asInt64(), (int64_t(7) << 32) | 0xFFFFFFFFll); // first word in the low half

    int target = 0;
    const MessageValue pointer = MessageValue::fromPointer(&target, -2);
    EXPECT_EQ(pointer.getPointer(), &target); // all 64 bits
    EXPECT_EQ(pointer.getNumber(), -2);
    EXPECT_EQ(MessageValue(), MessageValue::fromInt64(0));
}

// Field-by-field comparison of a clone with its original, per kind.
template <class T>
void expectSameBase(const T& a, const T& b)
{
    EXPECT_EQ(a.getSource(), b.getSource());
    EXPECT_EQ(a.getKind(), b.getKind());
    EXPECT_EQ(a.getId(), b.getId());
    EXPECT_EQ(a.getValue(), b.getValue());
}

// The unique_ptr takes over the clone, which the caller of clone() has to delete. T has to be
// named by the caller, because the compiler cannot deduce a std::function parameter from a lambda.
// sameFields compares just what the kind adds to the base.
template <class T>
void expectCloneEqual(const T& original, const std::function<void(const T&, const T&)>& sameFields)
{
    std::unique_ptr<Message> copy(original.clone());
    ASSERT_NE(copy->as<T>(), nullptr);
    expectSameBase(original, *copy->as<T>());
    sameFields(original, *copy->as<T>());
}

TEST(Message, ClonesOfEveryKindKeepEveryField)
{
    expectCloneEqual<Message>(Message(someSource, 9, MessageValue::fromInt64(5)), [](auto&, auto&) {});

    ControlMessage control(someSource, ControlMessage::idGestureBegin, Point(3, 4),
                           MessageValue::fromWords(1, 2));
    // Set by hand because the constructor call above passes no rectangle; with the default on both
    // sides, a clone that lost the field would go unnoticed.
    control.setRect(Rect(1, 2, 3, 4));
    expectCloneEqual<ControlMessage>(control,
                                     [](const ControlMessage& a, const ControlMessage& b)
                                     {
                                         EXPECT_EQ(a.getPoint(), b.getPoint());
                                         EXPECT_EQ(a.getRect(), b.getRect());
                                     });

    // The id matters: with idEvent the message takes 64, 0.5 and 9 from this record, so the
    // comparisons below see real values instead of the defaults.
    MidiMessage::Event event{64, 0.5f, 9};
    expectCloneEqual<MidiMessage>(MidiMessage(someSource, MidiMessage::idEvent, &event, 3),
                                  [](const MidiMessage& a, const MidiMessage& b)
                                  {
                                      EXPECT_EQ(a.getNumber(), b.getNumber());
                                      EXPECT_EQ(a.getAmount(), b.getAmount());
                                      EXPECT_EQ(a.getThirdWord(), b.getThirdWord());
                                  });

    expectCloneEqual<ParameterMessage>(ParameterMessage(someSource, ParameterMessage::idChanged, "Threshold",
                                                        1, MessageValue::fromFloat(-6.0f), 0.8f,
                                                        ParameterMessage::originEditor),
                                       [](const ParameterMessage& a, const ParameterMessage& b)
                                       {
                                           EXPECT_EQ(a.getName(), b.getName());
                                           EXPECT_NE(a.getName().data(), b.getName().data());
                                           EXPECT_EQ(a.getNormalized(), b.getNormalized());
                                           EXPECT_EQ(a.getSectionIndex(), b.getSectionIndex());
                                           EXPECT_EQ(a.getOrigin(), b.getOrigin());
                                       });

    PluginMessage plugin(someSource, PluginMessage::idProgramChanged, MessageValue::fromWords(4, 0));
    plugin.setText(std::string(100, 'p')); // beyond the short-string buffer
    expectCloneEqual<PluginMessage>(plugin,
                                    [](const PluginMessage& a, const PluginMessage& b)
                                    {
                                        EXPECT_EQ(a.getText(), b.getText());
                                        EXPECT_NE(a.getText().data(), b.getText().data());
                                    });

    expectCloneEqual<ResourceMessage>(
        ResourceMessage(someSource, ResourceMessage::idLoaded, std::string(40, 'r')),
        [](const ResourceMessage& a, const ResourceMessage& b)
        {
            EXPECT_EQ(a.getName(), b.getName());
            EXPECT_NE(a.getName().data(), b.getName().data());
        });

    // 30 letters and the extension make 34 characters, past the short-string buffer of the usual
    // libraries, so the text lies on the heap and a buffer shared with the clone would show as an
    // equal address.
    WindowMessage window(someSource, WindowMessage::idDrop, someSource, Point(5, 6),
                         WindowMessage::DropRecord(std::string(30, 'd') + ".wav", 10, 20));
    window.setRect(Rect(0, 0, 8, 8));
    expectCloneEqual<WindowMessage>(window,
                                    [](const WindowMessage& a, const WindowMessage& b)
                                    {
                                        EXPECT_EQ(a.getCode(), b.getCode());
                                        EXPECT_EQ(a.getKeys(), b.getKeys());
                                        EXPECT_EQ(a.getPoint(), b.getPoint());
                                        EXPECT_EQ(a.getRect(), b.getRect());
                                        EXPECT_EQ(a.getDrop(), b.getDrop());
                                        EXPECT_NE(a.getDrop().text.data(), b.getDrop().text.data());
                                        EXPECT_EQ(a.getButton(), b.getButton());
                                        EXPECT_EQ(a.getEditor(), b.getEditor());
                                    });

    TimerMessage timer(someSource, TimerMessage::idTick, fourCC("LOto"));
    timer.setTimes(100.0, 2.5, 0.1);
    expectCloneEqual<TimerMessage>(timer,
                                   [](const TimerMessage& a, const TimerMessage& b)
                                   {
                                       EXPECT_EQ(a.getTag(), b.getTag());
                                       EXPECT_EQ(a.getPeriod(), b.getPeriod());
                                       EXPECT_EQ(a.getSinceStart(), b.getSinceStart());
                                       EXPECT_EQ(a.getSinceLast(), b.getSinceLast());
                                   });

    expectCloneEqual<SystemMessage>(
        SystemMessage(nullptr, SystemMessage::idSampleRate, MessageValue::fromInt64(96000)),
        [](auto&, auto&) {});
}

TEST(Message, KindIsTestedBeforeTheCast)
{
    const SystemMessage system(nullptr, SystemMessage::idDisconnect);
    const WindowMessage window(nullptr, WindowMessage::idRightDown, 0);
    EXPECT_NE(system.as<SystemMessage>(), nullptr);
    EXPECT_EQ(system.as<WindowMessage>(), nullptr);
    EXPECT_EQ(window.as<SystemMessage>(), nullptr);
    // Since the ids coincide, a receiver has to look at the kind first, through as() or getKind(),
    // before it reads a meaning into an id.
    EXPECT_EQ(window.getId(), system.getId()); // the same id in two kinds

    // A plain copy of the base keeps the kind code but is no system message object.
    const Message sliced = system;
    // Together with the next line this shows that as() cannot go by the kind code alone: the code
    // still matches, yet the cast must fail because the derived part was cut off.
    EXPECT_EQ(sliced.getKind(), SystemMessage::kindCode);
    EXPECT_EQ(sliced.as<SystemMessage>(), nullptr);
}

// The button depends on the id alone: 3000 to 3002 give 1, 3003 to 3005 give 4, and the neighbours
// 2999 and 3006 give 0. Every form in the list below has to arrive at the same answer, so a new
// constructor belongs in that list.
TEST(WindowMessage, ButtonFollowsTheIdInEveryForm)
{
    const std::vector<std::pair<int32_t, int32_t>> buttons = {
        {2999, 0}, {3000, 1}, {3001, 1}, {3002, 1}, {3003, 4}, {3004, 4}, {3005, 4}, {3006, 0}, {3022, 0},
    };
    const WindowMessage::KeyRecord keys = {17, 2, 3};
    for (const auto& [id, button] : buttons)
    {
        SCOPED_TRACE(id);
        const WindowMessage forms[] = {
            WindowMessage(nullptr, id, 7),
            WindowMessage(nullptr, id, 7, keys, MessageValue()),
            WindowMessage(nullptr, id, 7, Point(1, 1), MessageValue()),
            WindowMessage(nullptr, id, someSource),
            WindowMessage(nullptr, id, someSource, Point(1, 1), MessageValue::fromWords(120, 0)),
            WindowMessage(nullptr, id, someSource, Point(1, 1), WindowMessage::DropRecord("a.wav", 0, 0)),
            WindowMessage(nullptr, id, MessageValue()),
        };
        for (const auto& message : forms)
            EXPECT_EQ(message.getButton(), button);
    }

    const WindowMessage withKeys(nullptr, 3024, 5, keys, MessageValue::fromInt64(1));
    EXPECT_EQ(withKeys.getCode(), 5);
    EXPECT_EQ(withKeys.getKeys(), keys);
    EXPECT_EQ(withKeys.getPoint(), Point());
    EXPECT_EQ(withKeys.getDrop(), WindowMessage::DropRecord());
    const WindowMessage drop(nullptr, WindowMessage::idDrop, someSource, Point(2, 3),
                             WindowMessage::DropRecord("x.wav", 1, 2));
    EXPECT_EQ(drop.getCode(), 0);
    EXPECT_EQ(drop.getValue(), MessageValue());
    EXPECT_EQ(drop.getEditor(), someSource);
}

// One record is passed under two ids. Under idNoteOn the getters answer -1, 0 and 0 although the
// pointer is valid, and the raw value still holds the pointer and the 5; under idEvent they answer
// 64, 0.75 and 12.
TEST(MidiMessage, OnlyTheHostEventReadsItsRecord)
{
    MidiMessage::Event event{64, 0.75f, 12};
    const MidiMessage noteOn(nullptr, MidiMessage::idNoteOn, &event, 5);
    EXPECT_EQ(noteOn.getNumber(), -1);
    EXPECT_EQ(noteOn.getAmount(), 0.0f);
    EXPECT_EQ(noteOn.getThirdWord(), 0);
    EXPECT_EQ(noteOn.getValue().getPointer(), &event);
    EXPECT_EQ(noteOn.getValue().getNumber(), 5);

    const MidiMessage hostEvent(nullptr, MidiMessage::idEvent, &event, 0);
    EXPECT_EQ(hostEvent.getNumber(), 64);
    EXPECT_EQ(hostEvent.getAmount(), 0.75f);
    EXPECT_EQ(hostEvent.getThirdWord(), 12);

    // A null record must not be read: the number falls back to -1, just as for idNoteOn above.
    const MidiMessage withoutRecord(nullptr, MidiMessage::idEvent, nullptr, 0);
    EXPECT_EQ(withoutRecord.getNumber(), -1);
}

TEST(ParameterMessage, KeepsItsOwnName)
{
    std::string name = "Release";
    const ParameterMessage message(nullptr, ParameterMessage::idChanged, name, 0,
                                   MessageValue::fromFloat(100.0f), 0.5f, ParameterMessage::originHost);
    // Changes the caller's string in place. A message that only referred to it would now answer
    // "Xelease".
    name[0] = 'X';
    EXPECT_EQ(message.getName(), "Release");
    EXPECT_EQ(message.getValue().asFloat(), 100.0f);
}

} // namespace
