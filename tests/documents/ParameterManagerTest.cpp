/*
 * Builds parameters through ParameterManager, from small XML entries and from existing parameters,
 * and checks the class, content, log line or error that results. The creation tests wrap one entry
 * in a document with spec, pick it out with entryOf and pass it to createFromDictionary, while the
 * copy tests build originals in code and pass them to createCopy. Expectations mostly sit in local
 * case tables, and SCOPED_TRACE names the row that failed. Each test makes its own manager; the
 * Radio given to it is expected back as the parent of what it creates.
 */
#include "documents/ParameterManager.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterArray.h"
#include "documents/ParameterCustom.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterKeyranges.h"
#include "documents/ParameterText.h"
#include "documents/ParameterValue.h"
#include "foundation/Error.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using namespace zevo;

// The entry after the document's "file-format".
Dictionary::View entryOf(const Dictionary& document)
{
    // Index 0 is the file-format element that spec puts first, so the entry under test is child 1.
    return document.getChild(1);
}

// Wraps one entry in a minimal document. The file-format element has to stay first and alone,
// since entryOf counts on exactly one child before the entry.
Dictionary spec(const std::string& entry)
{
    return Dictionary("<dict><file-format value=\"0.7\" />" + entry + "</dict>");
}

// Formats a pointer as the manager's log line is expected to show it: lowercase digits after 0x
// without padding, so a null pointer gives "0x0".
std::string hex(const void* pointer)
{
    // Room for the prefix, the 16 digits of a 64-bit number and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

// A missing value falls back to the default, and a value outside the range is clamped: 99 with a
// maxval of 24 becomes 24. Limits may be attributes or child elements. The default is not clamped,
// so an integer with minval 1 and no defval still reports 0.
TEST(ParameterManager, ValueEntriesGetTheirRangeAndFirstValue)
{
    struct Case
    {
        const char* entry;
        int32_t type;
        float minimum, defaultValue, maximum, value;
    };
    // The table holds every number as float so that one row type serves all three kinds.
    // 2147483647 has no exact float and rounds to 2147483648, but the parameter's own limit goes
    // through the same conversion below, so the two still compare equal.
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
        // Fatal on failure, because the lines below dereference the pointer.
        ASSERT_TRUE(parameter);
        EXPECT_EQ(parameter->getType(), c.type);
        EXPECT_EQ(parameter->getFloatValue(), c.value);
        // The range is read through the concrete template, which the casts pick out; whole numbers
        // are converted to float to match the table.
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
            // For bool only the default is compared, not the limits. The row with value true
            // expects a default of 1, so here the value also sets the default, whereas a float
            // value of 0.25 leaves its default at 0.5.
            EXPECT_EQ(float(flag->getDefault()), c.defaultValue);
        }
    }
}

// The element's tag becomes the name and its name attribute the label. The two differ in this
// entry, so mixing them up would fail the test.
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

// Creation picks the class from the class and type attributes but leaves most content unread: the
// text entry carries "abc" and the array "a|b", yet both still show nothing. ParameterCustom is
// the exception and shows "grid" at once. Text and custom entries accept a missing or unknown
// type.
TEST(ParameterManager, EveryClassOfTheTableMakesItsKind)
{
    struct Case
    {
        const char* entry;
        // A reference, because type_info cannot be copied; the objects typeid refers to live until
        // the program ends.
        const std::type_info& kind;
        std::string text; // what the new parameter shows before it reads its entry
    };
    const Case cases[] = {
        {R"(<Mode class="ParameterEnum" type="string" />)", typeid(ParameterEnum<std::string>), ""},
        {R"(<Mode class="ParameterEnum" type="integer" />)", typeid(ParameterEnum<int32_t>), ""},
        {R"(<Mode class="ParameterEnum" type="float" />)", typeid(ParameterEnum<float>), ""},
        {R"(<Tags class="ParameterArray" type="custom" value="a|b" />)", typeid(ParameterArray<std::string>),
         ""},
        {R"(<Title class="ParameterText" value="abc" />)", typeid(ParameterText), ""},
        {R"(<Title class="ParameterText" type="whatever" />)", typeid(ParameterText), ""},
        {R"(<Layout class="ParameterCustom" value="grid" />)", typeid(ParameterCustom), "grid"},
        {R"(<Layout class="ParameterCustom" type="whatever" />)", typeid(ParameterCustom), ""},
    };
    Radio owner;
    const ParameterManager manager(&owner);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const Dictionary document = spec(c.entry);
        const std::unique_ptr<Parameter> parameter = manager.createFromDictionary(*entryOf(document));
        ASSERT_TRUE(parameter);
        const Parameter& made = *parameter;
        // On a reference to a polymorphic object typeid gives the run-time class, so this also
        // rejects a subclass, which a dynamic_cast would let through.
        EXPECT_EQ(typeid(made), c.kind);
        EXPECT_EQ(parameter->getValueText(), c.text);
        EXPECT_EQ(parameter->getParent(), &owner);
    }

    const Dictionary mode = spec(R"(<Mode class="ParameterEnum" type="integer" name="Mode" />)");
    const auto choices = manager.createFromDictionary(*entryOf(mode));
    EXPECT_EQ(choices->getLabel(), "Mode");
    EXPECT_EQ(choices->getStepCount(), 0) << "the choices come from the parameter's own read";
}

