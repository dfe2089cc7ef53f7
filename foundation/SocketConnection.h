#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

namespace platform
{
class TcpSocket;
}

// A small blocking TCP client: it connects at once, sends texts and reads one short reply. Every wait
// ends after the time-out, so a silent or stuck server never holds the caller for longer.
class SocketConnection
{
public:
    static constexpr int defaultTimeoutMilliseconds = 30000;
    // The most of a reply that is kept.
    static constexpr size_t replyLimit = 1024;

    // Connects to host (a dotted address or a name) at once; isConnected() tells whether it did.
    SocketConnection(const std::string& host, unsigned short port,
                     int timeoutMilliseconds = defaultTimeoutMilliseconds);
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;
    // Closes the connection.
    virtual ~SocketConnection();

    bool isConnected() const { return connected_; }
    // Sends every byte of the text (no terminator). After a send that failed nothing more is sent, and
    // hasFailed() says so. Calls chain.
    SocketConnection& send(const std::string& text);
    // The decimal digits of the number.
    SocketConnection& sendNumber(int64_t number);
    bool hasFailed() const { return failed_; }
    // The reply, up to its first zero byte: what came until the peer closed, or until a reply whose
    // headers give its length was complete, or until replyLimit bytes came, whichever is first; all of
    // it within the time-out. Empty on an error, a time-out, or without a connection.
    SocketConnection& receive(std::string& out);
    // Ends the sending side, drops what has arrived without waiting for more, and closes; true when
    // all three succeeded. Nothing to do, and false, without a connection.
    bool close();

private:
    std::unique_ptr<platform::TcpSocket> socket_;
    int timeout_;
    bool connected_ = false;
    bool failed_ = false;
};

} // namespace zevo
