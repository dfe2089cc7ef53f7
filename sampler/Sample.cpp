/*
 * Keeps a sample's values with their play range, loop, regions and tuning, and edits, converts and
 * interpolates them. The object owns its float buffer: allocateValues makes it one guard frame
 * longer than the sample, adoptData swaps it in, and setGuard copies the first frame into the
 * extra one so that linear interpolation can run past the last frame. Code that changes values
 * must therefore refresh the guard afterwards. Edits alter the values in place, with applyEdits
 * recording which are in force, and moving either end of the play range fits the loop again.
 */
#include "sampler/Sample.h"

#include "foundation/File.h"
#include "foundation/Logger.h"
#include "foundation/StringUtilities.h"
#include "plugin/audio/FrequencySource.h"
#include "plugin/audio/IOChannel.h"
#include "plugin/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace zevo
{

namespace
{

// The order counts: applyEdits picks the operation by index, 0 for normalising, 1 for reversing
// and 2 for inverting.
constexpr const char* editKeys[] = {"SampleNormalize", "SampleReverse", "SampleInvertPhase"};

int sign(float value)
{
    // Gives 1, 0 or -1; a NaN compares false both ways and counts as 0.
    return (value > 0.0f) - (value < 0.0f);
}

bool flagOf(const Dictionary& record, const char* key)
{
    bool value = false;
    record.get(key, value);
    return value;
}

void logText(int32_t level, const std::string& text)
{
    if (Logger* logger = getLogger())
        logger->logText(level, text);
}

} // namespace

namespace Exception
{

SampleDataCorrupt::SampleDataCorrupt(std::string location)
    : GeneralError(std::move(location), "the sample data cannot be decoded")
{
}

} // namespace Exception

Sample::Sample(Radio* owner) : Radio(owner) {}

Sample::Sample(Radio* owner, const SampleDescriptor& descriptor) : Radio(owner), descriptor_(descriptor)
{
    // The caller's pointer must go before copyData runs, which would otherwise free it as this
    // sample's old buffer.
    descriptor_.data = nullptr;
    copyData(descriptor.data, descriptor.channels, descriptor.frames);
    // The end is the last frame played, not one past it, so a sample without data gets -1.
    end_ = descriptor_.frames - 1;
}

Sample::Sample(Radio* owner, const File& file, bool withData) : Radio(owner)
{
    if (!Sample::load(file, withData).isSuccess())
        logText(3, " Sample::load");
}

// A copy has a count of its own: sharing the original's would tie the two objects' lives together.
Sample::Sample(const Sample& other) : Radio(other), SharedObject(), SampleSource()
{
    copyFrom(other);
}

Sample::Sample(const Sample& other, int32_t targetRate) : Sample(other)
{
    const size_t count = valueCount(descriptor_.channels, descriptor_.frames);
    // The channel below takes its length as a 32-bit number. Returning here leaves a plain copy of
    // the other sample.
    if (descriptor_.data == nullptr || count == 0 || count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return;
    try
    {
        IOChannel<float> values(static_cast<int32_t>(count), descriptor_.data);
        values.setLength(static_cast<int32_t>(count));
        Resampler resampler(getParent(), Resampler::modeLinear, targetRate);
        resampler.processInPlace(values);
        setGuard();
    }
    catch (const std::exception& exception)
    {
        logText(3, std::string("caught exception: ") + exception.what());
    }
}

Sample& Sample::operator=(const Sample& other)
{
    // Assigning a sample to itself must stop here, because copyData would free the values it is
    // about to read.
    if (this != &other)
    {
        Radio::operator=(other);
        copyFrom(other);
    }
    return *this;
}

Sample::~Sample()
{
    delete[] descriptor_.data;
}

void Sample::copyFrom(const Sample& other)
{
    edits_.assign(other.edits_);
    end_ = other.end_;
    flags_ = other.flags_;
    // The descriptor's assignment would overwrite this sample's pointer, leaking its buffer and
    // leaving copyData to free the other's. It is set aside and put back.
    float* const own = descriptor_.data;
    descriptor_ = other.descriptor_;
    descriptor_.data = own;
    copyData(other.descriptor_.data, other.descriptor_.channels, other.descriptor_.frames);
    interpolation_ = other.interpolation_;
    loopMode_ = other.loopMode_;
    loopStart_ = other.loopStart_;
    loopEnd_ = other.loopEnd_;
    gain_ = other.gain_;
    rootFrequency_ = other.rootFrequency_;
    regions_ = other.regions_;
    start_ = other.start_;
    // This has to follow copyData, since adoptData clears the flag.
    scrambled_ = other.scrambled_;
}

// The old data goes; without source values (or memory) the sample is left without data.
void Sample::copyData(const float* data, int32_t channels, int32_t frames)
{
    // The source must not be this sample's own buffer, which is gone before the copy starts.
    delete[] descriptor_.data;
    descriptor_.data = nullptr;
    descriptor_.frames = 0;
    descriptor_.channels = channels;
    if (data == nullptr || channels < 1 || frames < 0)
        return;
    float* copy = allocateValues(channels, frames);
    if (copy == nullptr)
    {
        logText(3, "caught exception: no memory for a copy of the sample data");
        return;
    }
    std::memcpy(copy, data, sizeof(float) * valueCount(channels, frames));
    adoptData(copy, channels, frames);
}

size_t Sample::valueCount(int32_t channels, int32_t frames)
{
    // Negative counts become 0, and both factors are widened before the product: 2 channels of
    // 1,500,000,000 frames make 3,000,000,000 values, too many for a signed 32-bit number.
    return static_cast<size_t>(std::max(channels, 0)) * static_cast<size_t>(std::max(frames, 0));
}

float* Sample::allocateValues(int32_t channels, int32_t frames)
{
    if (channels < 1 || frames < 0)
        return nullptr;
    // The extra frame is the guard, so even 0 frames give a buffer. The values start at zero,
    // which mixToMono needs for its sums, and lack of memory gives null instead of an exception.
    // The caller owns the result until adoptData takes it.
    return new (std::nothrow) float[valueCount(channels, frames + 1)]();
}

// Takes ownership of a buffer that must have room for the guard frame, as those from
// allocateValues do. The layout has to be right before the call, because setGuard uses it to find
// each channel's first value. Passing the present buffer again is allowed and frees nothing.
void Sample::adoptData(float* data, int32_t channels, int32_t frames)
{
    if (data != descriptor_.data)
        delete[] descriptor_.data;
    descriptor_.data = data;
    descriptor_.channels = channels;
    descriptor_.frames = data ? frames : 0;
    scrambled_ = false;
    setGuard();
}

float Sample::firstValue(int32_t channel) const
{
    // With 2 channels of 100 frames, channel 1 begins at value 100 when planar and at value 1 when
    // interleaved.
    if (descriptor_.layout == SampleDescriptor::layoutPlanar)
        return descriptor_.data[static_cast<size_t>(channel) * static_cast<size_t>(descriptor_.frames)];
    return descriptor_.data[channel];
}

void Sample::setGuard()
{
    if (descriptor_.data == nullptr)
        return;
    // The guard lies behind all the values in either layout: for 2 channels of 100 frames it is
    // values 200 and 201.
    const size_t guard = valueCount(descriptor_.channels, descriptor_.frames);
    for (int32_t c = 0; c < descriptor_.channels; ++c)
        descriptor_.data[guard + static_cast<size_t>(c)] = descriptor_.frames > 0 ? firstValue(c) : 0.0f;
}

Sample* Sample::clone() const
{
    return new Sample(*this);
}

Error Sample::load(const File& file, bool)
{
    return ErrorImportFailed(__PRETTY_FUNCTION__, file);
}

// Writing nothing is not a success: the base knows no file format.
Error Sample::save(const File&)
{
    return ErrorExportFailed(__PRETTY_FUNCTION__);
}

void Sample::reapplyEdits()
{
    const Dictionary wanted(edits_);
    applyEdits(wanted);
}

bool Sample::setTempo(double)
{
    return true;
}

bool Sample::hasEdits() const
{
    for (const char* key : editKeys)
        if (flagOf(edits_, key))
            return true;
    return false;
}

void Sample::applyEdits(const Dictionary& wanted)
{
    for (size_t edit = 0; edit < std::size(editKeys); ++edit)
    {
        const char* key = editKeys[edit];
        const bool want = flagOf(wanted, key);
        // An edit already in the wanted state must be skipped: running the reversal or the
        // inversion again would undo it.
        if (want == flagOf(edits_, key))
            continue;
        // Reversing and inverting are their own opposites, so one call serves for switching on and
        // off. Normalising needs the stored gain to be taken back.
        if (edit == 0)
            want ? normalize() : denormalize();
        else if (edit == 1)
            reverse();
        else
            invertPhase();
        edits_.set(key, want, 0, true);
    }
}

void Sample::freeData()
{
    delete[] descriptor_.data;
    descriptor_.data = nullptr;
    descriptor_.frames = 0;
}

// --- Values -------------------------------------------------------------------------------------

float Sample::getValue(int32_t channel, int32_t frame) const
{
    // A frame equal to the frame count is let through, because it is the guard that interpolation
    // reads.
    if (descriptor_.data == nullptr || channel < 0 || channel >= descriptor_.channels || frame < 0 ||
        frame > descriptor_.frames)
        return 0.0f;
    return descriptor_.data[static_cast<size_t>(frame) * static_cast<size_t>(descriptor_.channels) +
                            static_cast<size_t>(channel)];
}

void Sample::setValue(int32_t channel, int32_t frame, float value)
{
    if (descriptor_.data == nullptr || channel < 0 || channel >= descriptor_.channels || frame < 0 ||
        frame >= descriptor_.frames)
        return;
    descriptor_.data[static_cast<size_t>(frame) * static_cast<size_t>(descriptor_.channels) +
                     static_cast<size_t>(channel)] = value;
    // The value written may belong to the first frame, which the guard repeats.
    setGuard();
}

void Sample::setRootKey(int32_t key)
{
    // Zero marks the cached frequency as unknown, so the next getRootFrequency asks the tuning
    // again.
    if (key != descriptor_.rootKey)
        rootFrequency_ = 0.0f;
    descriptor_.rootKey = key;
}

void Sample::setDetune(int32_t cents)
{
    if (cents != descriptor_.detune)
        rootFrequency_ = 0.0f;
    descriptor_.detune = cents;
}

void Sample::setDescriptor(const SampleDescriptor& descriptor)
{
    float* const own = descriptor_.data;
    descriptor_ = descriptor;
    descriptor_.data = own;
    copyData(descriptor.data, descriptor.channels, descriptor.frames);
    rootFrequency_ = 0.0f;
}

// --- Play range, loop and regions ---------------------------------------------------------------

void Sample::setStart(int32_t position)
{
    // A start that leaves less than the minimum length before the end is ignored. The 64-bit
    // arithmetic keeps the subtraction from wrapping.
    if (position >= 0 && int64_t{position} <= int64_t{end_} - minimumLength)
        start_ = position;
    setLoop(loopMode_, loopStart_, loopEnd_);
}

void Sample::setEnd(int32_t position)
{
    // An end too close to the start is ignored; one beyond the data is pulled back to the last
    // frame.
    if (int64_t{position} >= int64_t{start_} + minimumLength)
        end_ = std::min(position, descriptor_.frames - 1);
    setLoop(loopMode_, loopStart_, loopEnd_);
}

// Stores the loop as given, then makes it fit. A loop end inside the data is pushed out to the
// minimum length where needed: of 1000 frames, a loop from 999 to 999 ends at 999 and starts
// minimumLength earlier, or at 0. A loop end at or beyond the frame count is kept, and only a
// start above 0 is lowered to leave the minimum length.
void Sample::setLoop(int32_t mode, int32_t loopStart, int32_t loopEnd)
{
    setLoopFields(mode, loopStart, loopEnd);
    const int32_t frames = descriptor_.frames;
    if (loopEnd_ < frames)
    {
        const int64_t stretched = std::max<int64_t>(loopEnd_, int64_t{loopStart_} + minimumLength);
        // Stretching stops at the last frame; the loop then starts as far before it as it may.
        if (stretched > frames - 1)
        {
            loopEnd_ = frames - 1;
            loopStart_ = std::max(0, loopEnd_ - minimumLength);
        }
        else
        {
            loopEnd_ = static_cast<int32_t>(stretched);
        }
    }
    else if (loopStart_ > 0)
    {
        loopStart_ = static_cast<int32_t>(std::min<int64_t>(loopStart_, int64_t{loopEnd_} - minimumLength));
    }
}

void Sample::setLoopFields(int32_t mode, int32_t loopStart, int32_t loopEnd)
{
    loopMode_ = mode;
    loopStart_ = loopStart;
    loopEnd_ = loopEnd;
}

SampleRegion Sample::getRegion(int32_t index) const
{
    // An index out of range gets an empty region instead of an error.
    if (index < 0 || index >= getRegionCount())
        return SampleRegion(0, 0);
    return regions_[static_cast<size_t>(index)];
}

std::optional<SampleRegion> Sample::findRegion(const std::string& name) const
{
    // Among regions of the same name the first one wins, and the caller gets a copy.
    for (const SampleRegion& region : regions_)
        if (region.name == name)
            return region;
    return std::nullopt;
}

void Sample::setRegion(int32_t index, const SampleRegion& region)
{
    replaceRegion(regions_, index, region);
}

// Looks at channel 0 only, from the position held to the data. A change of sign on the left wins
// even where one on the right is nearer. For 0.5, -0.2, -0.3, 0.4, 0.6 and position 4 the answer
// is 2, the first frame leftwards whose sign differs. Without any find it is 0.
int32_t Sample::findZeroCrossing(int32_t position) const
{
    const int32_t frames = getFrameCount();
    if (frames == 0)
        return 0;
    const int32_t i = std::max(std::min(position, frames - 1), 0);
    const float here = getValue(0, i);
    if (here == 0.0f)
        return i;
    const int s = sign(here);
    for (int32_t l = i - 1; l >= 0; --l)
        if (sign(getValue(0, l)) != s)
            return l;
    for (int32_t r = i + 1; r < frames - 1; ++r)
        if (sign(getValue(0, r)) != s)
            return r;
    return 0;
}

// --- Edits --------------------------------------------------------------------------------------

void Sample::normalize()
{
    if (descriptor_.data == nullptr)
        return;
    const size_t count = valueCount(descriptor_.channels, descriptor_.frames);
    // One peak over all channels keeps their balance: a peak of 0.25 scales everything by 4. A NaN
    // value never becomes the peak, as its comparison is false.
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(descriptor_.data[i]));
    const float gain = 1.0f / peak;
    // Silence has no peak to scale to, and a peak that overflows the factor would wipe the data.
    if (peak == 0.0f || !std::isfinite(peak) || !std::isfinite(gain))
    {
        // A gain of 1 makes a later denormalize leave the values as they are.
        gain_ = 1.0f;
        return;
    }
    gain_ = gain;
    for (size_t i = 0; i < count; ++i)
        descriptor_.data[i] *= gain_;
    setGuard();
}

void Sample::denormalize()
{
    if (descriptor_.data == nullptr)
        return;
    const size_t count = valueCount(descriptor_.channels, descriptor_.frames);
    // Dividing by the remembered gain brings the former values back, apart from rounding.
    // Resetting it to 1 afterwards makes a second call harmless.
    for (size_t i = 0; i < count; ++i)
        descriptor_.data[i] /= gain_;
    gain_ = 1.0f;
    setGuard();
}

void Sample::reverse()
{
    if (descriptor_.data == nullptr)
        return;
    std::reverse(descriptor_.data, descriptor_.data + valueCount(descriptor_.channels, descriptor_.frames));
    setGuard();
    // Frame p is now at f - p - 1, so each old end becomes a new start. Of 100 frames, a range of
    // 10 to 79 becomes 20 to 89, and reversing again restores it.
    const int32_t f = descriptor_.frames;
    const int32_t oldStart = start_, oldEnd = end_, oldLoopStart = loopStart_, oldLoopEnd = loopEnd_;
    start_ = f - oldEnd - 1;
    end_ = f - oldStart - 1;
    loopStart_ = f - oldLoopEnd - 1;
    loopEnd_ = f - oldLoopStart - 1;
}

void Sample::invertPhase()
{
    if (descriptor_.data == nullptr)
        return;
    const size_t count = valueCount(descriptor_.channels, descriptor_.frames);
    for (size_t i = 0; i < count; ++i)
        descriptor_.data[i] = -descriptor_.data[i];
    setGuard();
}

// --- Conversion and playback --------------------------------------------------------------------

void Sample::deinterleave()
{
    // Planar data is what this makes; taking it apart again would mix its channels up.
    const int32_t channels = descriptor_.channels;
    const int32_t frames = descriptor_.frames;
    if (channels <= 1 || descriptor_.data == nullptr || descriptor_.layout == SampleDescriptor::layoutPlanar)
        return;
    float* planar = allocateValues(channels, frames);
    if (planar == nullptr)
    {
        logText(3, "caught exception: no memory to deinterleave the sample data");
        return;
    }
    // Channel c's frame k moves from k * channels + c to c * frames + k. With 2 channels of 100
    // frames, frame 3 of channel 1 goes from 7 to 103.
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < frames; ++k)
            planar[static_cast<size_t>(c) * static_cast<size_t>(frames) + static_cast<size_t>(k)] =
                descriptor_.data[static_cast<size_t>(k) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    // The layout changes before adoptData, whose guard would otherwise be taken from the wrong
    // values.
    descriptor_.layout = SampleDescriptor::layoutPlanar;
    // Rearranging the values does not alter this state, but adoptData clears it, so it is carried
    // across.
    const bool scrambled = scrambled_;
    adoptData(planar, channels, frames);
    scrambled_ = scrambled;
}

void Sample::mixToMono()
{
    const int32_t channels = descriptor_.channels;
    const int32_t frames = descriptor_.frames;
    if (channels == 1 || frames == 0 || descriptor_.data == nullptr)
        return;
    float* mono = allocateValues(1, frames);
    if (mono == nullptr)
    {
        logText(3, "caught exception: no memory to mix the sample data down");
        return;
    }
    const bool planar = descriptor_.layout == SampleDescriptor::layoutPlanar;
    const float* data = descriptor_.data;
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < frames; ++k)
        {
            const size_t at = planar ? static_cast<size_t>(c) * static_cast<size_t>(frames) + static_cast<size_t>(k)
                                     : static_cast<size_t>(k) * static_cast<size_t>(channels) + static_cast<size_t>(c);
            // Each channel adds its share to the zeroed buffer, giving the mean: 0.5 and 0.1
            // become 0.25 + 0.05 = 0.3. The layout field may stay as it is, since one channel
            // looks the same in both layouts.
            mono[k] += data[at] / static_cast<float>(channels);
        }
    const bool scrambled = scrambled_;
    adoptData(mono, 1, frames);
    scrambled_ = scrambled;
}

