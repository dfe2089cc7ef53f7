#pragma once

#include "limiter/core/Q47ParameterInfo.h"
#include "limiter/core/Q47Program.h"
#include "limiter/core/Q47State.h"

#include <cstdint>
#include <memory>

namespace zevo
{

// The fixed description of the core, copied out byte for byte by Q47Core::getDescriptor.
struct Q47Descriptor
{
    static constexpr int32_t textSize = 32;

    int32_t size;
    int32_t parameterCount;
    int32_t programCount;
    int32_t favoriteCount;
    int32_t inputCount;
    int32_t outputCount;
    int32_t meterCount;
    int32_t indicatorCount;
    char code[4];
    int32_t version;
    char name[textSize];
    char category[textSize];
    char vendor[textSize];
    int32_t currentProgram;
    uint8_t favoriteMarks;
    int32_t suspended;
};

static_assert(sizeof(Q47Descriptor) == 148);

// The stereo look-ahead limiter with its parameters, a bank of programs and favourite slots.
// Every operation gives a status of Q47Status (0 success, negative failure) and reports values
// through out-pointers; nothing throws.
//
// Threads: processing and the meter reads may run on the audio thread while parameters and
// programs change on another; the bank, the favourites and the texts belong to one thread.
class Q47Core
{
public:
    static constexpr int32_t parameterCount = Q47State::parameterCount;
    static constexpr int32_t programCount = 128;
    static constexpr int32_t favoriteCount = 8;
    static constexpr int32_t descriptorSize = static_cast<int32_t>(sizeof(Q47Descriptor));
    static constexpr int32_t version = 222;

    // status (may be null) receives 0, or −8 without a processing state, −2200 when its delay
    // lines cannot be built, −2 without a bank, −3 without a favourite table. A core that failed
    // stays suspended and answers every operation with a status.
    explicit Q47Core(float sampleRate, int32_t* status = nullptr);
    ~Q47Core();
    Q47Core(const Q47Core&) = delete;
    Q47Core& operator=(const Q47Core&) = delete;

    // Parameters.
    int32_t setParameter(int32_t index, float value);
    int32_t getParameter(int32_t index, float* value) const;
    int32_t getParameterDefault(int32_t index, float* value) const;
    int32_t getParameterInfo(int32_t index, Q47ParameterInfo* info) const;
    int32_t setParameterPlain(int32_t index, float plain);
    float toPlain(int32_t index, float value) const;
    float toNormalized(int32_t index, float plain) const;
    float parseParameter(int32_t index, const char* text) const;

    // Programs and bank.
    int32_t setProgram(int32_t program);
    int32_t getProgram() const;
    int32_t setProgramName(const char* name);
    int32_t getProgramName(int32_t program, char* text, int32_t size) const;
    int32_t getCurrentProgramName(char* text, int32_t size) const;
    int32_t setProgramRecord(int32_t program, const Q47Program* record);
    int32_t getProgramRecord(int32_t program, Q47Program* record) const;
    int32_t setBank(const Q47Program* programs);
    int32_t getBank(Q47Program* programs) const;
    int32_t copyProgramTo(int32_t program);

    // Favourites.
    int32_t setFavorite(int32_t slot, int32_t program);
    int32_t getFavorite(int32_t slot, int32_t* program) const;
    int32_t getFavoriteSlot(int32_t program) const;
    int32_t selectFavorite(int32_t slot);
    int32_t setFavoriteMarks(bool on);

    // The core.
    int32_t getDescriptor(Q47Descriptor* descriptor) const;
    int32_t suspend();
    int32_t resume();
    bool isProcessing() const;
    int32_t command(int32_t code);
    const char* getStatusText(int32_t code);
    // Writes the bank as source text to "Q47_presets.dat" in folder (the current folder when
    // null); −5 when it cannot be written. The file appears whole or not at all.
    int32_t exportBankSource(const char* folder = nullptr) const;

    // Signal path: inputs and outputs are tables of two buffers, which may be the same; a block of no
    // frames needs neither.
    int32_t processReplacing(const float* const* inputs, float* const* outputs, int32_t frames);
    int32_t process(const float* const* inputs, float* const* outputs, int32_t frames);
    int32_t getMeter(int32_t index, float* value) const;
    int32_t getIndicator(int32_t index, float* value) const;
    int32_t getLatency() const;

    // The processing state, or null when it could not be built.
    const Q47State* getState() const { return state_.get(); }

private:
    int32_t build(float sampleRate);
    bool isSuspended() const;
    void setSuspended(bool suspended);
    int32_t usable() const;
    // What an operation answers before it does anything, 0 when it may go on: the build status of a
    // core that could not be built, then −2 for a null out-pointer or text, then −1 for an index
    // outside [0, count).
    int32_t precheck(const void* out) const;
    int32_t precheck(int32_t index, int32_t count) const;
    int32_t precheck(const void* out, int32_t index, int32_t count) const;
    void apply(int32_t index, float value);
    int32_t runBlock(const float* const* inputs, float* const* outputs, int32_t frames, bool replace);
    int32_t markedName(int32_t program, char* text, int32_t size) const;

    Q47Descriptor descriptor_;
    std::unique_ptr<Q47State> state_;
    std::unique_ptr<Q47Program[]> bank_;
    std::unique_ptr<int32_t[]> favorites_;
    bool ready_ = false;
    int32_t buildStatus_ = 0;
    char statusText_[32] = {};
};

} // namespace zevo
