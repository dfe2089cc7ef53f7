#pragma once

#include "documents/Dictionary.h"
#include "documents/ModuleIdentity.h"
#include "documents/Parameter.h"
#include "documents/ParameterSection.h"
#include "foundation/Message.h"
#include "foundation/Radio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::test
{

// A parameter's description in a plain document: its keys as child entries (and attributes of body's
// own elements).
inline Dictionary describe(const std::string& body)
{
    return Dictionary("<dict><file-format value=\"0.7\" />" + body + "</dict>");
}

// A tree section with a fixed index, path and stepping, whose root keeps a host list.
class FakeSection : public ParameterSection
{
public:
    explicit FakeSection(int32_t sectionIndex = 0, std::string sectionPath = "", bool isStepped = true)
        : index(sectionIndex), path(std::move(sectionPath)), stepped(isStepped)
    {
    }

    Radio* findParameter(const std::string&, int32_t) override { return nullptr; }
    int32_t getParameterScope(const Radio*) const override { return 0; }
    int32_t getIndex() const override { return index; }
    bool isStepped() const override { return stepped; }
    std::string getPath() const override { return path; }
    ParameterSection* getRoot() override { return root ? root : this; }
    int32_t getHostParameterIndex(const Parameter* parameter) const override
    {
        for (size_t i = 0; i < hostList.size(); ++i)
            if (hostList[i] == parameter)
                return int32_t(i);
        return int32_t(hostList.size());
    }

    int32_t index;
    std::string path;
    bool stepped;
    FakeSection* root = nullptr;
    std::vector<const Parameter*> hostList;
};

// A module that names itself, of a product with some number of modules.
class FakeModule : public Radio, public ModuleIdentity
{
public:
    FakeModule(std::string name, int32_t count) : name_(std::move(name)), count_(count) {}
    std::string getModuleName() const override { return name_; }
    int32_t getModuleCount() const override { return count_; }

private:
    std::string name_;
    int32_t count_;
};

// What a listener was told: one entry per parameter message.
struct Heard
{
    int32_t id;
    std::string name;
    int32_t sectionIndex;
    MessageValue value;
    float normalized;
    int32_t origin;
};

class Listener : public Radio
{
public:
    ~Listener() override { cutConnections(); }
    bool receive(Message& message) override
    {
        if (const auto* heard = message.as<ParameterMessage>())
            messages.push_back({heard->getId(), heard->getName(), heard->getSectionIndex(), heard->getValue(),
                                heard->getNormalized(), heard->getOrigin()});
        return false;
    }

    std::vector<Heard> messages;
};

} // namespace zevo::test
