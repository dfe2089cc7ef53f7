#include "documents/ParameterManager.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "foundation/Error.h"
#include "tests/foundation/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

// The entry after the document's "file-format".
Dictionary::View entryOf(const Dictionary& document)
{
    return document.getChild(1);
}

Dictionary spec(const std::string& entry)
{
    return Dictionary("<dict><file-format value=\"0.7\" />" + entry + "</dict>");
}

std::string hex(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

TEST(ParameterManager, ValueEntriesGetTheirRangeAndFirstValue)
{
    struct Case
    {
        const char* entry;
        int32_t type;
        float minimum, defaultValue, maximum, value;
    };
    constexpr auto int32Min = float(std::numeric_limits<int32_t>::min());
    constexpr auto int32Max = float(std::numeric_limits<int32_t>::max());
    const Case cases[] = {
        {R"(<G class="ParameterValue" type="float" />)", Parameter::typeFloat, 0.0f, 0.5f, 1.0f, 0.5f},
        {R"(<G class="ParameterValue" type="float" value="0.25" />)", Parameter::typeFloat, 0.0f, 0.5f, 1.0f,
         0.25f},
        {R"(<G class="ParameterValue" type="float" minval="-24" defval="-6" maxval="24" value="99" />)",
         Parameter::typeFloat, -24.0f, -6.0f, 24.0f, 24.0f},
        {R"(<G class="ParameterValue" type="float"><minval value="2" /><defval value="3" /><maxval value="4" /></G>)",
         Parameter::typeFloat, 2.0f, 3.0f, 4.0f, 3.0f},
        {R"(<G class="ParameterValue" type="integer" />)", Parameter::typeLong, int32Min, 0.0f, int32Max,
         0.0f},
        {R"(<G class="ParameterValue" type="integer" minval="1" maxval="16" value="7" />)",
         Parameter::typeLong, 1.0f, 0.0f, 16.0f, 7.0f},
        {R"(<G class="ParameterValue" type="bool" value="true" />)", Parameter::typeBool, 0.0f, 1.0f, 1.0f,
         1.0f},
        {R"(<G class="ParameterValue" type="bool" />)", Parameter::typeBool, 0.0f, 0.0f, 1.0f, 0.0f},
    };
    const ParameterManager manager(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const Dictionary document = spec(c.entry);
        const std::unique_ptr<Parameter> parameter = manager.createFromDictionary(*entryOf(document));
        ASSERT_TRUE(parameter);
        EXPECT_EQ(parameter->getType(), c.type);
        EXPECT_EQ(parameter->getFloatValue(), c.value);
        if (auto* number = dynamic_cast<ParameterValue<float>*>(parameter.get()))
        {
            EXPECT_EQ((std::vector<float>{number->getMinimum(), number->getDefault(), number->getMaximum()}),
                      (std::vector<float>{c.minimum, c.defaultValue, c.maximum}));
        }
        else if (auto* whole = dynamic_cast<ParameterValue<int32_t>*>(parameter.get()))
        {
            EXPECT_EQ((std::vector<float>{float(whole->getMinimum()), float(whole->getDefault()),
                                          float(whole->getMaximum())}),
                      (std::vector<float>{c.minimum, c.defaultValue, c.maximum}));
        }
        else if (auto* flag = dynamic_cast<ParameterValue<bool>*>(parameter.get()))
        {
            EXPECT_EQ(float(flag->getDefault()), c.defaultValue);
        }
    }
}

TEST(ParameterManager, NameComesFromTheEntryAndLabelFromItsName)
{
    Radio owner;
    const ParameterManager manager(&owner);
    const Dictionary document = spec(R"(<Threshold class="ParameterValue" type="float" name="Limit" />)");
    const std::unique_ptr<Parameter> parameter = manager.createFromDictionary(*entryOf(document));
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->getName(), "Threshold");
    EXPECT_EQ(parameter->getLabel(), "Limit");
    EXPECT_EQ(parameter->getParent(), &owner);
}

