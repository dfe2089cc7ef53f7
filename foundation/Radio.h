#pragma once

#include "foundation/Allocator.h"
#include "foundation/CriticalSection.h"
#include "foundation/Error.h"
#include "foundation/Message.h"
#include "realtime/RelaxedAtomic.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zevo
{

class ParameterLookup;

// One node of the message bus. A radio listens to its stations and is listened to by its listeners;
// transmit() calls every listener's receive() at once, on the caller's thread, before it returns.
// A radio also tunes in to parameters by name (its keys) through its parameter tree, has a parent that
// leads to its plug-in and editor, and keeps named bool and float values.
//
// Locking: each radio's recursive lock guards its listener and station sets. transmit() holds the
// sender's lock for the whole delivery, so a handler on the delivering thread may transmit again or
// tune in and out. Connecting and disconnecting take the station's lock, then the listener's.
// The keys, the tree, the parent and the set of value names are set-up state of the main thread.
//
// Destruction: a class whose receive() can run on another thread than the one that destroys it (a
// listener of a timer, of a text parameter, of anything that transmits from another thread) calls
// cutConnections() first in its own destructor. The base destructor cuts what is left too, but only
// once the derived parts are gone: a station delivering meanwhile on its thread would call into a
// class that has ended. After cutConnections() returns, no delivery to the radio is running or can
// begin. The base destructor logs every connection it still finds (level 1) and, in debug builds,
// stops at one still to a station when the radio is of a derived class.
//
// Two radios whose handlers transmit on each other from two threads at once wait on each other for
// ever: each delivery holds its sender's lock and needs the other's. A handler that runs on another
// thread therefore transmits to no other radio that may be transmitting itself; it hands the news to
// the main thread (the editor's postMessage, a mailbox or flag that the main thread reads) and the main
// thread transmits.
class Radio : public virtual Allocator
{
public:
    class ValueBase
    {
    public:
        virtual ~ValueBase() = default;
    };

    // A named value. It is updated in place, so a reader on the audio thread never sees it freed.
    template <class T>
    class Value : public ValueBase
    {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, float>, "named values are bool or float");

    public:
        explicit Value(T value) : value_(value) {}
        T get() const { return value_.load(); }
        void set(T newValue) { value_.store(newValue); }

    private:
        RelaxedAtomic<T> value_;
    };

    explicit Radio(Radio* parent = nullptr);
    // A copy has the tree and the parent, and nothing else: no connections, keys or values.
    Radio(const Radio& other);
    // Copies the tree, the parent, the keys and the values; keeps this radio's lock and connections.
    Radio& operator=(const Radio& other);
    // Cuts every connection that is left, logging one level-1 line for each (see Destruction above).
    virtual ~Radio();

    // Tunes out of the editor and drops every listener.
    virtual void disconnect();
    virtual void init();
    virtual void exit();
    // The parent's plug-in; classes that know their plug-in answer it themselves.
    virtual Radio* getPlugin();
    // The plug-in's editor; the plug-in, the host interface and controls answer it themselves.
    virtual Radio* getEditor();
    virtual Radio* getParent();
    // Keyed parameters of module scope follow the radio to the new parent's tree.
    virtual void setParent(Radio* newParent);
    virtual void setSettings(ParameterLookup* newSettings);
    // Remembers the key and becomes a listener of every parameter of that name, section index 0, 1, …
    // up to the first that is missing.
    virtual void tuneIn(std::string key);
    virtual void tuneIn(Radio* station);
    virtual void tuneOut(Radio* station);
    // The message handler; true means handled. The base handles a changed parameter value, the plug-in
    // notice to tune out of its source, and the system notice to disconnect.
    virtual bool receive(Message& message);
    // Run on the station after a listener was added, under the station's lock.
    virtual void listenerAdded(Radio* listener);
    // Run on the station before a listener is erased, whether or not it was one.
    virtual void listenerRemoved(Radio* listener);
    // The tree that a module offers the radios whose parent it is; null for every radio but a module.
    virtual ParameterLookup* getModuleSettings() const;

    // Delivers the message to the listeners in ascending address order. A listener that leaves during
    // the delivery is skipped from then on; one that arrives gets the next message.
    Error transmit(Message& message);
    Error addListener(Radio* listener);
    Error removeListener(Radio* listener);
    bool hasListener(Radio* listener) const;
    bool hasStation(Radio* station) const;
    // Erases one station on this side only.
    void forgetStation(Radio* station);
    void tuneOut(std::string key);
    // The tree set with setSettings, else the tree of the parent when the parent is a module, else null.
    ParameterLookup* getSettings() const;

    // The value stored under the name; false or 0 for a name never set.
    template <class T>
    T getValue(std::string_view name) const;
    // Stores the value under the name, in place when the name holds one of that type. Create every name
    // before the audio thread reads it: adding a name is not safe against a concurrent reader.
    template <class T>
    void setValue(std::string_view name, T value);

protected:
    // Tunes out of every station and tunes every listener out, logging one level-1 line for each; it
    // waits for a delivery in progress to this radio to end. The first call of the destructor of every
    // class whose receive() can run on another thread.
    void cutConnections();
    CriticalSection& getLock() const { return lock_; }
    // The listeners as they are now, in delivery order.
    std::vector<Radio*> getListeners() const;

private:
    // Calls the station operation with every parameter of that name, section index 0, 1, … up to the
    // first that is missing.
    void forEachKeyedParameter(const std::string& key, void (Radio::*operation)(Radio*));

    ParameterLookup* settings_ = nullptr;
    Radio* parent_ = nullptr;
    mutable CriticalSection lock_;
    std::set<Radio*> listeners_ ZEVO_GUARDED_BY(lock_);
    std::set<Radio*> stations_ ZEVO_GUARDED_BY(lock_);
    std::set<std::string> keys_; // main thread only
    std::map<std::string, std::unique_ptr<ValueBase>, std::less<>> values_;
    // Of a class derived from Radio, as its last connection to a station found it (the destructor's check).
    bool ofDerivedClass_ ZEVO_GUARDED_BY(lock_) = false;
};

template <class T>
T Radio::getValue(std::string_view name) const
{
    const auto found = values_.find(name);
    if (found == values_.end())
        return T();
    const auto* value = dynamic_cast<const Value<T>*>(found->second.get());
    return value ? value->get() : T();
}

template <class T>
void Radio::setValue(std::string_view name, T newValue)
{
    const auto found = values_.find(name);
    if (found == values_.end())
    {
        values_.emplace(std::string(name), std::make_unique<Value<T>>(newValue));
        return;
    }
    if (auto* value = dynamic_cast<Value<T>*>(found->second.get()))
        value->set(newValue);
    else
        found->second = std::make_unique<Value<T>>(newValue);
}

} // namespace zevo
