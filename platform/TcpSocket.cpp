/*
 * Runs a TCP connection on a non-blocking descriptor. Each operation tries the system call first
 * and goes to await, which polls, only when the call would block. descriptor_ is the whole state:
 * -1 means closed, and sending and receiving check it before use. connect must succeed before data
 * can flow, and it drops any earlier connection first.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zevo::platform
{

namespace
{

// Dotted addresses are parsed directly and skip the name lookup. For a name, the first IPv4 result
// is taken and later ones are not tried.
bool resolve(const std::string& host, in_addr& address)
{
    if (inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

TcpSocket::~TcpSocket()
{
    close();
}

// An error or hang-up on the descriptor also counts as ready, so true means only that the next
// call will not block; that call then reports the failure.
bool TcpSocket::await(short events, int timeoutMilliseconds) const
{
    pollfd entry{descriptor_, events, 0};
    for (;;)
    {
        const int ready = poll(&entry, 1, timeoutMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

int TcpSocket::connect(const std::string& host, uint16_t port, int timeoutMilliseconds)
{
    close();
    in_addr address{};
    if (!resolve(host, address))
        return EHOSTUNREACH;
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return errno;
    // Stored before connecting because await polls descriptor_, and close below releases it on
    // failure.
    descriptor_ = descriptor;

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr = address;
    int result = 0;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
    {
        result = errno;
        if (result == EINPROGRESS)
        {
            // Stands if the wait fails; otherwise getsockopt overwrites it with the outcome of the
            // connection, 0 for success. Becoming writable alone does not prove that the peer
            // accepted.
            result = ETIMEDOUT;
            if (await(POLLOUT, timeoutMilliseconds))
            {
                socklen_t length = sizeof result;
                if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
                    result = errno;
            }
        }
    }
    if (result != 0)
        close();
    return result;
}

bool TcpSocket::sendAll(const char* data, size_t size, int timeoutMilliseconds)
{
    // A partial send moves data forward and goes round again: of 10 bytes with 4 taken, 6 remain.
    // The time-out applies to each wait, not to the whole transfer. Sending 0 bytes succeeds even
    // when closed.
    while (size > 0 && descriptor_ >= 0)
    {
        const ssize_t sent = ::send(descriptor_, data, size, MSG_NOSIGNAL);
        if (sent > 0)
        {
            data += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && await(POLLOUT, timeoutMilliseconds))
            continue;
        return false;
    }
    return size == 0;
}

ssize_t TcpSocket::receive(char* data, size_t size, int timeoutMilliseconds)
{
    while (descriptor_ >= 0)
    {
        const ssize_t received = ::recv(descriptor_, data, size, 0);
        if (received >= 0)
            return received;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        if (timeoutMilliseconds == 0)
            return -2;
        // Readiness leads back to recv, which fetches the bytes or sees the end of the stream.
        if (!await(POLLIN, timeoutMilliseconds))
            return -1;
    }
    return -1;
}

bool TcpSocket::shutdownSending()
{
    return descriptor_ >= 0 && shutdown(descriptor_, SHUT_WR) == 0;
}

bool TcpSocket::close()
{
    if (descriptor_ < 0)
        return true;
    // The member is reset before the system call, so a second close, such as the destructor's,
    // returns true and cannot hit a number that has been reused.
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return ::close(descriptor) == 0;
}

} // namespace zevo::platform