TEST(ParameterManager, KnownClassesWithAnUnknownTypeThrow)
{
    struct Case
    {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {R"(<G class="ParameterValue" />)", "Unknown parameter type ParameterValue<>"},
        {R"(<G class="ParameterValue" type="double" />)", "Unknown parameter type ParameterValue<double>"},
        {R"(<G class="ParameterValue" type="Float" />)", "Unknown parameter type ParameterValue<Float>"},
    };
    test::LogCapture log;
    const ParameterManager manager(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const Dictionary document = spec(c.entry);
        try
        {
            manager.createFromDictionary(*entryOf(document));
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorNoSuchParameterType& error)
        {
            EXPECT_EQ(error.getCode(), "ENSPT");
            EXPECT_EQ(error.getMessage(), c.message);
            EXPECT_NE(error.getLocation().find("ParameterManager::createFromDictionary"), std::string::npos);
        }
    }
    EXPECT_TRUE(log.texts().empty()) << "nothing is logged for a refused type";
}

TEST(ParameterManager, LogsEveryCreationAndOtherClassesMakeNothing)
{
    struct Case
    {
        const char* entry;
        bool made;
        const char* text;
    };
    const Case cases[] = {
        {R"(<Threshold class="ParameterValue" type="float" />)", true, "ParameterValue<float>::Threshold"},
        {R"(<Gain class="parametervalue" type="float" />)", false, "parametervalue<float>::Gain"},
        {R"(<section name="Inputs" />)", false, "::section"},
        {R"(<!-- a comment -->)", false, "::"},
    };
    const ParameterManager manager(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        test::LogCapture log;
        const Dictionary document = spec(c.entry);
        const Dictionary::View entry = entryOf(document);
        ASSERT_TRUE(entry);
        const std::unique_ptr<Parameter> parameter = manager.createFromDictionary(*entry);
        EXPECT_EQ(bool(parameter), c.made);
        EXPECT_EQ(log.texts(), std::vector<std::string>{"  [" + hex(parameter.get()) + "] " + c.text});
    }
}

TEST(ParameterManager, CopiesKeepTheClassAndEveryField)
{
    Radio owner;
    const ParameterManager manager(&owner);
    ParameterValue<float> original(&owner, "Gain", "Output", -24.0f, 0.0f, 24.0f);
    original.setScope(Parameter::scopeModule);
    original.setFlags(Parameter::flagAutomatable);
    original.setVersion(3.0f);
    original.addAlias("Out");
    original.setValue(-6.0f, ParameterMessage::originEditor);

    const std::unique_ptr<Parameter> copy = manager.createCopy(&original);
    auto* value = dynamic_cast<ParameterValue<float>*>(copy.get());
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getName(), "Gain");
    EXPECT_EQ(value->getLabel(), "Output");
    EXPECT_EQ(value->getValue(), -6.0f);
    EXPECT_EQ(value->getMinimum(), -24.0f);
    EXPECT_EQ(value->getScope(), Parameter::scopeModule);
    EXPECT_EQ(value->getFlags(), original.getFlags());
    EXPECT_EQ(value->getVersion(), 3.0f);
    EXPECT_EQ(value->getAliases(), original.getAliases());

    value->setValue(12.0f, ParameterMessage::originEditor);
    EXPECT_EQ(original.getValue(), -6.0f) << "a copy is a value of its own";
    EXPECT_TRUE(dynamic_cast<ParameterValue<bool>*>(
        manager.createCopy(std::make_unique<ParameterValue<bool>>(nullptr, "B", "B", false, true, true).get())
            .get()));
    EXPECT_TRUE(dynamic_cast<ParameterValue<int32_t>*>(
        manager.createCopy(std::make_unique<ParameterValue<int32_t>>(nullptr, "L", "L", 0, 1, 9).get())
            .get()));
    EXPECT_FALSE(manager.createCopy(nullptr));
}

// A parameter of a class that the factory does not know.
class Foreign : public Parameter
{
public:
    Foreign() : Parameter(nullptr, "Foreign", "Foreign") {}
    float getNormalized() const override { return 0.0f; }
    void setNormalized(float, int32_t) override {}
    float getFloatValue() const override { return 0.0f; }
    void setFloatValue(float, int32_t) override {}
    std::string getValueText() const override { return ""; }
    bool setValueText(const std::string&, int32_t) override { return true; }
    int32_t getStepCount() const override { return 0; }
    int32_t getType() const override { return typeUnknown; }
};

TEST(ParameterManager, CopyOfAnUnknownClassThrows)
{
    const ParameterManager manager(nullptr);
    const Foreign foreign;
    try
    {
        manager.createCopy(&foreign);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorNoSuchParameterType& error)
    {
        EXPECT_EQ(error.getMessage(), "Unknown parameter type unknown<>");
        EXPECT_NE(error.getLocation().find("ParameterManager::createCopy"), std::string::npos);
    }
}

} // namespace
