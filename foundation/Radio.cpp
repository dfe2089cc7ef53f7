/*
 * Keeps the two-sided links of the message bus: a station's listeners_ and each listener's
 * stations_ are changed together in addListener() and removeListener(), to which the tuneIn() and
 * tuneOut() forms lead. transmit() walks the listeners and calls their receive() directly. Tuning
 * by key first looks up parameters in the tree that getSettings() finds, then connects to each as
 * a station. The lock order is station first, listener second; cutConnections() has to work
 * against it and therefore tries and backs off.
 */
#include "foundation/Radio.h"

#include "foundation/Logger.h"
#include "foundation/ParameterLookup.h"

#include <boost/container/small_vector.hpp>

#include <cassert>
#include <chrono>
#include <cstdint>
#include <thread>
#include <typeinfo>

namespace zevo
{

namespace
{

// The log format 0x%lx takes an unsigned long, which has 32 bits on Windows: a 64-bit address
// loses its upper half, so the number helps to match log lines but is not a full pointer.
unsigned long address(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Waits a little before the next try of a lock that another thread holds.
void backOff(int tries)
{
    // Tries 0 to 63 only give up the time slice, since most waits are expected to be short enough
    // for that; from try 64 on the thread sleeps, so a long delivery does not keep a core busy.
    if (tries < 64)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

} // namespace

Radio::Radio(Radio* parent) : parent_(parent) {}

Radio::Radio(const Radio& other) : Allocator(), settings_(other.settings_), parent_(other.parent_) {}

Radio& Radio::operator=(const Radio& other)
{
    if (this == &other)
        return *this;
    settings_ = other.settings_;
    parent_ = other.parent_;
    // Only the names are taken over and no parameter is tuned in to here; the next change of
    // parent goes by them.
    keys_ = other.keys_;
    // Names that other lacks go first. The shared ones stay in the map, so setValue() below can
    // update them in place instead of freeing an object that a reader may hold.
    for (auto it = values_.begin(); it != values_.end();)
        it = other.values_.count(it->first) ? std::next(it) : values_.erase(it);
    for (const auto& [name, value] : other.values_)
    {
        // ValueBase has no getter, so the cast finds the stored type, and that type selects the
        // matching setValue().
        if (const auto* flag = dynamic_cast<const Value<bool>*>(value.get()))
            setValue(name, flag->get());
        else if (const auto* number = dynamic_cast<const Value<float>*>(value.get()))
            setValue(name, number->get());
    }
    return *this;
}

Radio::~Radio()
{
#ifndef NDEBUG
    {
        // A plain Radio has no part that could be gone while a station delivers.
        CriticalSection::Guard guard(lock_);
        assert((stations_.empty() || !ofDerivedClass_) &&
               "a radio whose receive() can run on another thread calls cutConnections() first in its own "
               "destructor");
    }
#endif
    // The check's guard has ended by now. The lock is recursive, and a level still held here would
    // make the back-off in cutConnections() release nothing, so a busy station would wait for this
    // radio for ever.
    cutConnections();
}

void Radio::cutConnections()
{
    // A station's lock must come before its listener's. Here this radio is the listener, so it only
    // tries the station's lock and lets go of its own while the station is busy: a station that is
    // transmitting, or being destroyed itself, then finishes first.
    for (int tries = 0;; ++tries)
    {
        // While this lock is held, a station found in stations_ still exists: its own destructor
        // needs this lock to take itself out of the set.
        lock_.enter();
        if (stations_.empty())
        {
            lock_.leave();
            break;
        }
        Radio* station = *stations_.begin();
        if (!station->lock_.tryEnter())
        {
            lock_.leave();
            backOff(tries);
            continue;
        }
        if (Logger* logger = getLogger())
            logger->log(1, "Radio::0x%lx : forced tuning out of station 0x%lx", address(this),
                        address(station));
        // Both locks are held already and are entered again inside, which a recursive lock
        // permits. The call also erases the station from stations_, so the loop comes nearer its
        // end.
        station->removeListener(this);
        station->lock_.leave();
        lock_.leave();
        tries = 0;
    }

    // From here this radio is the station, so holding its lock while taking a listener's follows
    // the normal order and needs no back-off.
    lock_.enter();
    while (!listeners_.empty())
    {
        Radio* listener = *listeners_.begin();
        if (Logger* logger = getLogger())
            logger->log(1, "Radio::0x%lx : forced tuning out of listener 0x%lx", address(this),
                        address(listener));
        listener->tuneOut(this);
        // An override that skipped the base must not leave this loop running forever.
        if (listeners_.count(listener))
            removeListener(listener);
    }
    lock_.leave();
}

void Radio::disconnect()
{
    // Only the editor is left as a station; links to other stations, such as parameters, stay.
    if (Radio* editor = getEditor())
        tuneOut(editor);
    CriticalSection::Guard guard(lock_);
    while (!listeners_.empty())
        removeListener(*listeners_.begin());
}

void Radio::init() {}

void Radio::exit() {}

Radio* Radio::getPlugin()
{
    // The request climbs from parent to parent until an override answers. A radio without a
    // parent, or one that is its own parent, ends the climb with null.
    return parent_ && parent_ != this ? parent_->getPlugin() : nullptr;
}

Radio* Radio::getEditor()
{
    Radio* plugin = getPlugin();
    // The comparison stops endless recursion in a class that answers itself as plug-in but does
    // not override getEditor().
    return plugin && plugin != this ? plugin->getEditor() : nullptr;
}

Radio* Radio::getParent()
{
    return parent_;
}

void Radio::setParent(Radio* newParent)
{
    if (newParent == parent_)
        return;
    // Only index 0: parameters of module scope live once per module tree.
    auto retune = [this](bool in)
    {
        ParameterLookup* tree = getSettings();
        if (!tree)
            return;
        for (const std::string& key : keys_)
        {
            Radio* parameter = tree->findParameter(key, 0);
            if (!parameter || tree->getParameterScope(parameter) != ParameterLookup::moduleScope)
                continue;
            if (in)
                tuneIn(parameter);
            else
                tuneOut(parameter);
        }
    };
    // The order matters: getSettings() may go through parent_, so the old parameters can be found
    // only before the assignment and the new ones only after it.
    retune(false);
    parent_ = newParent;
    retune(true);
}

void Radio::setSettings(ParameterLookup* newSettings)
{
    // Affects later lookups only; connections made through the previous tree are kept.
    settings_ = newSettings;
}

void Radio::tuneIn(std::string key)
{
    if (key.empty())
        return;
    // The key is kept even when there is no tree yet, so a later setParent() can still connect a
    // parameter of module scope.
    keys_.insert(key);
    // The cast picks the overload that takes a station. The call through the member pointer stays
    // virtual, so an override in a derived class is still used.
    forEachKeyedParameter(key, static_cast<void (Radio::*)(Radio*)>(&Radio::tuneIn));
}

void Radio::tuneIn(Radio* station)
{
    if (station)
        station->addListener(this);
}

void Radio::tuneOut(Radio* station)
{
    if (station)
        station->removeListener(this);
}

void Radio::tuneOut(std::string key)
{
    if (key.empty())
        return;
    keys_.erase(key);
    forEachKeyedParameter(key, static_cast<void (Radio::*)(Radio*)>(&Radio::tuneOut));
}

void Radio::forEachKeyedParameter(const std::string& key, void (Radio::*operation)(Radio*))
{
    ParameterLookup* tree = getSettings();
    if (!tree)
        return;
    for (int32_t index = 0;; ++index)
    {
        Radio* parameter = tree->findParameter(key, index);
        if (!parameter)
            break;
        (this->*operation)(parameter);
    }
}

bool Radio::receive(Message& message)
{
    switch (message.getKind())
    {
    case ParameterMessage::kindCode:
        // Nothing is done with the change here; a class that cares about the value overrides
        // receive().
        return message.getId() == ParameterMessage::idChanged;
    case PluginMessage::kindCode:
        if (message.getId() != PluginMessage::idTuneOut)
            return false;
        tuneOut(message.getSource());
        return true;
    case SystemMessage::kindCode:
        if (message.getId() != SystemMessage::idDisconnect)
            return false;
        disconnect();
        return true;
    default:
        return false;
    }
}

void Radio::listenerAdded(Radio*) {}

void Radio::listenerRemoved(Radio*) {}

ParameterLookup* Radio::getModuleSettings() const
{
    return nullptr;
}

Error Radio::transmit(Message& message)
{
    CriticalSection::Guard guard(lock_);
    if (listeners_.empty())
        return NoError();
    // Handlers may tune in and out, or destroy other listeners, while the delivery runs: walk a copy
    // and skip whoever has left the live set meanwhile.
    const boost::container::small_vector<Radio*, 16> snapshot(listeners_.begin(), listeners_.end());
    // With listeners A, B and C, when A's handler removes C, B is still called and C is not,
    // because the live set is asked before each call. The handlers' answers are ignored.
    for (Radio* listener : snapshot)
        if (listeners_.count(listener))
            listener->receive(message);
    return NoError();
}

Error Radio::addListener(Radio* listener)
{
    if (!listener)
        return NoError();
    // One lock section for both steps, so no transmission from another thread falls between them.
    CriticalSection::Guard guard(lock_);
    // Removing first makes a repeated add harmless, but it also means that listenerRemoved() runs
    // before each listenerAdded(), even for a newcomer.
    removeListener(listener);
    listeners_.insert(listener);
    {
        CriticalSection::Guard listenerGuard(listener->lock_);
        listener->stations_.insert(this);
        // Recorded now because the destructor could not find out: inside ~Radio the dynamic type
        // is already Radio.
        listener->ofDerivedClass_ = typeid(*listener) != typeid(Radio);
    }
    listenerAdded(listener);
    return NoError();
}

Error Radio::removeListener(Radio* listener)
{
    if (!listener)
        return NoError();
    CriticalSection::Guard guard(lock_);
    // The hook runs before the erase, so an override can still ask hasListener() whether the radio
    // really was connected.
    listenerRemoved(listener);
    listeners_.erase(listener);
    CriticalSection::Guard listenerGuard(listener->lock_);
    listener->stations_.erase(this);
    return NoError();
}

bool Radio::hasListener(Radio* listener) const
{
    CriticalSection::Guard guard(lock_);
    return listeners_.count(listener) != 0;
}

bool Radio::hasStation(Radio* station) const
{
    CriticalSection::Guard guard(lock_);
    return stations_.count(station) != 0;
}

std::vector<Radio*> Radio::getListeners() const
{
    // The lock protects only the copying. The caller must make sure that the listeners still exist
    // when it uses the pointers.
    CriticalSection::Guard guard(lock_);
    return std::vector<Radio*>(listeners_.begin(), listeners_.end());
}

void Radio::forgetStation(Radio* station)
{
    CriticalSection::Guard guard(lock_);
    stations_.erase(station);
}

ParameterLookup* Radio::getSettings() const
{
    if (settings_)
        return settings_;
    return parent_ ? parent_->getModuleSettings() : nullptr;
}

} // namespace zevo
