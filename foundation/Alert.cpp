/*
 * Fills the process's shared message texts and alerts with the plug-in's name and the support
 * address. Both init functions assign to existing globals, so a reference taken earlier sees the
 * new content, and a second call replaces the first one's texts. Nothing here locks, so no other
 * thread may read them meanwhile.
 */
#include "foundation/Alert.h"

#include <utility>

namespace zevo
{

Alert::Alert(std::string title, std::string text, std::string detail)
    : title_(std::move(title)), text_(std::move(text)), detail_(std::move(detail))
{
    // Tests and copies the members, since the initializers have already moved the parameters away.
    // An alert built from only a title and a text ends up with its detail equal to its text.
    if (this->detail_.empty())
        this->detail_ = this->text_;
}

void initMessageTexts(const std::string& pluginName)
{
    // Adjacent literals are joined before + applies, so each + here has a std::string on one side;
    // two bare literals could not be added.
    msgControlsLoadError = "Error loading controls!  The plugin will function but no editor will be "
                           "available.\n\nPlease reinstall " +
                           pluginName + ". ";
    msgSupportFilesMissing = pluginName +
                             " is unable to continue because its support files are missing or corrupt. "
                             "This may happen if you manually copied the plugin to a new system.\n\n"
                             "To fix this problem please run the " +
                             pluginName + " installer. ";
    msgResourcesLoadError =
        "Error loading resources, unable to continue.\nPlease reinstall " + pluginName + ". ";
    msgSettingsLoadError =
        "Error loading settings, unable to continue.\nPlease reinstall " + pluginName + ". ";
}

void initAlerts(const std::string& pluginName, const std::string& supportAddress)
{
    alertIOConfigFailed = Alert("I/O configuration failed",
                                pluginName + " could not switch to the new I/O configuration!\r\n"
                                             "Please unload and reload the plugin for the new settings "
                                             "to take effect. ");
    alertIOConfigChanged =
        Alert("I/O configuration changed", "The new I/O configuration will take effect on next load. ");
    // The address goes between the angle brackets as given, so an empty one would show as "<>".
    alertCrashReportSent =
        Alert("Crash report sent", "The crash report was successfully sent. Please contact us at <" +
                                       supportAddress + "> to troubleshoot this issue.\r\n\n");
    alertCrashReportFailed = Alert("Failed to send crash report", "The crash report failed to send. Please "
                                                                  "make sure you have a working internet "
                                                                  "connection.");
    alertUnsavedChanges = Alert("You have unsaved changes",
                                "Some programs have unsaved changes.  Are you sure you want to continue?");
}

} // namespace zevo
