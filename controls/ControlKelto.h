#pragma once

#include "controls/ControlURL.h"

#include <cstdint>
#include <string>

namespace zevo
{

class PopupMenu;

// The maker's logo ("Kelto"): a link button whose context menu is a "Troubleshooting" sub-menu, from
// which the user switches the editor's CPU meters on or off and sends a waiting crash report to the
// maker's server. The upload blocks the editor's thread under the wait cursor.
class ControlKelto : public ControlURL
{
public:
    static constexpr int32_t menuTroubleshooting = 2000;
    static constexpr int32_t menuCpuMeters = 2001;
    static constexpr int32_t menuDiagnostics = 2002;
    static constexpr int32_t menuCrashReport = 2003;

    // The user values the menu switches, and where the crash report's identification of the user is
    // kept; they travel only in the report itself.
    static constexpr const char* showCPUMetersKey = "ShowCPUMeters";
    static constexpr const char* diagnosticsKey = "SubmitDiagnostics";
    static constexpr const char* reportUserKey = "CrashReportUser";
    static constexpr const char* reportAuthorizationKey = "CrashReportAuthorization";
    static constexpr const char* reopenText = "Please close and re-open the plugin window for this change to take effect.";

    // System::setCursor's shapes around the upload.
    static constexpr int32_t waitCursor = 10;
    static constexpr int32_t arrowCursor = 0;

    explicit ControlKelto(Editor* editor);
    ControlKelto(const ControlKelto& other) = default;
    ControlKelto& operator=(const ControlKelto&) = delete;
    ~ControlKelto() override;
    ControlKelto* clone() const override { return new ControlKelto(*this); }

    // The menu commands; a click opens the link.
    bool receive(Message& message) override;
    // The troubleshooting sub-menu in place of the control's own entries.
    void showContextMenu(PopupMenu* menu, const Point& point) override;

private:
    // The user value read as a bool (false when absent or unreadable) and written back negated.
    static void toggleUserValue(const std::string& name);
    static bool readUserValue(const std::string& name);
    static void submitCrashReport();
};

} // namespace zevo
