/*
 * Computes MD5 digests with Crypto++, as raw bytes or as hexadecimal text made from them.
 */
#include "foundation/Md5.h"

#include "foundation/StringUtilities.h"

// Has to precede the include: Crypto++ refuses to compile its weak algorithms without it.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

namespace zevo
{

std::string md5Digest(const std::string& data)
{
    CryptoPP::Weak::MD5 hash;
    std::string digest(CryptoPP::Weak::MD5::DIGESTSIZE, '\0');
    hash.CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                         reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
    return digest;
}

std::string md5String(const std::string& data)
{
    return toHexBytes(md5Digest(data));
}

} // namespace zevo
