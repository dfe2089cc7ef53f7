#pragma once

#include "plugin/Plugin.h"

#include <cstdint>

namespace Vantrel::Limiter
{

// The product's plug-in object of each effect instance: the framework's plug-in with the product's
// code, a meter section of each group per channel of the configuration in use, and the three preset
// commands of the editor's buttons ("Favorite", "SelectNextPreset", "SelectPreviousPreset"); a program
// change keeps the engines and "Favorite" in step.
//
// Threads: the main (editor) thread, as the base's; a program change resets and prepares the engines
// there while the audio thread may render.
class Plugin : public zevo::Plugin
{
public:
    // The number of favourite slots the engine makes and the presets fill.
    static constexpr int32_t favoriteCount = 8;

    Plugin(zevo::HostInterface* host, int32_t instanceTag);
    // Tunes out of the preset commands and signs out of the process controller.
    ~Plugin() override;

    // The base's init; every favourite slot that names no preset is emptied; signs in with the
    // process controller, tunes in to the preset commands and is ready.
    void init() override;
    // "RQ47".
    uint32_t getPluginCode() const override;
    // "Inputs" and "Metering" once more for every input channel after the first, "Outputs" for every
    // output channel after the first, by the host's channel configuration; nothing without one.
    void setupSpecification(zevo::Settings& specification) override;
    // The preset commands; everything else goes to the base.
    bool receive(zevo::Message& message) override;
    // The engines apply their core's program again and publish it, then the base selects the preset;
    // then "Favorite" names the new preset's slot + 1, or 0 when it is in none.
    void programChanged(int32_t position) override;

private:
    bool hasFavorites() const;
};

} // namespace Vantrel::Limiter
