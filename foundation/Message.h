#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"

#include <array>
#include <cstdint>
#include <string>

namespace zevo
{

class Radio;

// The payload of a message. Its eight bytes read, as the kind and id decide, as a signed 64-bit
// integer, a float in the first four bytes, a bool in the first byte, or two 32-bit words (first,
// second). A pointer has a slot of its own and travels with a 32-bit number in the second word.
class MessageValue
{
public:
    MessageValue() = default;

    static MessageValue fromInt64(int64_t value);
    static MessageValue fromFloat(float value);
    static MessageValue fromBool(bool value);
    static MessageValue fromWords(int32_t first, int32_t second);
    static MessageValue fromPointer(void* pointer, int32_t number = 0);

    int64_t asInt64() const { return int64_t(bits_); }
    float asFloat() const;
    bool asBool() const { return (bits_ & 0xFF) != 0; }
    int32_t getFirst() const { return int32_t(uint32_t(bits_)); }
    int32_t getSecond() const { return int32_t(uint32_t(bits_ >> 32)); }
    void* getPointer() const { return pointer_; }
    // The number that travels with the pointer.
    int32_t getNumber() const { return getSecond(); }

    bool operator==(const MessageValue& other) const = default;

private:
    uint64_t bits_ = 0; // the first byte is the least significant one
    void* pointer_ = nullptr;
};

// What travels on the message bus: the sender, a kind code (one per class), an id within the kind,
// and a value. Ids of different kinds overlap, so receivers test the kind first; as<T>() does both the
// kind test and the cast.
//
// Messages are values built on the sender's stack. Whoever keeps one keeps a clone(), owns it and
// deletes it.
class Message
{
public:
    static constexpr int32_t kindCode = 0;

    Message() = default;
    Message(Radio* source, int32_t id, MessageValue value = {});
    Message(const Message&) = default;
    Message& operator=(const Message&) = default;
    // A heap copy the caller owns: a raw pointer, as the bus's interface gives it, covariant in each kind.
    virtual Message* clone() const;
    virtual ~Message();

    Radio* getSource() const { return source_; }
    void setSource(Radio* newSource) { source_ = newSource; }
    int32_t getKind() const { return kind_; }
    int32_t getId() const { return id_; }
    void setId(int32_t newId) { id_ = newId; }
    const MessageValue& getValue() const { return value_; }
    void setValue(const MessageValue& newValue) { value_ = newValue; }

    // This message as the kind T, or null when it is of another kind (or a plain copy of the base).
    template <class T>
    T* as()
    {
        return kind_ == T::kindCode ? dynamic_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const
    {
        return kind_ == T::kindCode ? dynamic_cast<const T*>(this) : nullptr;
    }

protected:
    Message(int32_t kind, Radio* source, int32_t id, MessageValue value);

private:
    Radio* source_ = nullptr;
    int32_t kind_ = kindCode;
    int32_t id_ = 0;
    MessageValue value_;
};

// From the editor to controls and from controls to their listeners. Ids 11 to 13 are named by the
// editor and the controls, whose traffic they are.
class ControlMessage : public Message
{
public:
    static constexpr int32_t kindCode = 1;
    static constexpr int32_t idMouseEntered = 4;
    static constexpr int32_t idMouseLeft = 5;
    static constexpr int32_t idGestureBegin = 6; // the control in the value's pointer
    static constexpr int32_t idGestureEnd = 7;
    static constexpr int32_t idFocusGained = 8;
    static constexpr int32_t idFocusLost = 9;

    ControlMessage(Radio* source, int32_t id, const Point& point, MessageValue value);
    ControlMessage(Radio* source, int32_t id);
    ControlMessage* clone() const override;

    const Point& getPoint() const { return point_; }
    void setPoint(const Point& newPoint) { point_ = newPoint; }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& newRect) { rect_ = newRect; }

private:
    Point point_;
    Rect rect_;
};

class MidiMessage : public Message
{
public:
    static constexpr int32_t kindCode = 2;
    static constexpr int32_t idNoteOn = 0;
    static constexpr int32_t idNoteOther = 1;
    static constexpr int32_t idEvent = 2; // an event from the host; its fields are copied
    static constexpr int32_t idTuningChanged = 3;

