/*
 * Turns a StateChunk into flat bytes and back. Both directions check the sizes before they touch
 * the destination, so a refusal leaves it as it was. Numbers go byte by byte through put and get,
 * which makes the result independent of the machine's byte order and alignment.
 */
#include "plugin/host/StateChunk.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zevo
{

namespace
{

void put(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t get(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

StateChunk::NameField StateChunk::makeName(const std::string& name)
{
    NameField field{};
    const size_t length = std::min(name.size(), size_t(nameCapacity));
    field[0] = uint8_t(length);
    std::memcpy(field.data() + 1, name.data(), length);
    return field;
}

bool StateChunk::write(uint8_t* buffer, int32_t capacity) const
{
    // Bounding the text first keeps the sum below within 32 bits.
    if (!buffer || text.size() > size_t(std::numeric_limits<int32_t>::max() - headerSize))
        return false;
    const int32_t total = headerSize + int32_t(text.size());
    if (capacity < total)
        return false;
    put(buffer + 0, uint32_t(total));
    put(buffer + 4, uint32_t(version));
    put(buffer + 8, maker);
    put(buffer + 12, product);
    put(buffer + 16, plugin);
    put(buffer + 20, type);
    std::memcpy(buffer + 24, name.data(), name.size());
    std::memcpy(buffer + headerSize, text.data(), text.size());
    return true;
}

bool StateChunk::read(const uint8_t* chunk, int32_t capacity, StateChunk& into)
{
    if (!chunk || capacity < headerSize)
        return false;
    // A stored size with its top bit set turns negative here and fails the test against the header
    // size.
    const auto size = int32_t(get(chunk));
    if (size < headerSize || size > capacity)
        return false;
    // Version, codes and type are handed over as found; judging them is left to the caller.
    into.size = size;
    into.version = int32_t(get(chunk + 4));
    into.maker = get(chunk + 8);
    into.product = get(chunk + 12);
    into.plugin = get(chunk + 16);
    into.type = get(chunk + 20);
    std::memcpy(into.name.data(), chunk + 24, into.name.size());
    into.text.assign(reinterpret_cast<const char*>(chunk + headerSize), size_t(size - headerSize));
    return true;
}

} // namespace zevo
