#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace zevo
{

// Reading of binary values as the file holds them: little-endian integers, zero-terminated texts and
// magic texts. A read that runs short still answers true; the read after it answers false, so
// readers check the result of the read that follows a field.
class IOStream
{
public:
    IOStream() = default;
    IOStream(const IOStream&) = default;
    IOStream& operator=(const IOStream&) = default;
    virtual ~IOStream() = default;

    // Reads count bytes and drops them. The first argument is not used.
    virtual bool skip(uint32_t ignored, uint32_t count);
    // Read into out as the bytes come: a failed read leaves it alone, a short one fills its low bytes.
    virtual bool readUInt32(uint32_t& out);
    virtual bool readUInt16(uint16_t& out);
    virtual bool readUInt8(uint8_t& out);
    // Bytes up to a zero byte (consumed, not stored) or up to a read that fails.
    virtual std::string readString();
    // True when the next bytes are the magic's characters (no terminator); they are consumed.
    virtual bool expect(const std::string& magic);
    virtual bool isOk() const { return ok_; }
    // Reads size bytes; count is not used.
    virtual bool read(void* destination, uint32_t size, uint32_t count) = 0;
    // True when size bytes could be read and equal data.
    virtual bool compare(const void* data, uint32_t size);

protected:
    // How many bytes the last read delivered.
    virtual uint32_t lastReadSize() const = 0;

private:
    bool ok_ = true;
};

// Raw reads and writes on standard streams, little-endian.
// The number of bytes read.
uint32_t readBytes(std::istream& in, void* destination, uint32_t size);
// 0, or a partly filled value, when the stream ends early.
uint16_t readUInt16(std::istream& in);
uint32_t readUInt32(std::istream& in);
void readUInt32Array(std::istream& in, uint32_t count, void* destination);
// Characters up to a zero byte (consumed) or the end of the stream.
std::string readZString(std::istream& in);

void writeBytes(std::ostream& out, const void* data, uint32_t size);
void writeUInt16(std::ostream& out, uint16_t value);
void writeUInt32(std::ostream& out, uint32_t value);
void writeUInt32Array(std::ostream& out, uint32_t count, const void* data);
// Each character, no terminator; answers how many were written.
uint32_t writeChars(std::ostream& out, const std::string& text);

} // namespace zevo