    // The event record that a message with idEvent reads.
    struct Event
    {
        int32_t number;
        float amount;
        int32_t word;
    };

    // The value keeps the event's address and the number word. Only idEvent reads the record.
    MidiMessage(Radio* source, int32_t id, void* event, int32_t number);
    MidiMessage* clone() const override;

    int32_t getNumber() const { return number_; }
    float getAmount() const { return amount_; }
    int32_t getThirdWord() const { return thirdWord_; }

private:
    int32_t number_ = -1;
    float amount_ = 0.0f;
    int32_t thirdWord_ = 0;
};

// A parameter's value: its name, section index, plain value (in the value), normalised value, and who
// caused the change.
class ParameterMessage : public Message
{
public:
    static constexpr int32_t kindCode = 3;
    static constexpr int32_t idChanged = 2000;
    static constexpr int32_t idReset = 2001; // back to the default value
    static constexpr int32_t idSecondary = 2002;

    static constexpr int32_t originHost = 0;
    static constexpr int32_t originDocument = 1;
    static constexpr int32_t originEditor = 2;
    static constexpr int32_t originFramework = 3; // preferences, re-sends, meters
    static constexpr int32_t originMidi = 4;
    static constexpr int32_t originNewListener = 7;

    ParameterMessage(Radio* source, int32_t id, std::string name, int32_t sectionIndex, MessageValue value,
                     float normalized, int32_t origin);
    ParameterMessage* clone() const override;

    const std::string& getName() const { return name_; }
    float getNormalized() const { return normalized_; }
    int32_t getSectionIndex() const { return sectionIndex_; }
    int32_t getOrigin() const { return origin_; }

private:
    std::string name_;
    float normalized_;
    int32_t sectionIndex_;
    int32_t origin_;
};

class PluginMessage : public Message
{
public:
    static constexpr int32_t kindCode = 4;
    static constexpr int32_t idProgramChanged = 0;
    static constexpr int32_t idModified = 1;
    static constexpr int32_t idUnmodified = 2;
    static constexpr int32_t idTuneOut = 3; // the receiver stops listening to the source
    static constexpr int32_t idEffectUpdated = 4;

    PluginMessage(Radio* source, int32_t id, MessageValue value = {});
    PluginMessage* clone() const override;

    const std::string& getText() const { return text_; }
    void setText(std::string newText) { text_ = std::move(newText); }

private:
    std::string text_;
};

class ResourceMessage : public Message
{
public:
    static constexpr int32_t kindCode = 5;
    static constexpr int32_t idLoaded = 0;
    static constexpr int32_t idSkinFolderSet = 1;

    ResourceMessage(Radio* source, int32_t id, std::string name, MessageValue value = {});
    ResourceMessage* clone() const override;

    const std::string& getName() const { return name_; }

private:
    std::string name_;
};

// Window events of the editor. The button field follows from the id alone. Ids without a name here
// are named by the editor and the host view, whose traffic they are.
class WindowMessage : public Message
{
public:
    static constexpr int32_t kindCode = 6;
    static constexpr int32_t idLeftDown = 3000;
    static constexpr int32_t idLeftDoubleClick = 3001;
    static constexpr int32_t idLeftUp = 3002;
    static constexpr int32_t idRightDown = 3003;
    static constexpr int32_t idRightDoubleClick = 3004;
    static constexpr int32_t idRightUp = 3005;
    static constexpr int32_t idMouseMove = 3006;
    static constexpr int32_t idFocusGained = 3007;
    static constexpr int32_t idFocusLost = 3008;
    static constexpr int32_t idMouseWheel = 3011;
    static constexpr int32_t idMeasureItem = 3016;
    static constexpr int32_t idProgramChanged = 3015; // the plug-in's; the editor in the value
    static constexpr int32_t idDrawItem = 3017;
    static constexpr int32_t idDragOver = 3018;
    static constexpr int32_t idDragAccepted = 3019;
    static constexpr int32_t idDragLeft = 3020;
    static constexpr int32_t idHostDrop = 3021; // the dropped file's path in the value's pointer
    static constexpr int32_t idDrop = 3022;