float Sample::getInterpolated(int32_t channel, float position) const
{
    const int32_t frames = getFrameCount();
    // A NaN would pass through the clamping below and has no valid conversion to an integer.
    if (frames == 0 || channel < 0 || channel >= descriptor_.channels || std::isnan(position))
        return 0.0f;
    // Clamping happens in double before the conversion, so huge or infinite positions end at the
    // first or last frame instead of overflowing.
    const auto frameAt = [frames](double value)
    { return static_cast<int32_t>(std::clamp(std::floor(value), 0.0, static_cast<double>(frames - 1))); };
    switch (interpolation_)
    {
    case interpolationFloor:
        return getValue(channel, frameAt(position));
    case interpolationNearest:
        // Halves go up: 2.4 reads frame 2 and 2.5 reads frame 3. Past the end this stays on the
        // last frame and does not use the guard.
        return getValue(channel, frameAt(double{position} + 0.5));
    default:
    {
        // Up to the guard frame, which a position past the last frame reaches whole.
        const double held = std::clamp(double{position}, 0.0, static_cast<double>(frames));
        // Of 100 frames, position 99.25 blends a quarter of the guard into frame 99. Position 100
        // also takes frame 99, with a fraction of 1, so the guard comes out alone and no read goes
        // beyond it.
        const int32_t i = std::min(static_cast<int32_t>(held), frames - 1);
        const float f = static_cast<float>(held - i);
        const float a = getValue(channel, i);
        return a + (getValue(channel, i + 1) - a) * f;
    }
    }
}

