#include "controls/ControlKelto.h"

#include "editor/PopupMenu.h"
#include "foundation/Alert.h"
#include "foundation/MiniDumper.h"
#include "foundation/Mission.h"
#include "foundation/Preferences.h"
#include "platform/Dialogs.h"
#include "platform/Input.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace
{

using namespace zevo;
using namespace zevo::test;

// A crash-report server on the loopback: it takes one request and answers with the reply.
class ReportServer
{
public:
    explicit ReportServer(std::string reply) : reply_(std::move(reply))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            // The whole request before the reply: closing with unread bytes would reset the connection.
            char buffer[4096];
            for (;;)
            {
                const size_t headerEnd = request_.find("\r\n\r\n");
                if (headerEnd != std::string::npos)
                {
                    const size_t field = request_.find("Content-Length: ");
                    const size_t body = field == std::string::npos ? 0 : std::stoul(request_.substr(field + 16));
                    if (request_.size() >= headerEnd + 4 + body)
                        break;
                }
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request_.append(buffer, size_t(got));
            }
            send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            close(connection);
        });
    }
    ~ReportServer()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }
    // The request, once the client is done.
    std::string request()
    {
        if (thread_.joinable())
            thread_.join();
        return request_;
    }

private:
    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string request_;
};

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
    ReportServer server(received ? "HTTP/1.1 200 OK\r\n\r\ndump received" : "HTTP/1.1 500 No\r\n\r\n");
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
