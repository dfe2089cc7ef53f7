/*
 * Checks Preferences against real hive files in a temporary folder: what the readers accept, which
 * bytes the writers store, which keys refuse writes, and how failures are returned and logged. The
 * fixture points the user and machine roots at files in that folder and registers a Logger whose
 * file the tests search. Its plant and stored helpers go straight to RegistryHive, so an error in
 * writing cannot be hidden by a matching one in reading. The MidiControllerWord test needs no
 * fixture; it covers the packed integers that the assignments test saves.
 */
#include "foundation/Preferences.h"
#include "foundation/Logger.h"
#include "foundation/MidiControllerWord.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zevo;
using platform::RegistryHive;
using platform::RegistryValue;
namespace RegistryType = platform::RegistryType;
using namespace std::string_literals;

namespace
{

const std::string product = "Software\\Kelto\\Vantrel Limiter";

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Neither hive file exists at this point, nor do the config folders; a test that writes
        // the user hive by hand has to make the folders first.
        userPath_ = folder_.str() + "/config/zevo/registry.hive";
        machinePath_ = folder_.str() + "/machine.hive";
        RegistryHive::setPath(RegistryRoot::User, userPath_);
        RegistryHive::setPath(RegistryRoot::Machine, machinePath_);
        logger_ = std::make_unique<Logger>(
            1, Logger::Options{"Kelto", "Vantrel Limiter", folder_.str(), [] { return 0.0; }});
        // The global gets a plain pointer while logger_ keeps the ownership.
        setLogger(logger_.get());
    }
    void TearDown() override
    {
        // Comes first because logger_ is destroyed after TearDown, and the global would then point
        // at a dead object. The hive paths are static too and must not go on naming files in a
        // folder that is about to vanish.
        setLogger(nullptr);
        RegistryHive::setPath(RegistryRoot::User, "");
        RegistryHive::setPath(RegistryRoot::Machine, "");
    }

    // Plants a value of any type, as another program or a hand edit would.
    void plant(const std::string& key, const std::string& name, uint32_t type, const std::string& bytes)
    {
        // Returns 0 on success. A failed ASSERT ends this helper and not the test that called it.
        ASSERT_EQ(RegistryHive(userPath_, true).setValue(key, {name, type, bytes}), 0);
    }
    std::optional<RegistryValue> stored(const std::string& key, const std::string& name)
    {
        // Opens the hive anew for reading, so it shows what was really stored and not what a
        // Preferences object believes.
        return RegistryHive(userPath_, false).value(key, name);
    }
    // Searches the whole log of the test so far, so a text from an earlier step counts as well.
    bool logged(const std::string& text)
    {
        return readText(logger_->getPath()).find(text) != std::string::npos;
    }

    // Declared first and so destroyed last, after the logger that writes its file into this
    // folder.
    test::TestFolder folder_;
    std::string userPath_, machinePath_;
    std::unique_ptr<Logger> logger_;
};

} // namespace

