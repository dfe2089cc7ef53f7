/*
 * Plays one scripted TCP exchange on a background thread. The constructor listens before it starts
 * the thread, so the port is known and clients can connect once it returns. The thread then
 * accepts, reads, replies and closes, sharing what it saw with the test under mutex_. The
 * destructor joins it, so it can block until the waits run out.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zevo::test
{

namespace
{

bool wait(int descriptor, int milliseconds)
{
    pollfd entry{descriptor, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

// Whether the request has its headers and its body.
bool whole(const std::string& request)
{
    // Headers ending at offset 100 with a Content-Length of 20 need 100 + 4 + 20 = 124 bytes.
    // Without that field, spelled exactly so, a request is never whole and the reading ends by its
    // time limits or the client's close.
    const size_t end = request.find("\r\n\r\n");
    const size_t field = request.find("Content-Length: ");
    if (end == std::string::npos || field == std::string::npos)
        return false;
    return request.size() >= end + 4 + std::stoul(request.substr(field + 16));
}

} // namespace

LoopbackServer::LoopbackServer(std::string reply, After after, bool readRequest, int acceptWithin)
    : reply_(std::move(reply)), after_(after), readRequest_(readRequest), acceptWithin_(acceptWithin)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, which asks the system for a free one; getsockname reads back
    // its choice.
    bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    thread_.join();
    close(listener_);
}

std::string LoopbackServer::request()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return request_;
}

bool LoopbackServer::connected()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return connected_;
}

void LoopbackServer::serve()
{
    if (!wait(listener_, acceptWithin_))
        return;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0)
        return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        connected_ = true;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string received;
    char chunk[65536];
    while (readRequest_ && !whole(received) && std::chrono::steady_clock::now() < until &&
           wait(connection, 100))
    {
        const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        received.append(chunk, size_t(n));
    }
    {
        // Stored before the reply goes out, so a client that has its answer finds request()
        // filled.
        std::lock_guard<std::mutex> hold(mutex_);
        request_ = received;
    }
    if (!reply_.empty())
        send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    if (after_ == After::holdOpen)
        wait(connection, 3000); // the client's close ends the wait
    close(connection);
}

} // namespace zevo::test
