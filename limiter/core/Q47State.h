#pragma once

#include "limiter/core/Q47Kernel.h"
#include "limiter/core/Q47ParameterInfo.h"
#include "limiter/core/Q47Program.h"
#include "realtime/RelaxedAtomic.h"

#include <cstdint>

namespace zevo
{

// The limiter core's processing state: the parameter records, the meters, the processing and link
// flags and the kernel, and the block loop that runs the kernel frame by frame.
class Q47State
{
public:
    static constexpr int32_t parameterCount = 7;
    static constexpr int32_t meterCount = 8;
    static constexpr int32_t indicatorCount = 1;

    Q47State() = default;
    Q47State(const Q47State&) = delete;
    Q47State& operator=(const Q47State&) = delete;

    // Builds the records, flags and meters and the kernel for the rate; 0, or −2200 when the
    // kernel cannot be built (its delay lines).
    int32_t init(float sampleRate);

    float getSampleRate() const { return sampleRate_; }
    Q47ParameterInfo& getParameter(int32_t index) { return parameters_[index]; }
    const Q47ParameterInfo& getParameter(int32_t index) const { return parameters_[index]; }
    const Q47Program& getTemplate() const { return template_; }
    Q47Kernel& getKernel() { return kernel_; }
    const Q47Kernel& getKernel() const { return kernel_; }

    // Any thread.
    void setProcessing(bool limiting) { processing_.store(limiting ? 1 : 0); }
    void setLinked(bool linked) { linked_.store(linked ? 1 : 0); }
    bool isLimiting() const { return processing_.load() != 0; }
    bool isLinked() const { return linked_.load() != 0; }
    bool isBusy() const { return busy_.load() != 0; }
    // Meters 0 and 2 left input peak, 1 and 3 right input peak, 4 and 5 the reduction values after
    // the last frame, 6 and 7 the output peaks; all linear.
    float getMeter(int32_t index) const { return meters_[index].load(); }
    bool getIndicator() const { return indicator_.load() != 0; }
    // −4 clears the meters and the indicator; −3, −2 and −1 do nothing; 0, or −1 for other codes.
    int32_t command(int32_t code);

    // Audio thread: one block; with replace the outputs are overwritten, else the results are added.
    // Inputs and outputs may be the same buffers; a block of no frames reads neither table.
    void run(const float* const* inputs, float* const* outputs, int32_t frames, bool replace);

private:
    void processBlock();

    Q47ParameterInfo parameters_[parameterCount];
    Q47Program template_ = {};
    float sampleRate_ = 0.0f;

    uint8_t replace_ = 1;
    const float* const* inputs_ = nullptr;
    float* const* outputs_ = nullptr;
    int32_t frames_ = 0;
    RelaxedAtomic<uint8_t> busy_{0};

    RelaxedAtomic<float> meters_[meterCount];
    RelaxedAtomic<uint8_t> indicator_{0};
    RelaxedAtomic<uint8_t> processing_{1};
    RelaxedAtomic<uint8_t> linked_{0};

    Q47Kernel kernel_;
};

} // namespace zevo
