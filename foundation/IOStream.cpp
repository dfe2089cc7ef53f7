/*
 * Reads and writes little-endian numbers, strings and raw bytes, whatever the byte order of the
 * machine. The IOStream members are built on the virtual read and lastReadSize, while the free
 * functions work on standard streams. They differ on short input: the number-reading members keep
 * the old bytes of the value, the free functions fill with zeros.
 */
#include "foundation/IOStream.h"

#include "platform/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace zevo
{

namespace
{

uint32_t fromLittleEndian(const uint8_t* bytes, size_t size)
{
    return static_cast<uint32_t>(platform::loadLittleEndian(bytes, size));
}

} // namespace

bool IOStream::skip(uint32_t, uint32_t count)
{
    // Chunks of a small buffer, so any count can be skipped.
    uint8_t scratch[256];
    bool result = true;
    while (count > 0 && result)
    {
        // Never more than what is left, so count cannot wrap below zero: 600 goes as 256, 256 and
        // 88.
        const uint32_t chunk = std::min<uint32_t>(count, sizeof scratch);
        result = read(scratch, chunk, 1);
        count -= chunk;
    }
    return result;
}

bool IOStream::readUInt32(uint32_t& out)
{
    uint8_t bytes[4];
    // Starting from the old value defines the result of a short read. With out = 0x11223344 the
    // bytes are 44 33 22 11; if only AA BB arrive, out becomes 0x1122BBAA.
    platform::storeLittleEndian(out, bytes, sizeof bytes);
    const bool result = read(bytes, sizeof bytes, 1);
    out = fromLittleEndian(bytes, sizeof bytes);
    return result;
}

bool IOStream::readUInt16(uint16_t& out)
{
    uint8_t bytes[2];
    platform::storeLittleEndian(out, bytes, sizeof bytes);
    const bool result = read(bytes, sizeof bytes, 1);
    out = static_cast<uint16_t>(fromLittleEndian(bytes, sizeof bytes));
    return result;
}

bool IOStream::readUInt8(uint8_t& out)
{
    return read(&out, 1, 1);
}

std::string IOStream::readString()
{
    std::string text;
    uint8_t byte = 0;
    // read may answer true although no byte came, so the size is checked too; otherwise the byte
    // of the previous round would be appended again at the end of the input.
    while (readUInt8(byte) && lastReadSize() == 1 && byte != 0)
        text += static_cast<char>(byte);
    return text;
}

bool IOStream::expect(const std::string& magic)
{
    return compare(magic.data(), static_cast<uint32_t>(magic.size()));
}

bool IOStream::compare(const void* data, uint32_t size)
{
    std::vector<uint8_t> buffer(size);
    // A short read counts as a mismatch. The bytes read are consumed whatever the answer.
    if (!read(buffer.data(), size, 1) || lastReadSize() != size)
        return false;
    // An empty vector may have a null data pointer, which memcmp must not be given even for size
    // 0.
    return size == 0 || std::memcmp(buffer.data(), data, size) == 0;
}

uint32_t readBytes(std::istream& in, void* destination, uint32_t size)
{
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(size));
    return static_cast<uint32_t>(in.gcount());
}

uint16_t readUInt16(std::istream& in)
{
    // Zeroed so that missing bytes count as 0: a lone 0x34 gives 0x0034. Only the stream's state
    // tells that the input ended.
    uint8_t bytes[2] = {};
    readBytes(in, bytes, sizeof bytes);
    return static_cast<uint16_t>(fromLittleEndian(bytes, sizeof bytes));
}

uint32_t readUInt32(std::istream& in)
{
    uint8_t bytes[4] = {};
    readBytes(in, bytes, sizeof bytes);
    return fromLittleEndian(bytes, sizeof bytes);
}

void readUInt32Array(std::istream& in, uint32_t count, void* destination)
{
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t value = readUInt32(in);
        // memcpy lets the destination have any alignment. The index is widened before multiplying,
        // as 4 * i would wrap in 32 bits from i = 0x40000000 on.
        std::memcpy(out + 4 * size_t(i), &value, 4);
    }
}

std::string readZString(std::istream& in)
{
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

void writeBytes(std::ostream& out, const void* data, uint32_t size)
{
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeUInt16(std::ostream& out, uint16_t value)
{
    uint8_t bytes[2];
    platform::storeLittleEndian(value, bytes, sizeof bytes);
    writeBytes(out, bytes, sizeof bytes);
}

void writeUInt32(std::ostream& out, uint32_t value)
{
    uint8_t bytes[4];
    platform::storeLittleEndian(value, bytes, sizeof bytes);
    writeBytes(out, bytes, sizeof bytes);
}

void writeUInt32Array(std::ostream& out, uint32_t count, const void* data)
{
    const auto* values = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t value = 0;
        std::memcpy(&value, values + 4 * size_t(i), 4);
        writeUInt32(out, value);
    }
}

uint32_t writeChars(std::ostream& out, const std::string& text)
{
    for (char c : text)
        out.put(c);
    // No zero byte is written or counted, so text meant for readZString needs one written after
    // it.
    return static_cast<uint32_t>(text.size());
}

} // namespace zevo
