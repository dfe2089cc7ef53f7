/*
 * Turns audio files into float samples per channel and back, through libsndfile. Reading checks
 * the path, maps the header onto the host's own container and sample format, then splits
 * interleaved chunks into channels. Writing joins the channels into chunks again and sends them to
 * a replacement file, which takes the target's place only after the last step has succeeded. The
 * check of the output is a function of its own, so it needs no samples, and the writer repeats it.
 */
#include "host/AudioFile.h"

#include "host/HostError.h"
#include "host/OutputFile.h"
#include "platform/AsciiCase.h"
#include "platform/Folders.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vantrel::Host
{

namespace
{

// Counted in frames of one sample per channel, so a stereo buffer holds 8192 floats.
constexpr sf_count_t chunkFrames = 4096;

struct FileCloser
{
    // The result of closing is dropped here, which suits reading and error paths; the writer
    // closes its file by hand to see it.
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, FileCloser>;

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/takes.old/one" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return zevo::platform::lowerAscii(path.substr(dot + 1));
}

int majorFormat(Container container)
{
    switch (container)
    {
    case Container::wav:
        return SF_FORMAT_WAV;
    case Container::aiff:
        return SF_FORMAT_AIFF;
    case Container::flac:
        return SF_FORMAT_FLAC;
    }
    return SF_FORMAT_WAV;
}

int subtype(SampleFormat format)
{
    switch (format)
    {
    case SampleFormat::int16:
        return SF_FORMAT_PCM_16;
    case SampleFormat::int24:
        return SF_FORMAT_PCM_24;
    case SampleFormat::int32:
        return SF_FORMAT_PCM_32;
    case SampleFormat::float32:
        return SF_FORMAT_FLOAT;
    }
    return SF_FORMAT_PCM_24;
}

std::string subtypeName(int code)
{
    // Takes the whole format code, so the mask removes the container bits first. The names are for
    // the reader's message about samples it refuses, which is why the accepted formats have none
    // of their own.
    switch (code & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit integer";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return "companded 8-bit";
    default:
        return "encoded";
    }
}

// The folder part of a path, for the temporary file beside it.
} // namespace

Container containerForPath(const std::string& path)
{
    const std::string extension = extensionOf(path);
    if (extension == "wav")
        return Container::wav;
    if (extension == "aif" || extension == "aiff")
        return Container::aiff;
    if (extension == "flac")
        return Container::flac;
    throw HostError(path + ": unsupported file type (use .wav, .aif, .aiff or .flac)");
}

SampleFormat parseSampleFormat(const std::string& text)
{
    if (text == "16")
        return SampleFormat::int16;
    if (text == "24")
        return SampleFormat::int24;
    if (text == "32")
        return SampleFormat::int32;
    if (text == "float")
        return SampleFormat::float32;
    throw HostError("--bits: '" + text + "' is not a sample format (16, 24, 32 or float)");
}

std::string containerName(Container container)
{
    switch (container)
    {
    case Container::wav:
        return "WAV";
    case Container::aiff:
        return "AIFF";
    case Container::flac:
        return "FLAC";
    }
    return "";
}

std::string formatName(SampleFormat format)
{
    switch (format)
    {
    case SampleFormat::int16:
        return "16-bit integer";
    case SampleFormat::int24:
        return "24-bit integer";
    case SampleFormat::int32:
        return "32-bit integer";
    case SampleFormat::float32:
        return "32-bit float";
    }
    return "";
}

AudioData readAudioFile(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        throw HostError(path + ": " + std::strerror(errno));
    // Tested before opening, because opening a named pipe, for one, could block until something
    // writes to it. stat follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(status.st_mode))
        throw HostError(path + ": not a regular file");

    SF_INFO info = {};
    SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
    // With no file handle, libsndfile reports the error of the open that just failed.
    if (!file)
        throw HostError(path + ": not a readable audio file (" + sf_strerror(nullptr) + ")");

    AudioData data;
    switch (info.format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    // The extensible WAV header is treated as plain WAV, so the distinction is not kept in the
    // data.
    case SF_FORMAT_WAVEX:
        data.container = Container::wav;
        break;
    case SF_FORMAT_AIFF:
        data.container = Container::aiff;
        break;
    case SF_FORMAT_FLAC:
        data.container = Container::flac;
        break;
    default:
        throw HostError(path + ": unsupported file format (WAV, AIFF and FLAC are read)");
    }
    switch (info.format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_16:
        data.format = SampleFormat::int16;
        break;
    case SF_FORMAT_PCM_24:
        data.format = SampleFormat::int24;
        break;
    case SF_FORMAT_PCM_32:
        data.format = SampleFormat::int32;
        break;
    case SF_FORMAT_FLOAT:
        data.format = SampleFormat::float32;
        break;
    default:
        throw HostError(path + ": unsupported sample format, " + subtypeName(info.format) +
                        " (16, 24 and 32-bit integer and 32-bit float are read)");
    }
    if (info.channels < 1)
        throw HostError(path + ": the file has no channels");
    if (info.samplerate < 1)
        throw HostError(path + ": the file has no sample rate");

    data.sampleRate = info.samplerate;
    data.channels.assign(size_t(info.channels), {});
    // The header's frame count only sizes the reservation; the channels grow by what is really
    // read, so their length is right even when the header's count is not.
    for (auto& channel : data.channels)
        channel.reserve(size_t(std::max<sf_count_t>(info.frames, 0)));
    std::vector<float> interleaved(size_t(chunkFrames * info.channels));
    for (;;)
    {
        // libsndfile scales integer samples to floats with full scale at 1, so the later code
        // needs no case for the file's sample format.
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), chunkFrames);
        if (got <= 0)
            break;
        // Frames lie one after another with their channels side by side: in stereo, channel 1 of
        // frame 2 is at 2 * 2 + 1 = 5.
        for (sf_count_t f = 0; f < got; ++f)
            for (int c = 0; c < info.channels; ++c)
                data.channels[size_t(c)].push_back(interleaved[size_t(f * info.channels + c)]);
    }
    // The loop ends in the same way at the end of the file and at a read error, so the error state
    // tells the two apart and a partly read file is not returned as a whole one.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw HostError(path + ": " + sf_strerror(file.get()));
    return data;
}

