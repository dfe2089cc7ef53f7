/*
 * Puts standard stream interfaces over memory: reading walks a fixed range of bytes through the
 * get area, writing grows a vector. Each stream contains its buffer and refers to outside bytes or
 * an outside vector, which must outlive it.
 */
#include "sampler/MemoryStreams.h"

namespace zevo
{

MemoryInputStream::Buffer::Buffer(const void* bytes, size_t size)
{
    // The get area only ever reads; the cast is what std::streambuf's interface asks for.
    char* begin = const_cast<char*>(static_cast<const char*>(bytes));
    setg(begin, begin, begin + size);
}

MemoryInputStream::Buffer::pos_type MemoryInputStream::Buffer::seekoff(off_type offset,
                                                                       std::ios_base::seekdir direction,
                                                                       std::ios_base::openmode which)
{
    // There is no write position, so a seek that does not ask for the read side fails.
    if ((which & std::ios_base::in) == 0)
        return pos_type(off_type(-1));
    const off_type base = direction == std::ios_base::beg   ? 0
                          : direction == std::ios_base::cur ? gptr() - eback()
                                                            : egptr() - eback();
    const off_type target = base + offset;
    // The end itself is a valid target. Of 10 bytes, -4 from the end gives 6, and 10 is accepted,
    // but 11 fails and leaves the position alone.
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

MemoryInputStream::Buffer::pos_type MemoryInputStream::Buffer::seekpos(pos_type position,
                                                                       std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

MemoryInputStream::MemoryInputStream(const void* bytes, size_t size) : std::istream(nullptr), buffer_(bytes, size)
{
    // The base starts with a null buffer because buffer_ is built after it; setting it here also
    // clears the bad state that null caused.
    rdbuf(&buffer_);
}

MemoryInputStream::~MemoryInputStream() = default;

VectorOutputStream::Buffer::int_type VectorOutputStream::Buffer::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        bytes_.push_back(static_cast<uint8_t>(c));
    // An end-of-file argument appends nothing and still has to report success, hence a value that
    // differs from end-of-file.
    return traits_type::not_eof(c);
}

std::streamsize VectorOutputStream::Buffer::xsputn(const char* data, std::streamsize count)
{
    bytes_.insert(bytes_.end(), reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + count);
    return count;
}

VectorOutputStream::VectorOutputStream(std::vector<uint8_t>& bytes) : std::ostream(nullptr), buffer_(bytes)
{
    rdbuf(&buffer_);
}

VectorOutputStream::~VectorOutputStream() = default;

} // namespace zevo
