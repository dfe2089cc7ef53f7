/*
 * Turns bytes into gzip inside Base64 text and back, using Crypto++ to encode and a strict Base64
 * reader plus zlib to decode. Encoding pushes the input through a chain of filters that ends in
 * the result string. Decoding runs in stages held in memory: text to gzip stream, stream to data,
 * data to a malloc buffer. The decoding helpers report trouble by throwing, and the two public
 * functions catch it and print a line instead.
 */
#include "foundation/DataCodec.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>

namespace zevo
{

namespace
{

constexpr unsigned int deflateLevel = 3;
constexpr unsigned int log2WindowSize = 15;
constexpr int base64LineLength = 72; // has no effect without line breaks

void reportFailure(const char* what)
{
    if (what != nullptr)
        std::cout << "unsuccessful!  caught "
                  << "unknown"
                  << ": " << what << std::endl;
    else
        std::cout << "unsuccessful!" << std::endl;
}

// Marks failures whose text explains what is wrong with the input. decodeData prints that text,
// while other exceptions, such as a failed allocation, get the plain line.
class DecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Strict Base64: the 64 characters of the alphabet and "=" padding at the end only; padding may be
// missing, but not a character of a group of two or more.
std::string fromBase64(const std::string& text)
{
    // Built once, on the first call. -1 marks a byte outside the alphabet, and "=" is one of
    // those.
    static const std::array<int8_t, 256> values = []
    {
        std::array<int8_t, 256> table{};
        table.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return table;
    }();
    // Takes off at most two "=" signs. A third one stays in the range and is refused by the loop
    // below.
    size_t end = text.size();
    while (end > 0 && text.size() - end < 2 && text[end - 1] == '=')
        --end;
    for (size_t i = 0; i < end; ++i)
        if (values[static_cast<unsigned char>(text[i])] < 0)
            throw DecodingError(text[i] == '=' ? "Base64Decoder: padding before the end of the text"
                                               : "Base64Decoder: a character outside the Base64 alphabet");
    // Padding, when present, must complete a group: "QQ==" and the bare "QQ" pass, "QQ=" does not.
    if (end < text.size() && text.size() % 4 != 0)
        throw DecodingError("Base64Decoder: padding that does not end a group of four");
    // A single leftover character carries 6 bits, too few for a byte.
    if (end % 4 == 1)
        throw DecodingError("Base64Decoder: the text ends inside a group of characters");
    std::string bytes;
    bytes.reserve(end / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < end; ++i)
    {
        bits = (bits << 6) | uint32_t(values[static_cast<unsigned char>(text[i])]);
        // Four characters make 24 bits, which are three bytes; the casts keep the low 8 bits of
        // each shifted value.
        if (++count == 4)
        {
            bytes += static_cast<char>(bits >> 16);
            bytes += static_cast<char>(bits >> 8);
            bytes += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Two leftover characters hold 12 bits, one byte and 4 spare bits; three hold 18, two bytes
    // and 2 spare. "QQ" gives 16 * 64 + 16 = 1040, and shifted right by 4 that is 65, the letter
    // A. The spare bits are dropped.
    if (count == 2)
        bytes += static_cast<char>(bits >> 4);
    else if (count == 3)
    {
        bytes += static_cast<char>(bits >> 10);
        bytes += static_cast<char>(bits >> 2);
    }
    return bytes;
}

// Exactly one gzip member, its header CRC (when flagged), data CRC and length checked, nothing after it,
// and no more than limit bytes of data.
std::string gunzip(const std::string& stream, size_t limit)
{
    // zlib counts its input in a uInt, so a longer stream would be cut by the cast below.
    if (stream.size() > std::numeric_limits<uInt>::max())
        throw DecodingError("Gunzip: text too long");
    z_stream inflater{};
    if (inflateInit2(&inflater, 16 + MAX_WBITS) != Z_OK) // gzip only
        throw std::bad_alloc();
    // Frees the inflater on every way out, including the throws. It is set up only after the
    // initialisation succeeded.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&inflater, inflateEnd);
    inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    inflater.avail_in = static_cast<uInt>(stream.size());

    std::string data;
    std::array<Bytef, 16384> chunk;
    for (;;)
    {
        inflater.next_out = chunk.data();
        inflater.avail_out = static_cast<uInt>(chunk.size());
        const int result = inflate(&inflater, Z_NO_FLUSH);
        const size_t made = chunk.size() - inflater.avail_out;
        // Tested before appending, so data never grows past limit and the subtraction cannot wrap.
        // With a limit of 20000, a first chunk of 16384 leaves room for 3616 more bytes.
        if (made > limit - data.size())
            throw DecodingError("Gunzip: data exceeds " + std::to_string(limit) + " bytes");
        data.append(reinterpret_cast<const char*>(chunk.data()), made);
        // The end is tested after the append because the call that finishes the stream can also
        // deliver its last bytes.
        if (result == Z_STREAM_END)
            break;
        if (result == Z_DATA_ERROR)
            throw DecodingError(std::string("Gunzip: ") + (inflater.msg != nullptr ? inflater.msg : "corrupt data"));
        if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        // With no output made and no input left, another round could not get further, so a
        // truncated stream ends here instead of looping.
        if (result != Z_OK || (made == 0 && inflater.avail_in == 0))
            throw DecodingError("Gunzip: the text ends inside the gzip stream");
    }
    // inflate stops after the gzip trailer, so unread input means extra bytes or a second member.
    if (inflater.avail_in != 0)
        throw DecodingError("Gunzip: data follows the gzip stream");
    return data;
}

} // namespace

std::string encodeData(const void* bytes, size_t length)
{
    std::string text;
    try
    {
        // With length 0 the caller's pointer is not used and may be null; the source gets a valid
        // address instead.
        static const CryptoPP::byte nothing = 0;
        const auto* input = length > 0 ? static_cast<const CryptoPP::byte*>(bytes) : &nothing;
        // Each filter owns the one attached to it, so the source frees the chain. The true
        // argument pumps all input in the constructor, which means text is complete once it
        // returns.
        CryptoPP::StringSource source(
            input, length, true,
            new CryptoPP::Gzip(
                new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false, base64LineLength),
                deflateLevel, log2WindowSize, true));
    }
    catch (const CryptoPP::Exception& e)
    {
        reportFailure(e.what());
    }
    catch (...)
    {
        reportFailure(nullptr);
    }
    return text;
}

uint8_t* decodeData(const std::string& text, size_t& length, size_t limit)
{
    length = 0;
    try
    {
        const std::string data = gunzip(fromBase64(text), limit);
        // malloc(0) may return null, which would look like a failure, so empty data gets one byte.
        auto* buffer = static_cast<uint8_t*>(std::malloc(data.empty() ? 1 : data.size()));
        if (buffer == nullptr)
            throw std::bad_alloc();
        std::memcpy(buffer, data.data(), data.size());
        // Set only after the copy, so the failing paths keep the 0 from the top.
        length = data.size();
        return buffer;
    }
    catch (const DecodingError& e)
    {
        reportFailure(e.what());
    }
    catch (...)
    {
        reportFailure(nullptr);
    }
    return nullptr;
}

} // namespace zevo
