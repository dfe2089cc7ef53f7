#pragma once

#include "foundation/Radio.h"

namespace zevo
{

class Parameter;
class Plugin;

namespace platform
{
class CProcess;
}

// Keeps the host-side value of every host control with its parameter, whatever changed it (the host,
// the editor, a state set, a preset, a program change, a learned controller): it listens to every
// host-visible parameter and writes each new value into that parameter's control, without telling the
// host (the host hears of edits through the process). The host-side values are atomic words, so the
// offline thread's changes are safe too.
class HostControlFollower : public Radio
{
public:
    // Listens to the plug-in's host-visible parameters at once; each answers with its value.
    HostControlFollower(Plugin& plugin, platform::CProcess& process);
    ~HostControlFollower() override;

    bool receive(Message& message) override;

private:
    Plugin& plugin_;
    platform::CProcess& process_;
};

} // namespace zevo