float Sample::getRootFrequency(Radio* module)
{
    // Once: a tuning that answers less than 1 Hz would otherwise be asked for ever.
    if (rootFrequency_ < 1.0f)
    {
        // A null module, or one that is no frequency source, gives 0, which counts as unknown and
        // is asked again on the next call. An answer of 1 Hz or more is kept, whichever module is
        // passed later, until the key, detune or descriptor changes.
        const auto* source = dynamic_cast<const FrequencySource*>(module);
        rootFrequency_ = source ? static_cast<float>(source->getFrequency(descriptor_.rootKey, -descriptor_.detune))
                                : 0.0f;
    }
    return rootFrequency_;
}

// --- Files --------------------------------------------------------------------------------------

bool Sample::filterAccepts(const std::string& filter, const File& file)
{
    // The closing semicolon makes the whole extension match: "WAV" becomes ".wav;", while "wa"
    // gives ".wa;" and does not match a filter of ".wav;". The filter must therefore be in lower
    // case with a semicolon after each entry, the last one included.
    std::string pattern = ".";
    pattern += toLower(file.extension());
    pattern += ';';
    return filter.find(pattern) != std::string::npos;
}

bool Sample::isSupportedFile(const File& file) const
{
    return filterAccepts(getFileFilter(), file);
}

} // namespace zevo
