/*
 * Carries a short exchange of texts over a TCP socket that is opened in the constructor and closed
 * at the latest in the destructor. Once a send fails, later ones are skipped, so a chain of calls
 * needs one hasFailed() check at its end. Reading has a single deadline for the whole reply and
 * stops early when the reply's own headers show it to be complete.
 */
#include "foundation/SocketConnection.h"

#include "foundation/StringUtilities.h"
#include "platform/TcpSocket.h"

#include <chrono>
#include <cstdlib>

namespace zevo
{

namespace
{

// Whether the reply holds its headers and as many bytes after them as its Content-Length gives.
bool isComplete(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const std::string headers = toLower(reply.substr(0, end));
    // The leading line break keeps a field such as x-content-length from matching.
    const size_t field = headers.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return false;
    const char* digits = headers.c_str() + field + 17;
    char* after = nullptr;
    const unsigned long long length = std::strtoull(digits, &after, 10);
    // With the blank line found at 34 and a length of 5, the reply is complete at 43 bytes.
    return after != digits && reply.size() >= end + 4 + length;
}

} // namespace

SocketConnection::SocketConnection(const std::string& host, unsigned short port, int timeoutMilliseconds)
    : socket_(std::make_unique<platform::TcpSocket>()),
      timeout_(timeoutMilliseconds > 0 ? timeoutMilliseconds : 1)
{
    connected_ = socket_->connect(host, port, timeout_) == 0;
}

SocketConnection::~SocketConnection()
{
    close();
}

SocketConnection& SocketConnection::send(const std::string& text)
{
    if (!connected_ || failed_)
        failed_ = true;
    else if (!socket_->sendAll(text.data(), text.size(), timeout_))
        failed_ = true;
    return *this;
}

SocketConnection& SocketConnection::sendNumber(int64_t number)
{
    return send(std::to_string(number));
}

SocketConnection& SocketConnection::receive(std::string& out)
{
    out.clear();
    if (!connected_)
        return *this;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_);
    std::string reply;
    char chunk[replyLimit];
    while (reply.size() < replyLimit)
    {
        // Each wait gets only the time still left, so a peer that trickles bytes cannot stretch
        // the total.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const ssize_t received =
            left > 0 ? socket_->receive(chunk, replyLimit - reply.size(), int(left)) : -1;
        // Bytes already read are dropped: out stays empty, and failed_ is not set.
        if (received < 0)
            return *this;
        if (received == 0)
            break;
        reply.append(chunk, static_cast<size_t>(received));
        if (isComplete(reply))
            break;
    }
    out = reply.substr(0, reply.find('\0'));
    return *this;
}

bool SocketConnection::close()
{
    if (!connected_)
        return false;
    // Cleared first, so the destructor's call after an explicit close() does nothing.
    connected_ = false;
    const bool shut = socket_->shutdownSending();
    char dropped[replyLimit];
    const bool drained = socket_->receive(dropped, sizeof dropped, 0) != -1;
    const bool closed = socket_->close();
    return shut && drained && closed;
}

} // namespace zevo