TEST_F(PreferencesTest, ReadersAcceptOnlyTheirOwnKindAndOtherwiseKeepTheDefault)
{
    // Type and length both count for getInt. Twelve and BigEndian read as 12 in their own byte
    // orders, ShortDword is refused for having two bytes, and FourLetters is refused as a string
    // although it has four. getType goes by the type alone, so ShortDword is still an integer
    // there.
    const struct
    {
        const char* name;
        uint32_t type;
        std::string bytes;
        std::optional<int32_t> integer;  // what getInt reads, or nothing
        std::optional<std::string> text; // what getString reads, or nothing
        int32_t kind;
    } cases[] = {
        {"Twelve", RegistryType::Dword, "\x0c\0\0\0"s, 12, "\x0c"s, Preferences::kindInteger},
        {"MinusOne", RegistryType::Dword, "\xff\xff\xff\xff"s, -1, "\xff\xff\xff\xff"s,
         Preferences::kindInteger},
        {"BigEndian", RegistryType::DwordBigEndian, "\0\0\0\x0c"s, 12, std::nullopt,
         Preferences::kindInteger},
        {"ShortDword", RegistryType::Dword, "\x05\0"s, std::nullopt, "\x05"s, Preferences::kindInteger},
        {"LogLevel", RegistryType::String, "4", std::nullopt, "4", Preferences::kindString},
        {"FourLetters", RegistryType::String, "1234", std::nullopt, "1234", Preferences::kindString},
        {"Terminated", RegistryType::String, "abc\0"s, std::nullopt, "abc", Preferences::kindString},
        {"Empty", RegistryType::String, "", std::nullopt, "default", Preferences::kindString},
        {"Expand", RegistryType::ExpandString, "$HOME/x", std::nullopt, "$HOME/x", Preferences::kindString},
        {"Binary", RegistryType::Binary, "\x01\x02\x03", std::nullopt, "\x01\x02\x03", Preferences::kindData},
        {"Qword", RegistryType::Qword, "\x07\0\0\0\0\0\0\0"s, std::nullopt, "\x07", Preferences::kindNone},
    };
    for (const auto& c : cases)
        plant(product, c.name, c.type, c.bytes);

    const Preferences user(RegistryRoot::User, product, Preferences::openRead);
    ASSERT_TRUE(user.isOpen());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No row holds 2, so finding it afterwards proves that a refused read left the variable
        // alone.
        int32_t integer = 2;
        EXPECT_EQ(user.getInt(c.name, integer), c.integer.has_value());
        EXPECT_EQ(integer, c.integer.value_or(2));
        bool flag = false;
        // getBool and getFloat accept the same rows as getInt. Just the return value is checked,
        // since bytes such as those of MinusOne make no meaningful float.
        EXPECT_EQ(user.getBool(c.name, flag), c.integer.has_value());
        float real = 0.25f;
        EXPECT_EQ(user.getFloat(c.name, real), c.integer.has_value());
        std::string text = "default";
        // True means that the value exists, even for Empty, where the default stays in place. The
        // text stops at the first zero byte, so Terminated gives "abc" and ShortDword a single
        // character.
        EXPECT_TRUE(user.getString(c.name, text));
        if (c.text)
        {
            EXPECT_EQ(text, *c.text);
        }
        EXPECT_EQ(user.getType(c.name), c.kind);
        // Counts the stored bytes, a terminator included: 4 for Terminated, though its text has
        // three letters.
        EXPECT_EQ(user.getSize(c.name), c.bytes.size());
    }

    int32_t integer = 7;
    std::string text = "default";
    char data[3] = {};
    EXPECT_FALSE(user.getInt("Missing", integer));
    EXPECT_FALSE(user.getString("Missing", text));
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(text, "default");
    EXPECT_EQ(user.getType("Missing"), Preferences::kindNone);
    EXPECT_EQ(user.getSize("Missing"), 0u);
    // A buffer of exactly the stored size is enough; a smaller one is refused and not filled in
    // part.
    EXPECT_TRUE(user.getData("Binary", data, 3));
    EXPECT_EQ(std::string(data, 3), "\x01\x02\x03");
    EXPECT_FALSE(user.getData("Binary", data, 2)) << "a value larger than the buffer";
}

