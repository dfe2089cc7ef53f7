/*
 * Gives the radio tests a parameter lookup held in maps, a parent that hands that lookup out, and
 * a listener that records what it is told. A test fills a tree with add and gives it to a module
 * or to setSettings; the radio under test then finds parameters by name and section index. No
 * pointer passed in is owned, so trees, parameters and journals must outlive the objects that use
 * them.
 */
#pragma once

#include "foundation/ParameterLookup.h"
#include "foundation/Radio.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zevo::test
{

// A parameter tree made of plain radios: (name, section index) → parameter, each with a scope.
class FakeTree : public ParameterLookup
{
public:
    void add(const std::string& name, int32_t index, Radio* parameter, int32_t scope = moduleScope)
    {
        parameters_[{name, index}] = parameter;
        // The scope hangs on the radio, not on its name: one radio added under two names keeps the
        // scope given last.
        scopes_[parameter] = scope;
    }

    Radio* findParameter(const std::string& name, int32_t index) override
    {
        const auto found = parameters_.find({name, index});
        return found == parameters_.end() ? nullptr : found->second;
    }

    int32_t getParameterScope(const Radio* parameter) const override
    {
        const auto found = scopes_.find(parameter);
        return found == scopes_.end() ? 0 : found->second;
    }

private:
    std::map<std::pair<std::string, int32_t>, Radio*> parameters_;
    std::map<const Radio*, int32_t> scopes_;
};

// A module: the radios whose parent it is find their tree through it.
class FakeModule : public Radio
{
public:
    explicit FakeModule(ParameterLookup* tree) : tree_(tree) {}
    ParameterLookup* getModuleSettings() const override { return tree_; }

private:
    ParameterLookup* tree_;
};

// Writes down what happens to it, in order.
class Recorder : public Radio
{
public:
    // Cuts while journal_ and name_ still exist, since the hooks below use them.
    ~Recorder() override { cutConnections(); }
    explicit Recorder(std::vector<std::string>* journal = nullptr, std::string name = "")
        : journal_(journal), name_(std::move(name))
    {
    }

    bool receive(Message& message) override
    {
        note("receive " + std::to_string(message.getId()));
        received.push_back(message.getId());
        // Passing the message on keeps the default handling, which the tune-out notices in the
        // tests rely on.
        return Radio::receive(message);
    }
    void listenerAdded(Radio*) override { note("added"); }
    void listenerRemoved(Radio*) override { note("removed"); }

    std::vector<int32_t> received;

private:
    void note(const std::string& event)
    {
        // Without a journal the events are dropped, but received is still filled.
        if (journal_)
            journal_->push_back(name_ + " " + event);
    }

    std::vector<std::string>* journal_;
    std::string name_;
};

} // namespace zevo::test
