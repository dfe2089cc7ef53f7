#pragma once

#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/FourCC.h"
#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "foundation/MidiControllerWord.h"
#include "foundation/Preferences.h"
#include "foundation/Radio.h"
#include "foundation/Timer.h"
#include "plugin/PluginEditor.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace zevo
{

// How a mapper names its targets in the user preferences and finds them again. The plug-in's targets,
// parameters, are named by their fitting name of 256 characters (the "path name") and found in the tree
// the mapper's parent answers.
template <class T>
struct MidiTargetNames;

template <>
struct MidiTargetNames<Parameter*>
{
    static constexpr uint32_t nameLength = 256;

    static std::string nameOf(Parameter* target) { return target->getFittingName(nameLength); }
    static Parameter* find(const Radio& mapper, const std::string& name)
    {
        auto* tree = dynamic_cast<Settings*>(mapper.getSettings());
        return tree ? tree->findParameterByFullName(name, nameLength) : nullptr;
    }
};

// Connects MIDI controller numbers (0 to 127, 128 pitch bend, 129 channel pressure) to targets, with an
// invert flag and a range mode per controller number (they stay with the number when it gets another
// target). The plug-in owns one over its parameters; the editor another over its value controls.
//
// Learning: learn() makes a target wait up to ten seconds for the next controller message the plug-in
// passes on; that controller is then assigned to it.
//
// Threads: assignments, learning and the controller messages belong to the main thread. The learn
// time-out arrives on the timer queue's thread and only clears the learn target (an atomic exchange,
// which the controller path uses too, so a controller and the time-out never both take it); the learn
// text is shown for the learn time, so the editor's overlay drops it by itself when the time runs out,
// and nothing of the editor is touched from the timer's thread.
template <class T>
class MidiMapper : public Radio
{
    static_assert(std::is_pointer_v<T>, "the targets of a mapper are pointers");

public:
    static constexpr int32_t learnMilliseconds = 10000;
    static constexpr uint32_t learnTag = fourCC("MMto");

    static constexpr int32_t rangePositive = 0;
    static constexpr int32_t rangeFull = 1;
    static constexpr int32_t rangeNegative = 2;

    // With that parent (the plug-in's first module); the learn timer is made, not started.
    explicit MidiMapper(Radio* parent);
    MidiMapper(const MidiMapper&) = delete;
    MidiMapper& operator=(const MidiMapper&) = delete;
    // The timer goes first (waiting for a time-out in progress), then the maps.
    ~MidiMapper() override;

    // The learn time-out and the controller messages of the plug-in (MidiMessage::idEvent). Always false.
    bool receive(Message& message) override;

    // The target of the controller; null when it has none.
    virtual T getTarget(int32_t controller) const;
    // The controller of the target, or -1.
    int32_t getController(const T& target) const;
    // Every pair with this controller or this target goes, then the pair is entered. A null target
    // leaves the controller without one: that is how an assignment is forgotten.
    void assign(int32_t controller, const T& target);

    // 1 when the controller's value is inverted; 0 when never set.
    int32_t getTargetMode(int32_t controller) const;
    void setInvert(int32_t controller, int32_t flag) { invert_[controller] = flag; }
    // rangePositive, rangeFull or rangeNegative; rangeFull when never set.
    int32_t getRange(int32_t controller) const;
    void setRange(int32_t controller, int32_t mode) { range_[controller] = mode; }

    // The target waits for the next controller; "MIDI learn : " and the name show in the editor. Always
    // true.
    bool learn(const T& target, const std::string& name);
    T getLearnTarget() const { return learnTarget_.load(); }
    const Timer& getLearnTimer() const { return *timer_; }

    // The assignments with a target, with their invert flags and range modes, as values of the user
    // preferences' sub-key "MIDI Controllers": the key is emptied first, then one 4-byte value per
    // assignment in ascending controller order, named after the target (MidiControllerWord).
    void saveControllers() const;
    // Assigns what saveControllers stored; values whose target is gone are skipped.
    void loadControllers();

    const std::map<int32_t, T>& getAssignments() const { return byController_; }

private:
    void endLearning();

    std::map<T, int32_t> byTarget_;
    std::map<int32_t, T> byController_;
    std::map<int32_t, int32_t> invert_;
    std::map<int32_t, int32_t> range_;
    std::atomic<T> learnTarget_{nullptr};
    std::unique_ptr<Timer> timer_;
};

template <class T>
MidiMapper<T>::MidiMapper(Radio* parent)
    : Radio(parent),
      timer_(std::make_unique<Timer>(parent, TimerMessage(this, TimerMessage::idTick, learnTag),
                                     learnMilliseconds, true, false))
{
    tuneIn(timer_.get());
}

template <class T>
MidiMapper<T>::~MidiMapper()
{
    tuneOut(timer_.get());
    timer_.reset();
}

template <class T>
bool MidiMapper<T>::receive(Message& message)
{
    if (const auto* tick = message.as<TimerMessage>())
    {
        // The timer is one-shot and stops by itself; its thread touches nothing but the target.
        if (tick->getId() == TimerMessage::idTick && tick->getTag() == learnTag)
            learnTarget_.store(nullptr);
        return false;
    }
    if (const auto* midi = message.as<MidiMessage>(); midi && midi->getId() == MidiMessage::idEvent)
    {
        if (T target = learnTarget_.exchange(nullptr))
        {
            assign(midi->getNumber(), target);
            endLearning();
        }
    }
    return false;
}

template <class T>
void MidiMapper<T>::endLearning()
{
    timer_->stop(false);
    if (PluginEditor* editor = pluginEditor(getEditor()))
        editor->hideInfo(this);
}

template <class T>
T MidiMapper<T>::getTarget(int32_t controller) const
{
    const auto found = byController_.find(controller);
    return found == byController_.end() ? nullptr : found->second;
}

template <class T>
int32_t MidiMapper<T>::getController(const T& target) const
{
    const auto found = byTarget_.find(target);
    return found == byTarget_.end() ? -1 : found->second;
}

template <class T>
void MidiMapper<T>::assign(int32_t controller, const T& target)
{
    for (auto it = byController_.begin(); it != byController_.end();)
        it = it->first == controller || it->second == target ? byController_.erase(it) : std::next(it);
    for (auto it = byTarget_.begin(); it != byTarget_.end();)
        it = it->first == target || it->second == controller ? byTarget_.erase(it) : std::next(it);
    byController_[controller] = target;
    byTarget_[target] = controller;
}

template <class T>
int32_t MidiMapper<T>::getTargetMode(int32_t controller) const
{
    const auto found = invert_.find(controller);
    return found == invert_.end() ? 0 : found->second;
}

template <class T>
int32_t MidiMapper<T>::getRange(int32_t controller) const
{
    const auto found = range_.find(controller);
    return found == range_.end() ? rangeFull : found->second;
}

template <class T>
bool MidiMapper<T>::learn(const T& target, const std::string& name)
{
    learnTarget_.store(target);
    if (PluginEditor* editor = pluginEditor(getEditor()))
        editor->showInfo(this, "MIDI learn : " + name, learnMilliseconds);
    timer_->restart();
    return true;
}

template <class T>
void MidiMapper<T>::saveControllers() const
{
    Preferences* user = getUserPreferences();
    if (!user)
        return;
    user->clearKey(keyMidiControllers);
    const std::unique_ptr<Preferences> key = user->openKey(keyMidiControllers, Preferences::openCreate);
    if (!key)
        return;
    for (const auto& [controller, target] : byController_)
    {
        if (!target)
            continue;
        const MidiControllerWord word{uint8_t(controller & 0xFF), getTargetMode(controller) == 1,
                                      getRange(controller)};
        key->setInt(MidiTargetNames<T>::nameOf(target), int32_t(word.pack()));
    }
}

template <class T>
void MidiMapper<T>::loadControllers()
{
    Preferences* user = getUserPreferences();
    if (!user)
        return;
    const std::unique_ptr<Preferences> key = user->openKey(keyMidiControllers, Preferences::openRead);
    if (!key)
        return;
    for (const std::string& name : key->getValueNames())
    {
        T target = MidiTargetNames<T>::find(*this, name);
        int32_t value = 0;
        if (!target || !key->getInt(name, value))
            continue;
        const MidiControllerWord word = MidiControllerWord::unpack(uint32_t(value));
        assign(word.controller, target);
        invert_[word.controller] = word.invert ? 1 : 0;
        range_[word.controller] = word.rangeMode;
    }
}

} // namespace zevo