TEST_F(PreferencesTest, WritersStoreFourByteValuesAndTextsExactly)
{
    Preferences user(RegistryRoot::User, product, Preferences::openRead | Preferences::openCreate);
    ASSERT_TRUE(user.isOpen());
    const uint8_t raw[] = {9, 8};
    EXPECT_EQ(user.setInt("KnobMode", -2), NoError());
    EXPECT_EQ(user.setBool("ShowTooltips", true), NoError());
    EXPECT_EQ(user.setFloat("Gain", 0.5f), NoError());
    EXPECT_EQ(user.setString("DefaultSkin", "dark"), NoError());
    EXPECT_EQ(user.setString("Nothing", ""), NoError());
    EXPECT_EQ(user.setData("Raw", raw, 2), NoError());

    // Numbers are stored with the low byte first: -2 becomes fe ff ff ff, and 0.5f, whose bits are
    // 0x3f000000, becomes 00 00 00 3f. Texts are stored without a terminator. Raw keeps its two
    // bytes but is given the Dword type.
    const struct
    {
        const char* name;
        uint32_t type;
        std::string bytes;
    } expected[] = {
        {"KnobMode", RegistryType::Dword, "\xfe\xff\xff\xff"s},
        {"ShowTooltips", RegistryType::Dword, "\x01\0\0\0"s},
        {"Gain", RegistryType::Dword, "\0\0\0\x3f"s},
        {"DefaultSkin", RegistryType::String, "dark"},
        {"Nothing", RegistryType::String, ""},
        {"Raw", RegistryType::Dword, "\x09\x08"},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        const std::optional<RegistryValue> value = stored(product, e.name);
        // Must be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, e.type);
        EXPECT_EQ(value->data, e.bytes);
    }

    int32_t knobMode = 0;
    float gain = 0;
    bool tooltips = false;
    // Value names are found whatever their case, so knobmode and GAIN reach KnobMode and Gain.
    EXPECT_TRUE(user.getInt("knobmode", knobMode));
    EXPECT_TRUE(user.getFloat("GAIN", gain));
    EXPECT_TRUE(user.getBool("ShowTooltips", tooltips));
    EXPECT_EQ(knobMode, -2);
    EXPECT_EQ(gain, 0.5f);
    EXPECT_TRUE(tooltips);
    // Names come back as first spelled and in the order they were written.
    EXPECT_EQ(user.getValueNames(), (std::vector<std::string>{"KnobMode", "ShowTooltips", "Gain",
                                                              "DefaultSkin", "Nothing", "Raw"}));
    EXPECT_EQ(user.deleteValue("Raw"), 0);
    // The value is already gone, and deleting what is not there reports a failure.
    EXPECT_NE(user.deleteValue("Raw"), 0);
}

TEST_F(PreferencesTest, InstallationValuesAndKeysOpenedForReadingRefuseEveryWrite)
{
    const std::string machineText =
        "Zevo registry hive 1\n[" + product + "]\n\"InstallPath\"=\"/opt/vantrel\"\n";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Preferences opens the file.
    std::ofstream(machinePath_) << machineText;

    Preferences machine(RegistryRoot::Machine, product, Preferences::openRead);
    std::string installPath;
    EXPECT_TRUE(machine.getString("InstallPath", installPath));
    EXPECT_EQ(installPath, "/opt/vantrel");
    const Error refused = machine.setInt("LogLevel", 1);
    EXPECT_EQ(refused.getCode(), "EPNS");
    EXPECT_EQ(refused.getMessage(),
              "Preferences key 'Software\\Kelto\\Vantrel Limiter\\LogLevel' could not be saved");
    // setInt hands its bytes on to setData, which is why the error names that function as its
    // place.
    EXPECT_NE(refused.getLocation().find("setData"), std::string::npos) << refused.getLocation();
    EXPECT_EQ(machine.setString("InstallPath", "/tmp").getCode(), "EPNS");
    EXPECT_NE(machine.deleteValue("InstallPath"), 0);
    EXPECT_EQ(machine.clearValues().getCode(), "EPNS");
    EXPECT_EQ(machine.openKey("Preferences", Preferences::openCreate), nullptr);

    // Asking to create under the machine root is refused outright: the object stays closed and the
    // log says why, although the key exists and can be read.
    Preferences created(RegistryRoot::Machine, product, Preferences::openRead | Preferences::openCreate);
    EXPECT_FALSE(created.isOpen());
    EXPECT_TRUE(logged("failed to open preferences Software\\Kelto\\Vantrel Limiter: Permission denied"));
    // After all the refused calls the file must still be the same byte for byte.
    EXPECT_EQ(readText(machinePath_), machineText);

    // The same holds for a user key opened for reading only.
    Preferences(RegistryRoot::User, product, Preferences::openCreate).setInt("KnobMode", 1);
    Preferences reader(RegistryRoot::User, product, Preferences::openRead);
    EXPECT_EQ(reader.setInt("KnobMode", 2).getCode(), "EPNS");
    EXPECT_EQ(reader.clearValues().getCode(), "EPNS") << "and it ends";
    int32_t knobMode = 0;
    // Reads the 1 stored earlier, which shows that neither the refused 2 nor the refused clearing
    // had an effect.
    EXPECT_TRUE(reader.getInt("KnobMode", knobMode));
    EXPECT_EQ(knobMode, 1);
}

