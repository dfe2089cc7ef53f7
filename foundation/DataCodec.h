#pragma once

// The codec for binary data kept in text documents: gzip (deflate level 3, a 32 KiB window, data that
// does not compress stored as is), then Base64 with "=" padding and no line breaks. Texts are plain
// gzip and Base64, so standard tools read them ("base64 -d | gunzip") and write them
// ("gzip | base64 -w0"). Decoding is strict: nothing but the Base64 alphabet ("=" padding at the end,
// which may be missing), one gzip member (its header CRC checked when it has one) and nothing after it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zevo
{

// The most that decodeData inflates unless its caller allows more.
constexpr size_t decodeDataLimit = size_t{64} << 20;

// The bytes as gzip in Base64. On a failure of the compressor, a line starting "unsuccessful!" goes to
// standard output and the text made so far is returned.
std::string encodeData(const void* bytes, size_t length);

// The bytes of a text made by encodeData, in a buffer from malloc that the caller frees with free,
// and their count in `length`. Even no bytes give a buffer. A text that is not Base64 of one whole,
// intact gzip member (header, CRCs, length field) and nothing else, or that inflates to more than
// `limit` bytes, gives null and length 0, and a line starting "unsuccessful!" on standard output.
uint8_t* decodeData(const std::string& text, size_t& length, size_t limit = decodeDataLimit);

} // namespace zevo
