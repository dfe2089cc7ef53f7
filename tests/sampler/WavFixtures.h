#pragma once

// WAV and pack images for the sampler's tests, as hexadecimal text. The files "written elsewhere" were
// made by Python 3.11's wave module and SoX 14.4.2; their bytes are kept here as they came.

#include "sampler/MemoryStreams.h"
#include "sampler/SampleWav.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::test
{

inline std::vector<uint8_t> fromHex(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char c : hex)
    {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            continue;
        if (high < 0)
            high = digit;
        else
        {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

inline std::string toHex(const std::vector<uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes)
    {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// A WAV file assembled chunk by chunk; chunks of odd size get their pad byte unless told otherwise.
class WavBuilder
{
public:
    WavBuilder& chunk(std::string_view id, const std::vector<uint8_t>& body, bool pad = true)
    {
        return chunkWithSize(id, static_cast<uint32_t>(body.size()), body, pad);
    }
    // A chunk whose size field says something else than the bytes that follow.
    WavBuilder& chunkWithSize(std::string_view id, uint32_t size, const std::vector<uint8_t>& body, bool pad = true)
    {
        bytes_.insert(bytes_.end(), id.begin(), id.end());
        put32(bytes_, size);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        if (pad && (body.size() & 1))
            bytes_.push_back(0);
        return *this;
    }
    WavBuilder& format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
    {
        std::vector<uint8_t> body;
        put16(body, tag);
        put16(body, channels);
        put32(body, rate);
        put32(body, rate * blockAlign);
        put16(body, blockAlign);
        put16(body, bits);
        return chunk("fmt ", body);
    }
    // Integer PCM of bits per value, block alignment from them.
    WavBuilder& pcm(uint16_t channels, uint16_t bits, uint32_t rate = 8000)
    {
        return format(1, channels, rate, static_cast<uint16_t>(channels * ((bits + 7) / 8)), bits);
    }
    WavBuilder& data(const std::vector<uint8_t>& body) { return chunk("data", body); }
    std::vector<uint8_t> build(std::string_view riff = "RIFF", std::string_view wave = "WAVE") const
    {
        std::vector<uint8_t> file(riff.begin(), riff.end());
        put32(file, static_cast<uint32_t>(bytes_.size() + 4));
        file.insert(file.end(), wave.begin(), wave.end());
        file.insert(file.end(), bytes_.begin(), bytes_.end());
        return file;
    }

    static void put16(std::vector<uint8_t>& out, uint32_t value)
    {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    }
    static void put32(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    static std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
    {
        std::vector<uint8_t> out;
        for (const uint32_t value : values)
            put32(out, value);
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
};

inline Error loadBytes(SampleWav& sample, const std::vector<uint8_t>& bytes, bool withData = true)
{
    MemoryInputStream in(bytes.data(), bytes.size());
    return sample.load(in, withData);
}

// The values of a sample's one channel, guard frame excluded.
inline std::vector<float> valuesOf(const Sample& sample)
{
    const float* data = sample.getData();
    const size_t count = static_cast<size_t>(sample.getFrameCount()) * static_cast<size_t>(sample.getChannels());
    return data ? std::vector<float>(data, data + count) : std::vector<float>();
}

// The writer's file of a mono 16-bit sample at 44100 Hz holding 0, 0.5, −0.5, −1.0, root key 60, no
// detune, loop off, no regions: 124 bytes. The instrument chunk says its 7 bytes and has its pad byte.
inline constexpr std::string_view goldenWav =
    "52494646 74000000 57415645"
    "666d7420 10000000 0100 0100 44ac0000 88580100 0200 1000"
    "64617461 08000000 0000 0040 00c0 0080"
    "736d706c 24000000 00000000 00000000 00000000 3c000000 00000000 00000000 00000000 00000000 00000000"
    "63756520 04000000 00000000"
    "696e7374 07000000 00000000 00000000";

// The same file as the framework always wrote it (123 bytes): the instrument chunk says 8 bytes and
// carries 7, with no pad byte.
inline constexpr std::string_view goldenWavOfOld =
    "52494646 73000000 57415645"
    "666d7420 10000000 0100 0100 44ac0000 88580100 0200 1000"
    "64617461 08000000 0000 0040 00c0 0080"
    "736d706c 24000000 00000000 00000000 00000000 3c000000 00000000 00000000 00000000 00000000 00000000"
    "63756520 04000000 00000000"
    "696e7374 08000000 00000000 000000";

// --- Files written elsewhere -------------------------------------------------------------------------

// Python wave: unsigned 8-bit mono, 7 frames, odd data without its pad byte (51 bytes).
inline constexpr std::string_view pythonUnsigned8 =
    "524946462b00000057415645666d74201000000001000100401f0000401f0000010008006461746107000000"
    "0080ff40c001fe";
// Python wave and SoX (the same bytes): signed 16-bit stereo, 2 frames.
inline constexpr std::string_view stereo16 =
    "524946462c00000057415645666d74201000000001000200401f0000007d0000040010006461746108000000"
    "004000000080ff7f";
// Python wave: signed 24-bit mono, 3 frames, no pad byte (53 bytes).
inline constexpr std::string_view python24 =
    "524946462d00000057415645666d74201000000001000100401f0000c05d00000300180064617461090000000000"
    "40000080ffff7f";
// Python wave: signed 32-bit integers (tag 1), mono, 2 frames.
inline constexpr std::string_view python32 =
    "524946462c00000057415645666d74201000000001000100401f0000007d00000400200064617461080000000000"
    "0040ffffff7f";
// SoX -b 24: the extensible form (fmt 40 bytes), "fact", 9 bytes of data and a pad byte.
inline constexpr std::string_view sox24 =
    "524946465200000057415645666d742028000000feff0100401f0000c05d00000300180016001800040000000100"
    "000000001000800000aa00389b716661637404000000030000006461746109000000000040000080ffff7f00";
// SoX -b 32 -e signed: the extensible form of 32-bit integers.
inline constexpr std::string_view sox32 =
    "524946465000000057415645666d742028000000feff0100401f0000007d00000400200016002000040000000100"
    "000000001000800000aa00389b71666163740400000002000000646174610800000000000040ffffff7f";
// SoX float32: tag 3, fmt 18 bytes, "fact".
inline constexpr std::string_view soxFloat32 =
    "524946463a00000057415645666d74201200000003000100401f0000007d000004002000000066616374040000000200"
    "000064617461080000000000003f000080be";
// SoX float64: tag 3, 64 bits.
inline constexpr std::string_view soxFloat64 =
    "524946464200000057415645666d74201200000003000100401f000000fa000008004000000066616374040000000200"
    "00006461746110000000000000000000e03f000000000000d0bf";
// SoX mu-law: tag 7, 8 bits.
inline constexpr std::string_view soxMuLaw =
    "524946463400000057415645666d74201200000007000100401f0000401f00000100080000006661637404000000020000"
    "0064617461020000008fff";
// SoX 16-bit stereo written to a pipe: the sizes are placeholders far beyond the file.
inline constexpr std::string_view soxPipe =
    "5249464624f0ff7f57415645666d74201000000001000200401f0000007d0000040010006461746100f0ff7f004000000080ff7f";

// --- Packs -------------------------------------------------------------------------------------------

// A 46-byte WAV of one 16-bit frame of 0.5 at 44100 Hz.
inline constexpr std::string_view oneFrameWav =
    "524946462600000057415645666d7420100000000100010044ac0000885801000200100064617461020000000040";

} // namespace zevo::test