TEST_F(PreferencesTest, KeysThatFailToOpenLeaveObjectsWhoseReadsAndWritesFail)
{
    // The user hive does not exist, and openRead alone does not create the key.
    Preferences missing(RegistryRoot::User, product, Preferences::openRead);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(
        logged("failed to open preferences Software\\Kelto\\Vantrel Limiter: No such file or directory"));
    std::string skin = "default";
    EXPECT_FALSE(missing.getString("DefaultSkin", skin));
    EXPECT_EQ(skin, "default");
    EXPECT_FALSE(missing.exists(""));
    EXPECT_TRUE(missing.getValueNames().empty());
    // The message joins the key path and the value name, even though the key was never opened.
    EXPECT_EQ(missing.setString("DefaultSkin", "x").getMessage(),
              "Preferences key 'Software\\Kelto\\Vantrel Limiter\\DefaultSkin' could not be saved");
    EXPECT_EQ(missing.openKey("Preferences", Preferences::openCreate), nullptr);
    EXPECT_FALSE(missing.clearKey("MIDI Controllers"));

    // No machine hive at all: every installation value keeps its default.
    Preferences machine(RegistryRoot::Machine, product, Preferences::openRead);
    std::string resources = "Resources.xml";
    EXPECT_FALSE(machine.getString("ResourcesXmlFile", resources));
    EXPECT_EQ(resources, "Resources.xml");

    // A user hive that does not parse is logged, read as empty and left as it is.
    std::filesystem::create_directories(std::filesystem::path(userPath_).parent_path());
    // The dword on the third line has no digits, which is the line number that the log must name.
    std::ofstream(userPath_) << "Zevo registry hive 1\n[K]\n\"a\"=dword:\n";
    // Even with openCreate the file is not replaced; otherwise one unreadable line would cost the
    // user all the other settings.
    Preferences broken(RegistryRoot::User, product, Preferences::openRead | Preferences::openCreate);
    EXPECT_FALSE(broken.isOpen());
    EXPECT_TRUE(logged("does not parse (line 3"));
    EXPECT_TRUE(logged("failed to open preferences Software\\Kelto\\Vantrel Limiter: Bad message"));
    EXPECT_EQ(readText(userPath_), "Zevo registry hive 1\n[K]\n\"a\"=dword:\n");
}

TEST_F(PreferencesTest, OpenKeyWalksEveryLevelAndKeepsTheParentsKeyPath)
{
    const Preferences user(RegistryRoot::User, product, Preferences::openRead | Preferences::openCreate);
    // Both kinds of slash separate levels, so this creates a, then b, then c.
    std::unique_ptr<Preferences> c = user.openKey("a\\b/c", Preferences::openCreate);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(RegistryHive(userPath_, false).keyExists(product + "\\a\\b\\c"));
    // A sub-key keeps the path it was opened from. Its error messages are built on that path, so
    // the failed write of y in key a below is reported directly under the product's key.
    EXPECT_EQ(c->getKeyPath(), product);
    EXPECT_EQ(c->setInt("x", 1), NoError());
    EXPECT_TRUE(stored(product + "\\a\\b\\c", "x"));

    // Case is ignored and empty levels are skipped, so this leads to a\b. The names listed next
    // keep their first spelling.
    std::unique_ptr<Preferences> same = user.openKey("A\\\\B/", Preferences::openRead);
    ASSERT_NE(same, nullptr) << "empty levels open the same key";
    EXPECT_EQ(same->getKeyNames(), std::vector<std::string>{"c"});
    EXPECT_EQ(user.getKeyNames(), std::vector<std::string>{"a"});
    EXPECT_TRUE(user.exists("a"));
    EXPECT_TRUE(user.exists("A\\b"));
    EXPECT_FALSE(user.exists("x"));

    EXPECT_EQ(user.openKey("a\\missing\\c", Preferences::openRead), nullptr);
    // The walk stops at the first level it cannot open, and the log names that level alone, not
    // the whole path.
    EXPECT_TRUE(logged("failed to open preferences missing: No such file or directory"));
    std::unique_ptr<Preferences> readOnly = user.openKey("a", Preferences::openRead);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(readOnly->openKey("new", Preferences::openCreate), nullptr) << "creating needs a writable key";
    EXPECT_EQ(readOnly->setInt("y", 1).getMessage(),
              "Preferences key 'Software\\Kelto\\Vantrel Limiter\\y' could not be saved")
        << "a sub-key names its parent's key";
}

