#include "platform/ViewDisplay.h"

#include "platform/X11WindowSystem.h"

#include <memory>
#include <string>

namespace zevo::platform
{

namespace
{

struct Connection
{
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        if (system)
            setWindowSystem(nullptr);
    }

    std::string name;
    std::unique_ptr<X11WindowSystem> system;
};

Connection& connection()
{
    static Connection theConnection;
    return theConnection;
}

} // namespace

bool useViewDisplay(const char* name)
{
    Connection& current = connection();
    if (current.system)
        return name && current.name == name;
    if (!name)
        return false;
    auto system = std::make_unique<X11WindowSystem>(name);
    if (!system->isOpen())
        return false;
    current.name = name;
    current.system = std::move(system);
    setWindowSystem(current.system.get());
    return true;
}

} // namespace zevo::platform
