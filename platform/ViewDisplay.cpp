/*
 * Opens one X display on first success and installs the window system, menus and text entry built
 * on it. A static object owns all three until the process or plug-in ends.
 */
#include "platform/ViewDisplay.h"

#include "platform/X11Menus.h"
#include "platform/X11TextEntry.h"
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
        if (!system)
            return;
        // Uninstalled before the members are destroyed, so the global pointers do not dangle.
        // Members go in reverse order, the window system after the menus and text entry built on
        // it.
        setTextEntries(nullptr);
        setPopupMenus(nullptr);
        setWindowSystem(nullptr);
    }

    std::string name;
    std::unique_ptr<X11WindowSystem> system;
    std::unique_ptr<X11Menus> menus;
    std::unique_ptr<X11TextEntry> entries;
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
    // Nothing is stored on failure, so a later call can try again.
    if (!system->isOpen())
        return false;
    current.name = name;
    current.system = std::move(system);
    setWindowSystem(current.system.get());
    // The editor's menus and text entry on the same display.
    current.menus = std::make_unique<X11Menus>(*current.system);
    current.entries = std::make_unique<X11TextEntry>(*current.system);
    setPopupMenus(current.menus.get());
    setTextEntries(current.entries.get());
    return true;
}

} // namespace zevo::platform
