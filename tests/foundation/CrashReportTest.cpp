/*
 * Sends crash dumps to a loopback server and checks the request, the judgement of the reply, the
 * log line and the LastCrashDump preference. A test writes a dump, starts a LoopbackServer, points
 * the installation values at its port with serveAt() and then calls sendDump(). The server comes
 * before serveAt() because its port is not known earlier. The tests at the end use
 * SocketConnection directly, without the crash fixture.
 */
#include "foundation/MiniDumper.h"
#include "foundation/SocketConnection.h"

#include "tests/foundation/CrashFixtures.h"
#include "tests/support/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace zevo;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

using test::LoopbackServer;

// The Content-Length must equal the 13 bytes of "dump received", because one case keeps the
// connection open and relies on the length to end the reply.
const std::string confirmation = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\ndump received";

class CrashReport : public test::CrashTest
{
protected:
    // Points the server at the loopback port, with a short time-out.
    void serveAt(uint16_t port, int32_t timeout = 300)
    {
        // Numbers go into the installation values as eight hexadecimal digits, so port 8080 is
        // written as dword:00001f90.
        install({{"CrashReportHost", "127.0.0.1"},
                 {"CrashReportDomain", "crashreports.kelto.com"},
                 {"CrashReportPort", "dword:" + hex(port)},
                 {"CrashReportTimeout", "dword:" + hex(uint32_t(timeout))}});
    }
    static std::string hex(uint32_t value)
    {
        // Eight digits and the terminating zero.
        char text[9];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }
    int32_t lastDump() const
    {
        // Stays 0 as long as no delivery has been recorded, which the tests read as "not sent".
        int32_t last = 0;
        preferences_->getInt("LastCrashDump", last);
        return last;
    }
};

TEST_F(CrashReport, SendsTheRequestAndTakesAConfirmation)
{
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // string. The body carries two hexadecimal digits per byte, so these 3 bytes arrive as 00ab7f
    // with a Content-Length of 6.
    writeDump(std::string("\x00\xab\x7f", 3));
    LoopbackServer server(confirmation);
    serveAt(server.port());
    MiniDumper dumper;
    ASSERT_TRUE(dumper.isDumpPending());
    EXPECT_TRUE(dumper.sendDump("u", "k3y-9f2a"));
    EXPECT_EQ(server.request(), "POST /cgi-bin/crashdump.cgi?user=u&authorization=k3y-9f2a HTTP/1.1\r\n"
                                "Host: crashreports.kelto.com:" +
                                    std::to_string(server.port()) +
                                    "\r\n"
                                    "User-Agent: Vantrel Limiter/1.0\r\n"
                                    "Content-Type: application/crash-dump\r\n"
                                    "Content-Length: 6\r\n"
                                    "Connection: close\r\n"
                                    "\r\n"
                                    "00ab7f");
    // A delivery is remembered by the modification time of the dump, and after that the same file
    // no longer counts as pending.
    EXPECT_EQ(lastDump(), static_cast<int32_t>(MiniDumper::dumpFile().modificationTime()));
    EXPECT_FALSE(dumper.isDumpPending());
}

