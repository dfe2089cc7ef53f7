#pragma once

#include "editor/Editor.h"

#include <cstdint>

namespace zevo
{
class Message;
class Module;
class Plugin;
} // namespace zevo

namespace Vantrel::Limiter
{

// The product's editor. Once the skin's controls exist it doubles the input, attenuation and output
// meters so that each channel has its own, bound to that channel's section ("Inputs", "Metering",
// "Outputs"); and while the plug-in is bypassed it dims the meter groups ("InputMeters",
// "OutputMeters") of every output channel.
class Editor : public zevo::Editor
{
public:
    // The meters of the skin, one of each, and the groups dimmed while bypassed.
    static constexpr const char* inputMeter = "InputMeter";
    static constexpr const char* attenuationMeter = "AttenuationMeter";
    static constexpr const char* outputMeter = "OutputMeter";
    static constexpr const char* inputGroup = "InputMeters";
    static constexpr const char* outputGroup = "OutputMeters";
    static constexpr float dimmedOpacity = 0.4f;

    // The flag says whether this is the most derived class; nothing here depends on it.
    Editor(zevo::Plugin* plugin, zevo::Module* module, bool mostDerived = true);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor() override;

    // Doubles the meters, listens to "Bypass" (whose answer dims the groups of a plug-in already
    // bypassed), then the editor's own start-up.
    void init() override;
    // "Bypass": the groups dimmed to 0.4 while on, at 1 while off; the rest is the editor's.
    bool receive(zevo::Message& message) override;

private:
    void doubleMeter(const char* name, const char* section, bool downwards);
    int32_t outputChannelCount() const;
};

} // namespace Vantrel::Limiter
