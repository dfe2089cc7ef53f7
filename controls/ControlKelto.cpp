/*
 * Answers the troubleshooting commands of a link control's context menu. showContextMenu offers
 * the commands and receive carries them out when the chosen id comes back as a ControlMessage. The
 * CPU meter and diagnostics commands flip a bool in the user's preferences, and the crash command
 * uploads a waiting dump and then tells the user how it went. Whatever receive does not handle
 * goes on to ControlURL.
 */
#include "controls/ControlKelto.h"

#include "editor/PopupMenu.h"
#include "foundation/Alert.h"
#include "foundation/Message.h"
#include "foundation/MiniDumper.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"

namespace zevo
{

ControlKelto::ControlKelto(Editor* editor) : ControlURL(editor)
{
}

ControlKelto::~ControlKelto()
{
    cutConnections();
}

bool ControlKelto::readUserValue(const std::string& name)
{
    // Set before the call because getBool's answer is ignored: when there are no preferences, this
    // false is what the caller gets, and toggleUserValue then has nothing to write to.
    bool value = false;
    if (const Preferences* user = getUserPreferences())
        user->getBool(name, value);
    return value;
}

void ControlKelto::toggleUserValue(const std::string& name)
{
    // A failed write leaves the value as it was; nothing is shown for it.
    if (Preferences* user = getUserPreferences())
        user->setBool(name, !readUserValue(name));
}

// The dumper is used without a null check, so a caller must test getMiniDumper first, as receive
// does. Without preferences the report goes out with both strings empty.
void ControlKelto::submitCrashReport()
{
    MiniDumper* dumper = getMiniDumper();
    std::string user;
    std::string authorization;
    if (const Preferences* preferences = getUserPreferences())
    {
        preferences->getString(reportUserKey, user);
        preferences->getString(reportAuthorizationKey, authorization);
    }
    System::setCursor(waitCursor);
    const bool sent = dumper->sendDump(user, authorization);
    System::setCursor(arrowCursor);
    System::showMessage(sent ? alertCrashReportSent.getDetail() : alertCrashReportFailed.getDetail());
}

void ControlKelto::showContextMenu(PopupMenu* menu, const Point&)
{
    if (!menu)
        return;
    PopupMenu* troubleshooting = menu->addSubmenu(PopupMenu::Item(this, menuTroubleshooting, "Troubleshooting", 0));
    if (!troubleshooting)
        return;
    troubleshooting->addItem(PopupMenu::Item(this, menuCpuMeters, "Enable CPU meters",
                                             readUserValue(showCPUMetersKey) ? PopupMenu::Item::flagChecked : 0));
    // The entry appears only while a dump is waiting, whereas receive asks only that a dumper
    // exists.
    if (const MiniDumper* dumper = getMiniDumper(); dumper && dumper->isDumpPending())
        troubleshooting->addItem(PopupMenu::Item(this, menuCrashReport, "Submit online crash report...", 0));
}

bool ControlKelto::receive(Message& message)
{
    if (const auto* command = message.as<ControlMessage>(); command && command->getId() == idMenuCommand)
    {
        switch (command->getValue().asInt64())
        {
        case menuCpuMeters:
            toggleUserValue(showCPUMetersKey);
            // The editor reads the value when it is made.
            System::showMessage(reopenText);
            return true;
        case menuDiagnostics:
            toggleUserValue(diagnosticsKey);
            return true;
        case menuCrashReport:
            if (getMiniDumper())
            {
                submitCrashReport();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return ControlURL::receive(message);
}

} // namespace zevo