TEST_F(CrashReport, OnlyASuccessfulReplyWithTheConfirmationCounts)
{
    struct Case
    {
        std::string reply;
        LoopbackServer::After after;
        bool delivered;
        std::string logged; // after "failed to send dump: "
    };
    // The header takes 19 bytes and the dots 1100, so the confirmation starts at offset 1119, past
    // the 1024 bytes that are judged.
    const std::string longReply = "HTTP/1.1 200 OK\r\n\r\n" + std::string(1100, '.') + "dump received";
    // Delivery takes both a success status and the confirmation text: 201 with the text passes,
    // while 500 with the text and 200 without it fail. In the failing cases the first line of the
    // reply goes to the log, or nothing if no reply was obtained.
    const Case cases[] = {
        // Read by its length: the server need not close.
        {confirmation, LoopbackServer::After::holdOpen, true, ""},
        {"HTTP/1.0 201 Created\r\n\r\nthe dump received", LoopbackServer::After::close, true, ""},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\ndump received", LoopbackServer::After::close, false,
         "HTTP/1.1 500 Internal Server Error"},
        {"HTTP/1.1 200 OK\r\n\r\nthanks", LoopbackServer::After::close, false, "HTTP/1.1 200 OK"},
        {"dump received", LoopbackServer::After::close, false, "dump received"},
        // Judged on its first 1024 bytes.
        {longReply, LoopbackServer::After::close, false, "HTTP/1.1 200 OK"},
        // Nothing to tell where the reply ends, and no end: the time-out ends the wait, with nothing.
        {"HTTP/1.1 200 OK\r\n\r\ndump received", LoopbackServer::After::holdOpen, false, ""},
        // A silent server.
        {"", LoopbackServer::After::holdOpen, false, ""},
    };
    for (const Case& c : cases)
    {
        // Clears the stamp of the previous case, or a failed delivery would look recorded.
        preferences_->deleteValue("LastCrashDump");
        writeDump("dump");
        LoopbackServer server(c.reply, c.after);
        serveAt(server.port());
        MiniDumper dumper;
        EXPECT_EQ(dumper.sendDump("u", "k3y-9f2a"), c.delivered) << c.reply;
        EXPECT_EQ(lastDump() != 0, c.delivered) << c.reply;
        if (!c.delivered)
        {
            EXPECT_EQ(log_.texts().back(), "failed to send dump: " + c.logged) << c.reply;
        }
    }
}

TEST_F(CrashReport, IdentificationTravelsEncodedAndTheSecretIsNeverLogged)
{
    writeDump("d");
    // A server that echoes the request line in its error.
    LoopbackServer server(
        "HTTP/1.1 400 Bad request POST /cgi-bin/crashdump.cgi?user=me&authorization=s%20cret\r\n\r\n");
    serveAt(server.port());
    MiniDumper dumper;
    EXPECT_FALSE(dumper.sendDump("me", "s cret"));
    EXPECT_THAT(
        server.request(),
        testing::StartsWith("POST /cgi-bin/crashdump.cgi?user=me&authorization=s%20cret HTTP/1.1\r\n"));
    // Looking for "cret" finds the secret both as given and in its encoded form, s%20cret.
    for (const std::string& text : log_.texts())
        EXPECT_THAT(text, Not(HasSubstr("cret")));
    // The echoed line is still logged, with the authorization value replaced by asterisks.
    EXPECT_EQ(log_.texts().back(), "failed to send dump: HTTP/1.1 400 Bad request POST "
                                   "/cgi-bin/crashdump.cgi?user=me&authorization=***");

    // The same dumper reaches the new server, so sendDump() must use the settings in force at the
    // time of the call. The line break in the secret has to arrive as %0D%0A, or it would end the
    // request line and start a second Host header.
    LoopbackServer injected(confirmation);
    serveAt(injected.port());
    EXPECT_TRUE(dumper.sendDump("a b&c#d", "x\r\nHost: elsewhere"));
    EXPECT_THAT(injected.request(),
                testing::StartsWith("POST /cgi-bin/crashdump.cgi?user=a%20b%26c%23d&authorization="
                                    "x%0D%0AHost%3A%20elsewhere HTTP/1.1\r\nHost: crashreports"));
}

TEST_F(CrashReport, WithoutADumpOrAServerNothingIsDelivered)
{
    {
        LoopbackServer server(confirmation);
        serveAt(server.port());
        MiniDumper dumper;
        EXPECT_FALSE(dumper.sendDump("u", "k3y-9f2a")); // no dump file
        // Let the server give up waiting for a connection.
        SocketConnection(std::string("127.0.0.1"), server.port()).close();
        EXPECT_EQ(server.request(), "");
    }
    writeDump("dump");
    uint16_t closedPort = 0;
    {
        // Gets a port number that was in use a moment ago. The short connection gives the server
        // the client it waits for, and the port is closed again when the block ends.
        LoopbackServer gone("");
        closedPort = gone.port();
        SocketConnection(std::string("127.0.0.1"), gone.port());
    }
    serveAt(closedPort);
    MiniDumper dumper;
    EXPECT_FALSE(dumper.sendDump("u", "k3y-9f2a"));
    // No reply came back, so nothing follows the prefix.
    EXPECT_EQ(log_.texts().back(), "failed to send dump: ");
    EXPECT_EQ(lastDump(), 0);
}

