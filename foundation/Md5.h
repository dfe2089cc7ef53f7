#pragma once

#include <string>

namespace zevo
{

// MD5 message digests (RFC 1321) of a text's bytes, all of them, zero bytes included. MD5 is no longer
// a secure hash: use it to name or compare data, never to protect it.

// The 16 digest bytes.
std::string md5Digest(const std::string& data);
// The digest as 32 lowercase hexadecimal digits, two per byte in digest order.
std::string md5String(const std::string& data);

} // namespace zevo
