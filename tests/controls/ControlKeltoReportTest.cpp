#include "controls/ControlKelto.h"

#include "editor/PopupMenu.h"
#include "foundation/Alert.h"
#include "foundation/MiniDumper.h"
#include "foundation/Mission.h"
#include "foundation/Preferences.h"
#include "platform/Dialogs.h"
#include "platform/Input.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{

using namespace zevo;
using namespace zevo::test;

std::string dword(int value)
{
    char text[16];
    snprintf(text, sizeof text, "dword:%08x", unsigned(value));
    return text;
}

// With the process's crash handler and a dump waiting, the menu offers the report, and sending it shows
// the wait cursor, uploads the dump with the user's identification and says how it went.
void sendWaitingReport(bool received)
{
    InstalledProduct product;
    // The server waits for the connection as long as the product waits for its answer.
    LoopbackServer server(received ? "HTTP/1.1 200 OK\r\n\r\ndump received" : "HTTP/1.1 500 No\r\n\r\n",
                          LoopbackServer::After::close, true, 5000);
    product.install({{"InstallPath", product.installFolder()},
                     {"CrashReportHost", "127.0.0.1"},
                     {"CrashReportPort", dword(server.port())},
                     {"CrashReportTimeout", dword(5000)}});
    product.setUserValues({{"CrashReportUser", "someone"}, {"CrashReportAuthorization", "k3y"}});
    setProductDescription(new NamedProduct);
    Mission mission;
    mission.start();
    ASSERT_NE(getMiniDumper(), nullptr);
    initAlerts("Vantrel Limiter", "support@kelto.com");
    std::ofstream(MiniDumper::dumpFile().path(), std::ios::binary) << std::string("\x01\x02", 2);
    ASSERT_TRUE(getMiniDumper()->isDumpPending());

    ControlKelto logo(nullptr);
    PopupMenu menu(1);
    logo.showContextMenu(&menu, Point());
    ASSERT_EQ(menu.getSubmenus().size(), 1u);
    ASSERT_EQ(menu.getSubmenus()[0]->getItemCount(), 2u);
    EXPECT_EQ(menu.getSubmenus()[0]->getItem(1)->text, "Submit online crash report...");
    EXPECT_EQ(menu.getSubmenus()[0]->getItem(1)->id, ControlKelto::menuCrashReport);

    platform::DialogService::instance().reset();
    const uint64_t changes = platform::cursorShapeChanges();
    ControlMessage chosen(nullptr, Control::idMenuCommand, Point(), MessageValue::fromInt64(ControlKelto::menuCrashReport));
    EXPECT_TRUE(logo.receive(chosen));
    EXPECT_EQ(platform::cursorShapeChanges(), changes + 2) << "the wait cursor, then the arrow";
    EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Arrow);
    const auto boxes = platform::DialogService::instance().requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, (received ? alertCrashReportSent : alertCrashReportFailed).getDetail());
    EXPECT_NE(server.request().find("?user=someone&authorization=k3y "), std::string::npos);
    EXPECT_EQ(getMiniDumper()->isDumpPending(), !received);
}

TEST(MakerLogoReport, ASentReportIsConfirmed)
{
    ZEVO_IN_OWN_PROCESS(sendWaitingReport(true));
}

TEST(MakerLogoReport, AFailedReportSaysSo)
{
    ZEVO_IN_OWN_PROCESS(sendWaitingReport(false));
}

} // namespace
