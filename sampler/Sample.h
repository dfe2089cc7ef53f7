#pragma once

#include "documents/Dictionary.h"
#include "foundation/Error.h"
#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "plugin/audio/SampleRegion.h"
#include "plugin/audio/SampleSource.h"
#include "sampler/SampleDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zevo
{

class File;

namespace Exception
{

// Thrown by Sample::read when the document's "sampledata" cannot be decoded; the sample is then left
// without data. Code "EGEN".
class SampleDataCorrupt : public GeneralError
{
public:
    explicit SampleDataCorrupt(std::string location);
};

} // namespace Exception

// A sample's loop as one record.
struct SampleLoop
{
    int32_t mode = 0;
    int32_t start = 0;
    int32_t end = 0;
};

// The framework's in-memory audio sample: float values with their format, musical description (root
// key, detune), play range, loop, marked regions and a record of the edits applied to them (normalize,
// reverse, invert phase). Derived classes read and write files (SampleWav); the base loads none.
//
// Data: channels × frames values, nominally in −1 … +1, and one guard frame after the last, equal to
// the first frame, so that linear interpolation may read one frame past the end. Every operation that
// makes or changes the values keeps the guard.
//
// Sharing: samples live on the heap and are shared through addRef/release; the last release deletes
// the sample and its data. A copy (copy constructor, clone) is a new sample with its own count and its
// own data.
//
// Threads: a sample has no lock. Load, read and edit it on the main thread before any engine plays it,
// and never change the values of a sample an engine holds: edit a copy and attach that instead. The
// audio thread only reads the data of an attached sample.
class Sample : public Radio, public SharedObject, public SampleSource
{
public:
    static constexpr uint32_t flagExport = 1;
    // Kept by the resource cache for the process's whole life.
    static constexpr uint32_t flagResident = 2;

    static constexpr int32_t loopOff = 0;
    static constexpr int32_t loopUntilRelease = 1;
    static constexpr int32_t loopInRelease = 2;

    // getInterpolated: the frame at or below the position, the nearest frame, or linear.
    static constexpr int32_t interpolationFloor = 0;
    static constexpr int32_t interpolationNearest = 1;
    static constexpr int32_t interpolationLinear = 2;

    // The play range and the loop are never made shorter than this where the data allows it.
    static constexpr int32_t minimumLength = 512;

    // The dialog filter of the sample files the framework knows.
    static constexpr const char* fileFilter = "*.aif;*.aifc;*.aiff;*.au;*.snd;*.wav;";

    explicit Sample(Radio* owner = nullptr);
    // The descriptor's fields and a copy of its data; end = frames − 1.
    Sample(Radio* owner, const SampleDescriptor& descriptor);
    // Loads the file through load(); the base cannot, which is logged, and leaves an empty sample.
    Sample(Radio* owner, const File& file, bool withData);
    // Everything but the share count and the bus connections, with a copy of the data.
    Sample(const Sample& other);
    // The copy, its data then passed once through a linear resampler for the target rate (as one
    // channel of all its values): the effective rate drops to the target, the frames stay.
    Sample(const Sample& other, int32_t targetRate);
    Sample& operator=(const Sample& other);
    ~Sample() override;

    using Radio::getValue;
    using Radio::setValue;

    // --- Life -------------------------------------------------------------------------------------

    // A new sample that is a full copy; one reference for the caller.
    virtual Sample* clone() const;
    // The base reads nothing: ErrorImportFailed for the file.
    virtual Error load(const File& file, bool withData);
    // The base writes nothing: ErrorExportFailed.
    virtual Error save(const File& file);
    // applyEdits with the sample's own edits record.
    virtual void reapplyEdits();
    // Settings, and data when the entry holds "sampledata" (see the source for the order). Throws
    // Exception::SampleDataCorrupt, leaving no data, when that data cannot be decoded.
    virtual void read(const Dictionary& entry);
    // "SampleStart", "SampleEnd", "SampleLoopStart", "SampleLoopEnd", "SampleRootNote",
    // "SampleDetuneCoarse".
    virtual void writeSettings(Dictionary& entry) const;
    // writeFormat, then writeData when the sample has frames.
    virtual void write(Dictionary& entry) const;
    // Tells the sample the tempo it is played at; nothing uses it. True.
    virtual bool setTempo(double bpm);
    virtual bool hasEdits() const;
    // For "SampleNormalize", "SampleReverse", "SampleInvertPhase" in this order: when the wanted flag
    // differs from the record's, the edit (or its undoing) runs and the record takes the wanted flag.
    virtual void applyEdits(const Dictionary& wanted);
    // No data and no frames afterwards.
    virtual void freeData();

    // "channels", "samples", "samplerate", "bitdepth".
    void writeFormat(Dictionary& entry) const;
    // "sampledata": the channels × frames values in memory order, as 32-bit little-endian floats.
    void writeData(Dictionary& entry) const;

    // --- What an engine plays ---------------------------------------------------------------------

    int32_t addRef() override { return SharedObject::addRef(); }
    int32_t release() override { return SharedObject::release(); }
    float* getData() override { return descriptor_.data; }
    const float* getData() const { return descriptor_.data; }
    int32_t getFrameCount() const override { return descriptor_.data ? descriptor_.frames : 0; }
    int32_t getStart() const override { return start_; }
    int32_t getEnd() const override { return end_; }

    // --- Fields -----------------------------------------------------------------------------------

    int32_t getChannels() const { return descriptor_.channels; }
    int32_t getSampleRate() const { return descriptor_.sampleRate; }
    int32_t getBitDepth() const { return descriptor_.bitDepth; }
    int32_t getLayout() const { return descriptor_.layout; }
    int32_t getRootKey() const { return descriptor_.rootKey; }
    // A new root key or detune is asked of the tuning again.
    void setRootKey(int32_t key);
    int32_t getDetune() const { return descriptor_.detune; }
    void setDetune(int32_t cents);
    const std::string& getName() const { return descriptor_.name; }
    void setName(const std::string& name) { descriptor_.name = name; }
    const std::string& getFileName() const { return descriptor_.fileName; }
    void setFileName(const std::string& fileName) { descriptor_.fileName = fileName; }

    uint32_t testFlags(uint32_t mask) const { return flags_ & mask; }
    void setFlags(uint32_t mask) { flags_ |= mask; }
    void clearFlags(uint32_t mask) { flags_ &= ~mask; }

    int32_t getInterpolation() const { return interpolation_; }
    void setInterpolation(int32_t mode) { interpolation_ = mode; }
    float getGain() const { return gain_; }
    const Dictionary& getEdits() const { return edits_; }

    // The value at frame × channels + channel, whatever the layout; 0 outside the data.
    float getValue(int32_t channel, int32_t frame) const;
    // Nothing outside the data.
    void setValue(int32_t channel, int32_t frame, float value);

    // The fields with the sample's own data pointer.
    SampleDescriptor getDescriptor() const { return descriptor_; }
    // The descriptor's fields and a copy of its data (the old data is freed); the play range and loop
    // are left as they are.
    void setDescriptor(const SampleDescriptor& descriptor);
    void setInterleaved() { descriptor_.layout = SampleDescriptor::layoutInterleaved; }

    // --- Play range, loop and regions -------------------------------------------------------------

    // Takes 0 ≤ position ≤ end − 512 only; then setLoop again with the current loop.
    void setStart(int32_t position);
    // Takes position ≥ start + 512 only, limited to the last frame; then setLoop again.
    void setEnd(int32_t position);
    // Stores the loop, then stretches it to 512 frames where the data allows: a loop ending before the
    // last frame ends at least 512 frames after its start, but never past the last frame (then it starts
    // 512 frames before that, or at 0); a loop ending at or past the last frame starts 512 frames
    // before its end at the latest.
    void setLoop(int32_t mode, int32_t loopStart, int32_t loopEnd);
    int32_t getLoopMode() const { return loopMode_; }
    int32_t getLoopStart() const { return loopStart_; }
    int32_t getLoopEnd() const { return loopEnd_; }
    bool hasLoop() const { return loopStart_ != loopEnd_; }
    SampleLoop getLoop() const { return {loopMode_, loopStart_, loopEnd_}; }

    const std::vector<SampleRegion>& getRegions() const { return regions_; }
    void setRegions(std::vector<SampleRegion> regions) { regions_ = std::move(regions); }
    int32_t getRegionCount() const { return static_cast<int32_t>(regions_.size()); }
    // More than one region.
    bool hasRegions() const { return regions_.size() > 1; }
    // A copy; the empty nameless region (0, 0) past the list.
    SampleRegion getRegion(int32_t index) const;
    std::optional<SampleRegion> findRegion(const std::string& name) const;
    // Replaces the region at the index (nothing past the list); the previous region then ends where it
    // starts and the next starts where it ends.
    void setRegion(int32_t index, const SampleRegion& region);

    // The nearest frame, looking left first and then right, whose value (channel 0) has another sign
    // than the value at the position; the position itself when that value is 0; 0 when none is found
    // or there is no data.
    int32_t findZeroCrossing(int32_t position) const;

    // --- Edits ------------------------------------------------------------------------------------

    // Scales the values so that the largest magnitude becomes 1 and keeps the factor as the gain.
    // Silent (or not finite) data is left as it is, with gain 1.
    void normalize();
    // Undoes normalize: divides by the gain, which becomes 1.
    void denormalize();
    // Reverses the values as one run and mirrors start, end and loop.
    void reverse();
    void invertPhase();

    // --- Conversion and playback ------------------------------------------------------------------

    // One buffer per channel, written back channel after channel; layout planar. Nothing for mono.
    void deinterleave();
    // The mean of the channels (read by layout) as one channel.
    void mixToMono();
    // The value at a fractional frame of one channel, by the interpolation mode; positions are held to
    // the data (linear interpolation reaches the guard frame from the last frame).
    float getInterpolated(int32_t channel, float position) const;
    // The module's frequency (a FrequencySource) of the root key detuned by minus the detune,
    // computed once while the cache holds less than 1 Hz; 0 without such a module.
    float getRootFrequency(Radio* module);

    // --- Markers and files ------------------------------------------------------------------------

    // Regions from the marker file beside the sample's file (its extension replaced by "mrk"): words
    // "Pos=<frame>" make one region from each position to the frame before the next, the last one to
    // end − 1, and the loop spans them. Without a marker file the regions are the one region
    // (0, end − 1) and the loop is left.
    void loadMarkers(const File& file);
    virtual std::string getFileFilter() const { return fileFilter; }
    virtual bool isSupportedFile(const File& file) const;
    // "." + the file's lower-cased extension + ";" occurs in the filter.
    static bool filterAccepts(const std::string& filter, const File& file);

    // A sample loaded from the file by the WAV reader, or null; one reference for the caller. With the
    // data, the edits are applied again and the markers loaded. A file that is missing or does not
    // read gives null without a message.
    static SharedObjectPtr<Sample> import(Radio* owner, const File& file, bool withData);

protected:
    // Takes over a buffer of (frames + 1) × channels values, freeing the old one, and sets the guard.
    void adoptData(float* data, int32_t channels, int32_t frames);
    // The guard frame := the first frame.
    void setGuard();
    // (frames + 1) × channels zeroed values, or null when they cannot be had.
    static float* allocateValues(int32_t channels, int32_t frames);
    static size_t valueCount(int32_t channels, int32_t frames);
    void setPlayRange(int32_t start, int32_t end)
    {
        start_ = start;
        end_ = end;
    }
    void setLoopFields(int32_t mode, int32_t loopStart, int32_t loopEnd);
    SampleDescriptor& descriptor() { return descriptor_; }

private:
    void copyFrom(const Sample& other);
    void copyData(const float* data, int32_t channels, int32_t frames);
    void readData(const Dictionary& entry, int32_t channels, int32_t frames);
    void scramble();
    float firstValue(int32_t channel) const;

    SampleDescriptor descriptor_;
    uint32_t flags_ = flagExport;
    Dictionary edits_;
    float rootFrequency_ = 0.0f;
    int32_t interpolation_ = interpolationLinear;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t loopMode_ = loopOff;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
    std::vector<SampleRegion> regions_;
    float gain_ = 1.0f;
    // The data has been through the scrambler once; a buffer is never scrambled twice.
    bool scrambled_ = false;
};

} // namespace zevo
