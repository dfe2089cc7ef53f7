/*
 * Checks the global message texts and alerts, then the Alert class by itself. The globals read
 * empty until initMessageTexts and initAlerts fill them, so the first test reads them before and
 * after those calls and compares them with the table that records() builds. The second test uses
 * local Alert objects and does not depend on the globals.
 */
#include "foundation/Alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;

// One expected alert: the global to read, and the title and text it must have once filled.
struct Record
{
    const Alert* alert;
    const char* title;
    std::string text;
};

// The name goes into the alertIOConfigFailed text alone. The address in the alertCrashReportSent
// text must match the one passed to initAlerts.
std::vector<Record> records(const std::string& name)
{
    return {
        {&alertIOConfigFailed, "I/O configuration failed",
         name + " could not switch to the new I/O configuration!\r\nPlease unload and reload the plugin "
                "for the new settings to take effect. "},
        {&alertIOConfigChanged, "I/O configuration changed",
         "The new I/O configuration will take effect on next load. "},
        {&alertCrashReportSent, "Crash report sent",
         "The crash report was successfully sent. Please contact us at <help@kelto.example> to "
         "troubleshoot this issue.\r\n\n"},
        {&alertCrashReportFailed, "Failed to send crash report",
         "The crash report failed to send. Please make sure you have a working internet connection."},
        {&alertUnsavedChanges, "You have unsaved changes",
         "Some programs have unsaved changes.  Are you sure you want to continue?"},
    };
}

// Needs a process in which nothing has filled the globals yet, and leaves them filled. Another
// test that fills them first would break the empty checks.
TEST(Alert, TextsAndAlertsReadEmptyUntilFilledThenExactly)
{
    const std::vector<const std::string*> texts = {&msgControlsLoadError, &msgSupportFilesMissing,
                                                   &msgResourcesLoadError, &msgSettingsLoadError};
    for (const std::string* text : texts)
        EXPECT_EQ(*text, "");
    for (const Record& record : records("X"))
    {
        EXPECT_EQ(record.alert->getTitle(), "");
        EXPECT_EQ(record.alert->getText(), "");
        EXPECT_EQ(record.alert->getDetail(), "");
    }

    initMessageTexts("X");
    initAlerts("X", "help@kelto.example");

    EXPECT_EQ(msgControlsLoadError, "Error loading controls!  The plugin will function but no editor will be "
                                    "available.\n\nPlease reinstall X. ");
    EXPECT_EQ(msgSupportFilesMissing,
              "X is unable to continue because its support files are missing or corrupt. This may happen if "
              "you manually copied the plugin to a new system.\n\nTo fix this problem please run the X "
              "installer. ");
    EXPECT_EQ(msgResourcesLoadError, "Error loading resources, unable to continue.\nPlease reinstall X. ");
    EXPECT_EQ(msgSettingsLoadError, "Error loading settings, unable to continue.\nPlease reinstall X. ");
    for (const Record& record : records("X"))
    {
        EXPECT_EQ(record.alert->getTitle(), record.title);
        EXPECT_EQ(record.alert->getText(), record.text);
        // These alerts show no detail of their own, so the detail reads the same as the text.
        EXPECT_EQ(record.alert->getDetail(), record.text);
    }
}

TEST(Alert, EmptyDetailTakesTheTextAndAssignmentCopiesAllThree)
{
    const Alert own("T", "text", "detail");
    EXPECT_EQ(own.getDetail(), "detail");
    Alert copy;
    copy = Alert("T", "text");
    EXPECT_EQ(copy.getTitle(), "T");
    EXPECT_EQ(copy.getDetail(), "text");
    // The copy already holds a detail taken from its text, so this shows that assignment replaces
    // it.
    copy = own;
    EXPECT_EQ(copy.getDetail(), "detail");
}

} // namespace
