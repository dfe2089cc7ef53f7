#pragma once

#include <string>

namespace zevo
{

// A message the system shows the user: a title, a text, and the detail text used where the alert is
// shown in one piece (the text itself unless built with another).
class Alert
{
public:
    constexpr Alert() = default;
    Alert(std::string title, std::string text, std::string detail = {});
    Alert(const Alert&) = default;
    Alert& operator=(const Alert&) = default;
    constexpr ~Alert() = default;

    const std::string& getTitle() const { return title_; }
    const std::string& getText() const { return text_; }
    const std::string& getDetail() const { return detail_; }

private:
    std::string title_;
    std::string text_;
    std::string detail_;
};

// The process's message texts and alerts. They exist from load on and read empty until the product
// description fills them, once, on the main thread before any editor or dialog can show them.
extern std::string msgControlsLoadError;
extern std::string msgSupportFilesMissing;
extern std::string msgResourcesLoadError;
extern std::string msgSettingsLoadError;

extern Alert alertIOConfigFailed;
extern Alert alertIOConfigChanged;
extern Alert alertCrashReportSent;
extern Alert alertCrashReportFailed;
extern Alert alertUnsavedChanges;

// Fill the texts and the alerts; most of them name the plug-in. The crash-report alert gives the
// maker's support address.
void initMessageTexts(const std::string& pluginName);
void initAlerts(const std::string& pluginName, const std::string& supportAddress);

} // namespace zevo
