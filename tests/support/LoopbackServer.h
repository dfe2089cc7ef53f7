#pragma once

// A server on 127.0.0.1 at a port the system picks, for the tests of what the product sends over the
// network. It takes one connection (waiting at most acceptWithin milliseconds for it, two seconds unless
// told), reads the request (up to its Content-Length, at most two seconds), answers as told and then
// closes, or holds the connection open (at most three seconds) for clients that must not wait for it.

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zevo::test
{

class LoopbackServer
{
public:
    enum class After
    {
        close,
        holdOpen,
    };

    // An empty reply answers nothing.
    explicit LoopbackServer(std::string reply, After after = After::close, bool readRequest = true,
                            int acceptWithin = 2000);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t port() const { return port_; }
    // What the client sent, once the server has read it (empty until then).
    std::string request();
    bool connected();

private:
    void serve();

    std::string reply_;
    After after_;
    bool readRequest_;
    int acceptWithin_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string request_;
    bool connected_ = false;
};

} // namespace zevo::test