// A known class with an unsupported type throws instead of returning null. The message quotes the
// type as written, leaving the brackets empty when it is missing. Case matters: "Float" is refused
// although "float" is accepted.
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
        {R"(<G class="ParameterEnum" />)", "Unknown parameter type ParameterEnum<>"},
        {R"(<G class="ParameterEnum" type="bool" />)", "Unknown parameter type ParameterEnum<bool>"},
        {R"(<G class="ParameterArray" type="string" />)", "Unknown parameter type ParameterArray<string>"},
        {R"(<G class="ParameterArray" />)", "Unknown parameter type ParameterArray<>"},
    };
    // Lives across the whole loop, so the one check after it covers every row.
    test::LogCapture log;
    const ParameterManager manager(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const Dictionary document = spec(c.entry);
        try
        {
            manager.createFromDictionary(*entryOf(document));
            // Reached only when the call returns normally. It records a failure without leaving
            // the test, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorNoSuchParameterType& error)
        {
            EXPECT_EQ(error.getCode(), "ENSPT");
            EXPECT_EQ(error.getMessage(), c.message);
            // Only the function name is looked for, which leaves the rest of the location text
            // free to change.
            EXPECT_NE(error.getLocation().find("ParameterManager::createFromDictionary"), std::string::npos);
        }
    }
    EXPECT_TRUE(log.texts().empty()) << "nothing is logged for a refused type";
}

// An unrecognized class returns null without an exception, but still leaves a log line. The line
// joins class, type in brackets, "::" and tag. Without a class and type the brackets vanish too,
// as in "::section", and an XML comment has no tag either, which leaves "::".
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
        // Made anew for each row, so it holds only what this row's call logs.
        test::LogCapture log;
        const Dictionary document = spec(c.entry);
        const Dictionary::View entry = entryOf(document);
        // Guards the dereference below, and for the last row shows that an XML comment counts as a
        // child of the document.
        ASSERT_TRUE(entry);
        const std::unique_ptr<Parameter> parameter = manager.createFromDictionary(*entry);
        EXPECT_EQ(bool(parameter), c.made);
        // The logged address is that of the returned object, or 0x0 when nothing was made.
        // Comparing the whole list also demands exactly one line per call.
        EXPECT_EQ(log.texts(), std::vector<std::string>{"  [" + hex(parameter.get()) + "] " + c.text});
    }
}

TEST(ParameterManager, CopiesKeepTheClassAndEveryField)
{
    Radio owner;
    const ParameterManager manager(&owner);
    ParameterValue<float> original(&owner, "Gain", "Output", -24.0f, 0.0f, 24.0f);
    // These settings are not constructor arguments, so a copy that merely repeated the
    // construction would lose them. The value -6 likewise differs from the default of 0.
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
    // The temporary original lives until the end of the full expression, so its pointer stays
    // valid during the copy and the cast.
    EXPECT_TRUE(dynamic_cast<ParameterValue<bool>*>(
        manager.createCopy(std::make_unique<ParameterValue<bool>>(nullptr, "B", "B", false, true, true).get())
            .get()));
    EXPECT_TRUE(dynamic_cast<ParameterValue<int32_t>*>(
        manager.createCopy(std::make_unique<ParameterValue<int32_t>>(nullptr, "L", "L", 0, 1, 9).get())
            .get()));
    // A null original gives a null copy, not an exception.
    EXPECT_FALSE(manager.createCopy(nullptr));
}

