#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <vector>

namespace zevo
{

// An input stream over bytes it does not own: no copy, seekable, and a seek past the end fails.
class MemoryInputStream : public std::istream
{
public:
    MemoryInputStream(const void* bytes, size_t size);
    MemoryInputStream(const MemoryInputStream&) = delete;
    MemoryInputStream& operator=(const MemoryInputStream&) = delete;
    ~MemoryInputStream() override;

private:
    class Buffer : public std::streambuf
    {
    public:
        Buffer(const void* bytes, size_t size);

    protected:
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    };

    Buffer buffer_;
};

// An output stream that appends to a byte vector.
class VectorOutputStream : public std::ostream
{
public:
    explicit VectorOutputStream(std::vector<uint8_t>& bytes);
    VectorOutputStream(const VectorOutputStream&) = delete;
    VectorOutputStream& operator=(const VectorOutputStream&) = delete;
    ~VectorOutputStream() override;

private:
    class Buffer : public std::streambuf
    {
    public:
        explicit Buffer(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize count) override;

    private:
        std::vector<uint8_t>& bytes_;
    };

    Buffer buffer_;
};

} // namespace zevo