    static constexpr int32_t buttonNone = 0;
    static constexpr int32_t buttonLeft = 1;
    static constexpr int32_t buttonRight = 4;

    using KeyRecord = std::array<int32_t, 3>;

    // A dropped file's path or a resource name, with two frame positions (0 when none).
    struct DropRecord
    {
        DropRecord() = default;
        DropRecord(std::string name, int32_t from, int32_t to) : text(std::move(name)), start(from), end(to)
        {
        }
        bool operator==(const DropRecord& other) const = default;

        std::string text;
        int32_t start = 0;
        int32_t end = 0;
    };

    WindowMessage(Radio* source, int32_t id, int32_t code);
    WindowMessage(Radio* source, int32_t id, int32_t code, const KeyRecord& keys, MessageValue value);
    WindowMessage(Radio* source, int32_t id, int32_t code, const Point& point, MessageValue value);
    WindowMessage(Radio* source, int32_t id, Radio* editor);
    WindowMessage(Radio* source, int32_t id, Radio* editor, const Point& point, MessageValue value);
    WindowMessage(Radio* source, int32_t id, Radio* editor, const Point& point, DropRecord drop);
    WindowMessage(Radio* source, int32_t id, MessageValue value);
    WindowMessage* clone() const override;

    // The button code that an id carries: left for 3000 to 3002, right for 3003 to 3005, else none.
    static int32_t buttonFor(int32_t id);

    int32_t getCode() const { return code_; }
    const KeyRecord& getKeys() const { return keys_; }
    const Point& getPoint() const { return point_; }
    void setPoint(const Point& newPoint) { point_ = newPoint; }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& newRect) { rect_ = newRect; }
    const DropRecord& getDrop() const { return drop_; }
    int32_t getButton() const { return button_; }
    // The buttons held, for messages whose id names none (the editor's drag steps).
    void setButton(int32_t buttons) { button_ = buttons; }
    // The editor that sent the event, when the sender names one.
    Radio* getEditor() const { return editor_; }

private:
    WindowMessage(Radio* source, int32_t id, int32_t code, Radio* editor, MessageValue value);

    int32_t code_;
    KeyRecord keys_ = {0, 0, 0};
    Point point_;
    Rect rect_;
    DropRecord drop_;
    int32_t button_;
    Radio* editor_;
};

// A timer's tick. The timer writes its nominal period and the times since its start and its last tick
// just before each transmission; until then they are 0.
class TimerMessage : public Message
{
public:
    static constexpr int32_t kindCode = 7;
    static constexpr int32_t idTick = 4000;

    // The tag names the timer as a four-character code (zevo::fourCC).
    TimerMessage(Radio* source, int32_t id, uint32_t tag, MessageValue value = {});
    TimerMessage* clone() const override;

    uint32_t getTag() const { return tag_; }
    double getPeriod() const { return period_; }
    double getSinceStart() const { return sinceStart_; }
    double getSinceLast() const { return sinceLast_; }
    // Milliseconds, seconds, seconds.
    void setTimes(double newPeriod, double newSinceStart, double newSinceLast);

private:
    uint32_t tag_;
    double period_ = 0.0;
    double sinceStart_ = 0.0;
    double sinceLast_ = 0.0;
};

class SystemMessage : public Message
{
public:
    static constexpr int32_t kindCode = 8;
    static constexpr int32_t idDisconnect = 3003; // every radio disconnects
    static constexpr int32_t idWorkerJob = 3005;
    static constexpr int32_t idSampleRate = 3006; // the new rate as a signed 64-bit value

    SystemMessage(Radio* source, int32_t id, MessageValue value = {});
    SystemMessage* clone() const override;
};

} // namespace zevo