// Copies one parameter of each remaining kind and compares it with its original through the base
// class, by text and step count, so one loop serves them all.
TEST(ParameterManager, CopiesOfTheOtherKindsKeepTheirClassAndContent)
{
    Radio owner;
    auto words = std::make_unique<ParameterArray<std::string>>(&owner, "Tags", "Tags");
    words->add("drums", 0);
    words->add("bass", 0);
    auto ranges = std::make_unique<ParameterKeyranges>(&owner, "Zones", "Zones");
    ranges->add({0, 35}, 0);
    auto text = std::make_unique<ParameterText>(&owner, "Title", "Title", "Live");
    auto custom = std::make_unique<ParameterCustom>(&owner, "Layout", "Layout");
    custom->set("grid", 0);
    auto numbers = std::make_unique<ParameterEnum<int32_t>>(&owner, "Mode", "Mode");
    auto fractions = std::make_unique<ParameterEnum<float>>(&owner, "Curve", "Curve");
    auto names = std::make_unique<ParameterEnum<std::string>>(&owner, "Style", "Style");
    for (int32_t i = 0; i < 3; ++i)
    {
        // Values differ from positions: the choice at index 2 holds 20 in Mode and 1.0 in Curve.
        numbers->addChoice(i * 10, "n" + std::to_string(i));
        fractions->addChoice(float(i) / 2, "f" + std::to_string(i));
        names->addChoice("v" + std::to_string(i), "s" + std::to_string(i));
    }
    // None of the selections is index 0, so a copy that fell back to the first choice would not
    // match its original.
    numbers->setIndex(2, 0);
    fractions->setIndex(1, 0);
    names->setIndex(2, 0);

    const ParameterManager manager(&owner);
    // The list type is spelled out because pointers to different classes would not deduce a common
    // one.
    for (const Parameter* original :
         std::initializer_list<const Parameter*>{words.get(), ranges.get(), text.get(), custom.get(),
                                                 numbers.get(), fractions.get(), names.get()})
    {
        SCOPED_TRACE(original->getName());
        const std::unique_ptr<Parameter> copy = manager.createCopy(original);
        ASSERT_TRUE(copy);
        const Parameter& made = *copy;
        EXPECT_EQ(typeid(made), typeid(*original));
        EXPECT_EQ(copy->getName(), original->getName());
        EXPECT_EQ(copy->getValueText(), original->getValueText());
        EXPECT_EQ(copy->getStepCount(), original->getStepCount());
    }

    const std::unique_ptr<Parameter> copiedText = manager.createCopy(text.get());
    static_cast<ParameterText&>(*copiedText).setText("Studio", 0);
    EXPECT_EQ(text->getText(), "Live") << "a copy's text is its own";
    // The elements come back as bass, drums although drums was added first, so the array does not
    // keep the order of insertion.
    EXPECT_EQ(static_cast<ParameterArray<std::string>&>(*manager.createCopy(words.get())).getElements(),
              (std::vector<std::string>{"bass", "drums"}));
}

// ParameterKeyranges can be copied, but a bare ParameterArray of ranges cannot. The error then
// says "unknown<>", since there is no entry whose class and type it could quote.
TEST(ParameterManager, CopyOfAPlainRangeListThrows)
{
    const ParameterManager manager(nullptr);
    const ParameterArray<Range<int16_t>> ranges(nullptr, "Ranges", "Ranges");
    try
    {
        manager.createCopy(&ranges);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorNoSuchParameterType& error)
    {
        EXPECT_EQ(error.getMessage(), "Unknown parameter type unknown<>");
        EXPECT_NE(error.getLocation().find("ParameterManager::createCopy"), std::string::npos);
    }
}

} // namespace
