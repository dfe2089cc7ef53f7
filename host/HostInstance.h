#pragma once

#include "platform/PlugInHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::Host
{

// One parameter as the host shows it.
struct ParameterInfo
{
    int32_t id = 0;
    std::string name;
    std::string text;
    bool automatable = false;
    int32_t value = 0;
};

// An instance of an effect type, created at a sample rate, and what the host does with it by name: its
// parameters, its programs and its state. Runs on the host's main thread; the renderer reaches the
// process on its own thread.
class HostInstance
{
public:
    // Throws HostError when the plug-in cannot make or connect the instance.
    HostInstance(zevo::platform::HostedEffectType& type, int32_t sampleRate);
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;
    ~HostInstance();

    zevo::platform::HostedProcess& getProcess() const { return *process_; }
    zevo::platform::HostedEffectType& getType() const { return type_; }
    int32_t getInputChannels() const;
    int32_t getOutputChannels() const;
    int32_t getSampleRate() const { return sampleRate_; }
    // Samples; 0 when the plug-in does not say.
    int32_t getLatency() const;

    std::vector<ParameterInfo> getParameters() const;
    // The control of the name (any case); HostError naming the parameters there are.
    int32_t findParameter(const std::string& name) const;
    // The control value a text in the parameter's display unit stands for, and the text it shows;
    // HostError for a text that names no value or a number outside the range.
    int32_t getValueFor(int32_t controlId, const std::string& text, std::string& shown) const;
    // As the host changes a control; answers the text the parameter shows now.
    std::string setParameter(const std::string& name, const std::string& text);

    std::vector<std::string> getPrograms() const;
    // The program whose name (or the part after its last "/") matches, in any case; HostError naming the
    // programs there are.
    std::string selectProgram(const std::string& name);

    // The state chunk as the plug-in writes it.
    std::vector<uint8_t> saveState() const;
    // HostError when the plug-in does not take the chunk (it then keeps its state).
    void loadState(const std::vector<uint8_t>& chunk, const std::string& source);

private:
    zevo::platform::HostedEffectType& type_;
    int32_t sampleRate_;
    std::unique_ptr<zevo::platform::HostedProcess> process_;
};

} // namespace Vantrel::Host