void checkOutputFile(const std::string& path, Container container, SampleFormat format, int32_t sampleRate,
                     int32_t channels)
{
    // Comes before the general check to give a message that says what FLAC does hold.
    if (container == Container::flac && (format == SampleFormat::int32 || format == SampleFormat::float32))
        throw HostError(path + ": FLAC holds 16 or 24-bit integer samples, not " + formatName(format));
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = majorFormat(container) | subtype(format);
    if (!sf_format_check(&info))
        throw HostError(path + ": " + containerName(container) + " cannot hold " + formatName(format) +
                        " samples at " + std::to_string(sampleRate) + " Hz");
    // Write permission is needed on the folder rather than on an existing target, since the new
    // file is created in the folder and renamed there.
    const std::string folder = zevo::platform::folderOf(path);
    if (access(folder.c_str(), W_OK) != 0)
        throw HostError(path + ": cannot write in " + folder + " (" + std::strerror(errno) + ")");
}

void writeAudioFile(const std::string& path, const AudioData& data, Container container, SampleFormat format)
{
    // Runs before the replacement is opened, so an impossible format or folder is refused without
    // creating a file.
    checkOutputFile(path, container, format, data.sampleRate, data.channelCount());
    SF_INFO info = {};
    info.samplerate = data.sampleRate;
    info.channels = data.channelCount();
    info.format = majorFormat(container) | subtype(format);

    zevo::platform::FileReplacement replacement;
    openOutputFile(replacement, path);
    // The replacement removes its file once this throws.
    auto fail = [&](const std::string& reason) { throw HostError(path + ": " + reason); };

    // The descriptor stays the replacement's to close, whatever libsndfile does.
    SoundFile file(sf_open_fd(replacement.descriptor(), SFM_WRITE, &info, SF_FALSE));
    if (!file)
        fail(sf_strerror(nullptr));
    // Samples beyond full scale could otherwise wrap round to the opposite sign when converted to
    // integers. Float files need no clipping and keep values above 1.
    if (format != SampleFormat::float32)
        sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // The frame count is that of the first channel, and the loop indexes the others without a
    // check, so each channel must be at least as long as the first.
    const int64_t frames = data.frameCount();
    const int channels = info.channels;
    std::vector<float> interleaved(size_t(chunkFrames * channels));
    for (int64_t start = 0; start < frames; start += chunkFrames)
    {
        // The last chunk may be shorter: 10000 frames go out as 4096, 4096 and 1808.
        const int64_t count = std::min<int64_t>(chunkFrames, frames - start);
        for (int64_t f = 0; f < count; ++f)
            for (int c = 0; c < channels; ++c)
                interleaved[size_t(f * channels + c)] = data.channels[size_t(c)][size_t(start + f)];
        if (sf_writef_float(file.get(), interleaved.data(), count) != count)
        {
            // The message is fetched before the reset, as a closed handle can no longer be asked
            // for its error.
            const std::string reason = sf_strerror(file.get());
            file.reset();
            fail(reason);
        }
    }
    sf_write_sync(file.get());
    // Closing makes libsndfile finish the header, so it must come before the sync, which in turn
    // must precede the commit. release() gives up ownership first, so the deleter does not close
    // the handle a second time. When closing fails, the sync is skipped.
    if (sf_close(file.release()) != 0 || replacement.sync() != 0)
        fail("the file could not be completed");
    // A result other than 0 is read as an errno value.
    if (const int error = replacement.commit())
        fail(std::strerror(error));
}

} // namespace Vantrel::Host
