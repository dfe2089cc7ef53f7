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
        parameters[{name, index}] = parameter;
        scopes[parameter] = scope;
    }

    Radio* findParameter(const std::string& name, int32_t index) override
    {
        const auto found = parameters.find({name, index});
        return found == parameters.end() ? nullptr : found->second;
    }

    int32_t getParameterScope(const Radio* parameter) const override
    {
        const auto found = scopes.find(parameter);
        return found == scopes.end() ? 0 : found->second;
    }

private:
    std::map<std::pair<std::string, int32_t>, Radio*> parameters;
    std::map<const Radio*, int32_t> scopes;
};

// A module: the radios whose parent it is find their tree through it.
class FakeModule : public Radio
{
public:
    explicit FakeModule(ParameterLookup* tree) : tree(tree) {}
    ParameterLookup* getModuleSettings() const override { return tree; }

private:
    ParameterLookup* tree;
};

// Writes down what happens to it, in order.
class Recorder : public Radio
{
public:
    explicit Recorder(std::vector<std::string>* journal = nullptr, std::string name = "")
        : journal(journal), name(std::move(name))
    {
    }

    bool receive(Message& message) override
    {
        note("receive " + std::to_string(message.getId()));
        received.push_back(message.getId());
        return Radio::receive(message);
    }
    void listenerAdded(Radio*) override { note("added"); }
    void listenerRemoved(Radio*) override { note("removed"); }

    std::vector<int32_t> received;

private:
    void note(const std::string& event)
    {
        if (journal)
            journal->push_back(name + " " + event);
    }

    std::vector<std::string>* journal;
    std::string name;
};

} // namespace zevo::test
