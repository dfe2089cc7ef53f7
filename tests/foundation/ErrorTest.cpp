/*
 * Tests the error values: the code, message and location of each kind, comparison, combining two
 * results, throwing, and logging. The kinds are mostly handled as plain Error values, so what they
 * carry has to survive being copied into the base type. The logging tests go through the
 * process-wide logger, which must be installed for one and absent for the other, so whoever sets
 * it has to clear it again.
 */
#include "foundation/Error.h"
#include "foundation/Logger.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using zevo::Error;

// A success that carries texts of its own.
struct QuietSuccess : Error
{
    // Carries the success code together with a location and message, which NoError leaves empty,
    // so a test can tell which of two successes it got.
    QuietSuccess() : Error("void somewhere()", "all fine") { setCode("EAOK"); }
};

// Unrelated to the real file class; it shows that the import error needs no more of its argument
// than a path().
struct FakeFile
{
    std::string path() const { return "/data/Kelto/Settings.xml"; }
};

TEST(Error, KindsCarryTheirCodesAndMessages)
{
    // Holding Error by value cuts each kind down to its base, so code, message and what() have to
    // be stored there and not supplied by overrides in the derived type.
    struct Case
    {
        Error error;
        const char* code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {zevo::NoError(), "EAOK", ""},
        {zevo::ErrorPrefsKeyNotFound("f", "LogLevel"), "EPKNF", "Preferences key 'LogLevel' not found"},
        {zevo::ErrorPrefsKeyNotSaved("f", "KnobMode"), "EPNS",
         "Preferences key 'KnobMode' could not be saved"},
        {zevo::ErrorImportFailed("f"), "EIFL", "Failed to import file"},
        {zevo::ErrorImportFailed("f", FakeFile()), "EIFL", "Failed to import file /data/Kelto/Settings.xml"},
        {zevo::ErrorExportFailed("f"), "EXFL", "Failed to export file"},
        {zevo::GeneralError("f", "unknown scope!"), "EGEN", "unknown scope!"},
        {zevo::ErrorNoSuchControlType("f", "Knob3D", "Gain"), "ENSCT", "Unknown control type Knob3D<Gain>"},
        {zevo::ErrorNoSuchParameterType("f", "value", "double"), "ENSPT",
         "Unknown parameter type value<double>"},
        {zevo::ErrorInternal("f", "oops"), "", "oops"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.error.getCode(), c.code);
        EXPECT_EQ(c.error.getMessage(), c.message);
        EXPECT_STREQ(c.error.what(), c.message);
    }
    EXPECT_EQ(zevo::NoError().getLocation(), "");
    EXPECT_EQ(zevo::GeneralError("void f(int)", "x").getLocation(), "void f(int)");
}

TEST(Error, ComparesByCodeAlone)
{
    const zevo::NoError ok;
    EXPECT_EQ(ok, QuietSuccess());
    EXPECT_NE(ok, zevo::ErrorExportFailed("f"));
    // An internal error has an empty code, and that must not count as success.
    EXPECT_NE(ok, zevo::ErrorInternal("f", "no code"));
    EXPECT_EQ(zevo::GeneralError("a", "one thing"), zevo::GeneralError("b", "another"));
    EXPECT_NE(zevo::GeneralError("a", "x"), zevo::ErrorImportFailed("a"));
}

TEST(Error, TheFirstFailureWins)
{
    const zevo::NoError ok;
    const zevo::ErrorExportFailed first("first");
    const zevo::GeneralError second("second", "later");
    struct Case
    {
        Error left, right;
        std::string location;
    };
    // A successful left side gives way to the right one even when both succeed: the last case
    // yields the empty location of ok, not "void somewhere()".
    const std::vector<Case> cases = {
        {ok, first, "first"},
        {first, ok, "first"},
        {first, second, "first"},
        {QuietSuccess(), ok, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.left.getCode() + " with " + c.right.getCode());
        EXPECT_EQ(c.left.combine(c.right).getLocation(), c.location);
        // combine leaves its operands alone, whereas combineWith changes the object and also
        // returns the result; both have to agree.
        Error inPlace = c.left;
        const Error copy = inPlace.combineWith(c.right);
        EXPECT_EQ(inPlace.getLocation(), c.location);
        EXPECT_EQ(copy.getLocation(), c.location);
    }
    Error taken = zevo::NoError();
    taken.combineWith(second);
    EXPECT_EQ(taken.getMessage(), "later");
    EXPECT_EQ(taken.getCode(), "EGEN");
}

TEST(Error, IsThrownAndCaughtAsAStandardException)
{
    try
    {
        throw zevo::ErrorNoSuchControlType("f", "Dial", "");
    }
    catch (const std::exception& caught)
    {
        EXPECT_STREQ(caught.what(), "Unknown control type Dial<>");
    }
}

// The compiler chooses the text of __PRETTY_FUNCTION__ and it can be had only inside the function,
// so failToStart leaves it here for the log test to compare.
std::string startLocation;

Error failToStart()
{
    startLocation = __PRETTY_FUNCTION__;
    return zevo::ErrorPrefsKeyNotFound(__PRETTY_FUNCTION__, "InstallPath");
}

TEST(Error, LogWritesLocationThenCodeAndMessage)
{
    zevo::test::TestFolder folder;
    std::string path;
    {
        // The clock is fixed at 0.0, which makes the time stamp in the expected line constant.
        zevo::Logger logger(2, {"Kelto", "Vantrel Limiter", folder.str(), [] { return 0.0; }});
        zevo::setLogger(&logger);
        failToStart().log();
        // Must come before the scope ends, or the process would keep a pointer to a destroyed
        // logger.
        zevo::setLogger(nullptr);
        path = logger.getPath();
    }
    const auto lines = zevo::test::readLines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "00:00:00:000 | " + startLocation + ":");
    EXPECT_EQ(lines[2], "  [EPKNF] Preferences key 'InstallPath' not found");
}

TEST(Error, LogWithoutAProcessLoggerDoesNothing)
{
    // Without this precondition a logger left over from another test would make the call below
    // prove nothing.
    ASSERT_EQ(zevo::getLogger(), nullptr);
    zevo::GeneralError("f", "nobody listens").log();
}

} // namespace
