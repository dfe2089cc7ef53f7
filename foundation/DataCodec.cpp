#include "foundation/DataCodec.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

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

class SizeLimitError : public CryptoPP::Exception
{
public:
    explicit SizeLimitError(size_t limit)
        : Exception(INVALID_DATA_FORMAT, "Gunzip: data exceeds " + std::to_string(limit) + " bytes")
    {
    }
};

// A sink that refuses to grow past a limit, so a small text cannot make a huge buffer.
class LimitedStringSink : public CryptoPP::Bufferless<CryptoPP::Sink>
{
public:
    LimitedStringSink(std::string& out, size_t limit) : out_(out), limit_(limit) {}

    size_t Put2(const CryptoPP::byte* bytes, size_t length, int, bool) override
    {
        if (length > limit_ - out_.size())
            throw SizeLimitError(limit_);
        out_.append(reinterpret_cast<const char*>(bytes), length);
        return 0;
    }

private:
    std::string& out_;
    size_t limit_;
};

} // namespace

std::string encodeData(const void* bytes, size_t length)
{
    std::string text;
    try
    {
        static const CryptoPP::byte nothing = 0;
        const auto* input = length > 0 ? static_cast<const CryptoPP::byte*>(bytes) : &nothing;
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
        std::string stream;
        CryptoPP::StringSource base64(text, true,
                                      new CryptoPP::Base64Decoder(new CryptoPP::StringSink(stream)));

        std::string data;
        CryptoPP::StringSource gzip(stream, true, new CryptoPP::Gunzip(new LimitedStringSink(data, limit)));

        // The inflater checks the CRC and length of the first gzip member only and passes whatever
        // follows it through as data. The stream's last four bytes are the length field of a whole,
        // single member; comparing with them catches such tails.
        if (stream.size() < 4)
            throw CryptoPP::Gunzip::TailErr();
        uint32_t claimed = 0;
        for (size_t i = 0; i < 4; ++i)
            claimed |= uint32_t{static_cast<unsigned char>(stream[stream.size() - 4 + i])} << (8 * i);
        if (static_cast<uint32_t>(data.size()) != claimed)
            throw CryptoPP::Gunzip::LengthErr();

        auto* buffer = static_cast<uint8_t*>(std::malloc(data.empty() ? 1 : data.size()));
        if (buffer == nullptr)
            throw std::bad_alloc();
        std::memcpy(buffer, data.data(), data.size());
        length = data.size();
        return buffer;
    }
    catch (const CryptoPP::Exception& e)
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