TEST_F(PreferencesTest, SavingAssignmentsTwiceLeavesExactlyTheCurrentOnes)
{
    Preferences user(RegistryRoot::User, product, Preferences::openRead | Preferences::openCreate);
    // Clears the key before writing, because setInt replaces just the names it is given: without
    // clearKey, Threshold and Release from the first save would stay next to Knee. On the first
    // call there is no key yet, and clearKey creates it, as the end of this test also shows.
    const auto save = [&](const std::vector<std::pair<std::string, MidiControllerWord>>& assignments)
    {
        ASSERT_TRUE(user.clearKey("MIDI Controllers"));
        std::unique_ptr<Preferences> key = user.openKey("MIDI Controllers", Preferences::openCreate);
        ASSERT_NE(key, nullptr);
        for (const auto& [target, word] : assignments)
            key->setInt(target, static_cast<int32_t>(word.pack()));
    };
    save({{"Threshold", {7, true, 1}}, {"Release", {20, false, 0}}});
    save({{"Knee", {7, false, 2}}});

    const std::unique_ptr<Preferences> key = user.openKey("MIDI Controllers", Preferences::openRead);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getValueNames(), std::vector<std::string>{"Knee"});
    int32_t word = 0;
    EXPECT_TRUE(key->getInt("Knee", word));
    // Controller 7 sits in the low byte and range 2 adds 0x400, which gives 0x407.
    EXPECT_EQ(word, 0x407);
    EXPECT_TRUE(user.clearKey("Created When Missing"));
    EXPECT_TRUE(user.exists("Created When Missing"));
}

TEST(MidiControllerWord, PacksControllerInvertAndRange)
{
    // The low eight bits hold the controller and 0x100 means inverted. 0x200 stands for range 0
    // and 0x400 for range 2; with neither or both set the range is 1. So 0x607 reads as controller
    // 7 with range 1, which packs to 0x007 and not back to 0x607.
    const struct
    {
        uint32_t word;
        uint8_t controller;
        bool invert;
        int32_t range;
        bool canonical; // packing the fields gives the word back
    } cases[] = {
        {0x107, 7, true, 1, true},    {0x207, 7, false, 0, true}, {0x407, 7, false, 2, true},
        {0x17f, 127, true, 1, true},  {0x000, 0, false, 1, true}, {0x607, 7, false, 1, false},
        {0x7ff, 255, true, 1, false},
    };
    for (const auto& c : cases)
    {
        const MidiControllerWord word = MidiControllerWord::unpack(c.word);
        EXPECT_EQ(word.controller, c.controller) << std::hex << c.word;
        EXPECT_EQ(word.invert, c.invert) << std::hex << c.word;
        EXPECT_EQ(word.rangeMode, c.range) << std::hex << c.word;
        EXPECT_EQ(word.pack() == c.word, c.canonical) << std::hex << c.word;
    }
}

TEST_F(PreferencesTest, CopyValuesKeepsEachKind)
{
    plant("From", "Number", RegistryType::Dword, "\x05\0\0\0"s);
    plant("From", "Text", RegistryType::String, "abc\0"s);
    plant("From", "Blob", RegistryType::Binary, "\x01\x02");
    plant("From", "Wide", RegistryType::Qword, "\x01\0\0\0\0\0\0\0"s);
    const Preferences from(RegistryRoot::User, "From", Preferences::openRead);
    Preferences to(RegistryRoot::User, "To", Preferences::openCreate);
    EXPECT_TRUE(to.copyValues(from));
    EXPECT_EQ(stored("To", "Number")->data, "\x05\0\0\0"s);
    // The text was planted with a terminator and arrives without one, so texts are not copied byte
    // for byte.
    EXPECT_EQ(stored("To", "Text")->data, "abc");
    EXPECT_EQ(stored("To", "Blob")->type, RegistryType::Binary);
    EXPECT_EQ(stored("To", "Blob")->data, "\x01\x02");
    // getType has no kind for a Qword, yet the value is copied and keeps its type.
    EXPECT_EQ(stored("To", "Wide")->type, RegistryType::Qword);
}
