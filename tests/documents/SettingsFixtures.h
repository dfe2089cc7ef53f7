#pragma once

#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/Message.h"
#include "foundation/Radio.h"
#include "tests/support/TestFolder.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

inline std::string testDataPath(const std::string& name)
{
    const char* root = std::getenv("ZEVO_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/documents/" + name;
}

// The test specification: a root with one parameter of every value kind, scopes and flags, and a
// section "Channel" with shared and copied parameters and a section "Band" inside.
inline std::unique_ptr<Settings> loadTestSettings(Radio* owner = nullptr, int32_t channelCopies = 0)
{
    auto tree = std::make_unique<Settings>(owner);
    File file(testDataPath("TestSettings.xml"));
    if (!tree->load(file).isSuccess())
        return nullptr;
    if (channelCopies > 0)
        tree->replicateSection("Channel", channelCopies);
    return tree;
}

// A specification file whose list "parameters" holds the given entries.
class SpecificationFile
{
public:
    explicit SpecificationFile(const std::string& entries, const std::string& frame = "")
    {
        std::ofstream out(path());
        out << (frame.empty()
                    ? "<dict><file-format value=\"0.7\" /><parameters>" + entries + "</parameters></dict>"
                    : frame);
    }
    std::string path() const { return folder_.str() + "/Settings.xml"; }

private:
    TestFolder folder_;
};

inline std::unique_ptr<Settings> loadSpecification(const std::string& entries, Radio* owner = nullptr)
{
    SpecificationFile spec(entries);
    auto tree = std::make_unique<Settings>(owner);
    File file(spec.path());
    tree->load(file);
    return tree;
}

inline std::vector<std::string> namesOf(const std::vector<Parameter*>& parameters)
{
    std::vector<std::string> names;
    for (const Parameter* parameter : parameters)
        names.push_back(parameter->getName());
    return names;
}

// What a listener was told, one entry per parameter message.
class ParameterListener : public Radio
{
public:
    ~ParameterListener() override { cutConnections(); }
    struct Heard
    {
        std::string name;
        int32_t sectionIndex;
        float normalized;
        int32_t origin;
    };

    bool receive(Message& message) override
    {
        if (const auto* heard = message.as<ParameterMessage>())
            messages.push_back(
                {heard->getName(), heard->getSectionIndex(), heard->getNormalized(), heard->getOrigin()});
        return false;
    }

    std::vector<Heard> messages;
};

} // namespace zevo::test