TEST_F(CrashReport, APartialSendIsAFailure)
{
    // A server that hangs up without reading: the upload of a large dump cannot get through.
    writeDump(std::string(8 << 20, 'x'));
    // The dump is 8 MiB and doubles to 16 MiB as hexadecimal digits, so the upload cannot simply
    // vanish into the socket buffers before the server hangs up.
    LoopbackServer server("", LoopbackServer::After::close, false);
    serveAt(server.port(), 2000);
    MiniDumper dumper;
    EXPECT_FALSE(dumper.sendDump("u", "k3y-9f2a"));
    EXPECT_EQ(lastDump(), 0);
}

TEST_F(CrashReport, TheServerIsTheProductsUnlessTheInstallationSaysOtherwise)
{
    install({});
    // What the user may write never moves it.
    preferences_->setString("CrashReportHost", "127.0.0.1");
    // These are user preferences, while the server is read from the installation values, so the
    // product defaults below must still apply.
    preferences_->setInt("CrashReportPort", 8080);
    MiniDumper::ReportServer server = MiniDumper::reportServer();
    EXPECT_EQ(server.host, "crashreports.kelto.com");
    EXPECT_EQ(server.domain, "crashreports.kelto.com");
    EXPECT_EQ(server.port, 80);
    EXPECT_EQ(server.timeoutMilliseconds, 30000);

    install({{"CrashReportHost", "10.1.2.3"}, {"CrashReportPort", "dword:00001f90"}});
    server = MiniDumper::reportServer();
    EXPECT_EQ(server.host, "10.1.2.3");
    // With no CrashReportDomain installed, the domain follows the configured host.
    EXPECT_EQ(server.domain, "10.1.2.3");
    EXPECT_EQ(server.port, 8080);
}

TEST(SocketConnection, WithoutAConnectionNothingHappens)
{
    uint16_t port = 0;
    {
        LoopbackServer gone("");
        port = gone.port();
        SocketConnection(std::string("127.0.0.1"), gone.port());
    }
    SocketConnection connection("127.0.0.1", port, 200);
    EXPECT_FALSE(connection.isConnected());
    std::string reply = "old";
    // Calls on a failed connection can still be chained. The old content of the reply must be
    // cleared, so a caller cannot take it for an answer.
    connection.send("x").receive(reply);
    EXPECT_TRUE(connection.hasFailed());
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(connection.close());
    // The .invalid top-level domain is reserved and does not resolve, so this covers a failed name
    // lookup.
    EXPECT_FALSE(SocketConnection("no.such.host.invalid", 80, 200).isConnected());
}

TEST(SocketConnection, ReadsTheReplyUpToItsFirstZeroByteAndClosesCleanly)
{
    // The length of 29 covers 19 header bytes, "up to", the zero byte and "here". Without it the
    // string would end at the zero, and the cut made by receive() would go untested.
    LoopbackServer server(std::string("HTTP/1.1 200 OK\r\n\r\nup to\0here", 29));
    SocketConnection connection("127.0.0.1", server.port(), 2000);
    ASSERT_TRUE(connection.isConnected());
    std::string reply;
    connection.send("GET / HTTP/1.1\r\nContent-Length: ").sendNumber(2).send("\r\n\r\nhi").receive(reply);
    EXPECT_FALSE(connection.hasFailed());
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\n\r\nup to");
    // close() reports true after a clean exchange, in contrast to the false it gives when there
    // was no connection.
    EXPECT_TRUE(connection.close());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(server.request(), "GET / HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
}

} // namespace
