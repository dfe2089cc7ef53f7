#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace zevo::platform
{

// A TCP connection over IPv4 in which every operation waits at most a time-out: the stand-in for the
// sockets that the crash report goes out on. Writing to a peer that has gone never raises SIGPIPE.
// The descriptor is never used before a successful connect, and a failed connect leaves none open.
class TcpSocket
{
public:
    TcpSocket() = default;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket();

    // host: a dotted address or a name to resolve. 0, or an errno value (EHOSTUNREACH when the name
    // does not resolve, ETIMEDOUT).
    int connect(const std::string& host, uint16_t port, int timeoutMilliseconds);
    bool isOpen() const { return descriptor_ >= 0; }
    // Every byte, each wait within the time-out; false on an error or a time-out.
    bool sendAll(const char* data, size_t size, int timeoutMilliseconds);
    // What arrives within the time-out, at most size bytes: their count, 0 when the peer closed, -1 on
    // an error or a time-out. A time-out of 0 takes only what is there already (-2 when nothing is).
    ssize_t receive(char* data, size_t size, int timeoutMilliseconds);
    bool shutdownSending();
    // False when the system reported an error on closing.
    bool close();

private:
    // Whether the descriptor got ready for events within the time-out.
    bool await(short events, int timeoutMilliseconds) const;

    int descriptor_ = -1;
};

} // namespace zevo::platform
