#pragma once

#include "host/AudioFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantrel::Host
{

// A parameter moved over the render, from one value to another, both in its display unit.
struct AutomationRequest
{
    std::string name;
    std::string from;
    std::string to;
};

// What the command line asks for.
struct HostOptions
{
    bool help = false;
    std::string plugin;      // empty: the plug-in file beside the program
    std::string machineHive; // the installation values the plug-in reads; empty: as the environment says
    std::string input;
    std::string output;
    bool listTypes = false;
    bool listParameters = false;
    bool listPresets = false;
    bool realTime = false;
    bool paced = false;
    int32_t blockSize = 512;
    bool monoToStereo = false;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string preset;
    std::vector<AutomationRequest> automation;
    std::string saveState;
    std::string loadState;
    std::optional<SampleFormat> bits;
    bool progress = true;
    std::string testSignal;
    double testSeconds = 8.0;
    int32_t testRate = 48000;
    // The plug-in's editor in a window on the display while the audio renders looped; or its picture,
    // without a display, after that many idle ticks.
    bool editor = false;
    std::string snapshot;
    int32_t idleTicks = 10;
};

// A command line that cannot be read: the program says so and exits with status 2.
class UsageError : public std::exception
{
public:
    explicit UsageError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// Options take their value as the next argument or after "=". Throws UsageError.
HostOptions parseOptions(int argc, const char* const* argv);
std::string helpText();

} // namespace Vantrel::Host
