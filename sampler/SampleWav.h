#pragma once

#include "sampler/Sample.h"
#include "sampler/WavChunks.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zevo
{

// A sample read from and written to RIFF/WAVE. It keeps the chunk records of the file it read, so a
// sample read and written again keeps its instrument, loop and cue information.
//
// Reading (the chunk walk, explicit little-endian): "fmt " must say integer PCM of 1 to 32 bits or
// 32- or 64-bit float (plainly or in the extensible form) with a consistent block alignment; every file
// becomes one channel, the mean of its channels, with start 0, end frames − 1, root key and detune from
// "smpl" (else the "acid" root note), the first "smpl" loop (else the second half, loop off) and one
// region per cue point (without cue points the regions stay, held to the data). A data size beyond the stream is cut to what the stream holds. Anything else is
// refused with ErrorImportFailed ("EIFL"), and a refused read changes nothing: neither the sample nor
// the records. Records are cleared at the start of every read, so nothing of an earlier file stays.
//
// Writing: integer PCM of the sample's bit depth (8, 16, 24; full scale saturates), or 32-bit float for
// 32 bits and for a depth the sample does not know; then "smpl", "cue " and "inst". The file appears
// whole or not at all.
//
// Main thread; the reader calls nothing outside the sample, so callers may hold their own locks.
class SampleWav : public Sample
{
public:
    static constexpr const char* wavFileFilter = "*.aif;*.aifc;*.aiff;*.au;*.snd;*.wav;*.wav;";
    // The most float data (in the file's channels, before the mix) a read may make.
    static constexpr uint64_t maxDataBytes = uint64_t{1} << 30;
    static constexpr uint32_t maxSampleRate = 4000000;

    explicit SampleWav(Radio* owner = nullptr);
    // The sample's copy, the records at their defaults.
    explicit SampleWav(const Sample& sample);
    SampleWav(const SampleWav& other);
    SampleWav& operator=(const SampleWav& other);
    ~SampleWav() override;

    Sample* clone() const override;
    // Regular files only; ErrorImportFailed for the file when it does not open.
    Error load(const File& file, bool withData) override;
    // From the stream's position on; the data is read only withData (frames stay 0 otherwise).
    virtual Error load(std::istream& in, bool withData);
    // ErrorExportFailed when the sample has no channels or the file cannot be written.
    Error save(const File& file) override;
    bool setTempo(double bpm) override;
    std::string getFileFilter() const override { return wavFileFilter; }

    // The whole file save() writes.
    std::vector<uint8_t> toBytes();

    // Why the last read was refused; empty after a read that succeeded.
    const std::string& getRefusal() const { return refusal_; }

    const WavRecords& getRecords() const { return records_; }
    // The instrument record the next save() writes.
    void setInstrument(const WavInstrument& instrument) { records_.instrument = instrument; }

private:
    struct Reading;

    // Keeps the reason, logs it and answers false.
    bool refuse(const std::string& why);
    bool readChunks(std::istream& in, bool withData, Reading& reading);
    void commit(Reading& reading, bool withData);

    WavRecords records_;
    std::string refusal_;
};

} // namespace zevo
