#pragma once

#include "foundation/Logger.h"
#include "foundation/Preferences.h"
#include "foundation/ResourceCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zevo
{

// A plug-in instance as the process controller knows it; zevo::Plugin implements it. A member that is
// also a bus node (a zevo::Radio) receives the controller's broadcast.
class MissionMember
{
public:
    virtual ~MissionMember() = default;
    // Makes the plug-in's first module the parent of the shared resource cache.
    virtual void attachResources() = 0;
    // Sets the resource cache's parent to null.
    virtual void detachResources() = 0;
};

// The process-wide controller: it starts the framework's services once, when the host first creates the
// plug-in's group, owns them until the library unloads, and keeps the signed-in plug-ins, the first of
// which holds the shared resource cache.
//
// Start, sign-in, sign-out and the end run on the host's main thread; the plug-in list is not locked.
// The services are reached through their process-wide accessors (getLogger, getSystemPreferences,
// getUserPreferences, getResources, getMiniDumper), which answer null outside the services' lives.
class Mission
{
public:
    constexpr Mission() = default;
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;
    // A started controller deletes its services and the product's description. In every state the crash
    // handler goes, so the process's own handling is back as it was.
    virtual ~Mission();

    // The one controller of the process, built when the library loads.
    static Mission& get();

    // Starts the framework: once per controller, whatever the outcome.
    void start();
    // True once start has completed.
    bool isStarted() const { return ready_; }

    void signIn(MissionMember* plugin);
    void signOut(MissionMember* plugin);
    // Sends the system notice to disconnect, without a source, to every signed-in plug-in in order.
    void broadcast();

    MissionMember* getCurrent() const { return current_; }
    const std::vector<MissionMember*>& getPlugins() const { return plugins_; }

private:
    // Ends the services in the reverse order of their start.
    void endServices();

    bool entered_ = false;
    bool ready_ = false;
    std::unique_ptr<Logger> logger_;
    std::unique_ptr<Preferences> machinePreferences_;
    std::unique_ptr<Preferences> userPreferences_;
    std::unique_ptr<ResourceCache> resources_;
    std::vector<MissionMember*> plugins_; // not owned
    MissionMember* current_ = nullptr;
};

} // namespace zevo
