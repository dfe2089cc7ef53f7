/*
 * Tests the codec that turns bytes into Base64 text of a gzip stream and back. The decode helper
 * wraps one decodeData call and gathers its result, bytes and printed output, so that the tests
 * can compare whole outcomes. Crypto++ and zlib give an independent way to take streams apart,
 * damage them and put them together again, and the base64 and gzip programs, run as child
 * processes, check both directions against other implementations. The remaining tests cover the
 * exact encoded form, the reason printed for each kind of damage, and the limit on the inflated
 * size.
 */
#include "foundation/DataCodec.h"

#include <gtest/gtest.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::string_literals;

namespace
{

struct Decoded
{
    bool ok = false;
    std::string bytes;
    std::string output; // what went to standard output
};

// Success is judged by the returned pointer alone, so empty data must still come back as a
// non-null buffer; a null result must come with length 0. The caller owns the buffer and releases
// it with free, hence the deleter.
Decoded decode(const std::string& text, size_t limit = zevo::decodeDataLimit)
{
    Decoded result;
    // Starts at a nonzero value so that a failing call which leaves the length untouched is
    // noticed by the check for 0 below.
    size_t length = 12345;
    testing::internal::CaptureStdout();
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(zevo::decodeData(text, length, limit), &std::free);
    result.output = testing::internal::GetCapturedStdout();
    result.ok = buffer != nullptr;
    if (buffer)
        result.bytes.assign(reinterpret_cast<const char*>(buffer.get()), length);
    else
        EXPECT_EQ(length, 0u);
    return result;
}

std::string encode(const std::string& bytes)
{
    return zevo::encodeData(bytes.data(), bytes.size());
}

// The source pumps the whole input in its constructor (the true argument) and owns the filters
// passed with new, so text is complete as soon as the source exists. The false argument turns line
// breaks off.
std::string base64(const std::string& bytes)
{
    std::string text;
    CryptoPP::StringSource source(bytes, true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

std::string unbase64(const std::string& text)
{
    std::string bytes;
    CryptoPP::StringSource source(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

// The output of mt19937 is fixed by the standard, so a seed gives the same bytes in every run and
// a caller can rebuild an input by repeating its count and seed.
std::string randomBytes(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xff);
    return bytes;
}

// Runs a program by its argument vector (no shell), feeding it input; its standard output.
std::string run(std::vector<std::string> arguments, const std::string& input)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child has its ends as descriptors 0 and 1 by now, because the actions run in the order
    // they were added. If it kept a copy of in[1], it would hold its own input open and never see
    // the end of it.
    for (const int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    // These pointers lead into the strings of arguments, which is taken by value so that they are
    // writable and outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // The parent has to give up its copy of the write end, or the read loop below would not see
    // end of file after the child exits.
    close(out[1]);
    // Input is written on a second thread while this one reads. With a single thread, a large
    // input could block both sides: the child waiting for room in its output pipe, the parent for
    // room in the child's input pipe.
    std::thread writer(
        [&]
        {
            for (size_t done = 0; spawned == 0 && done < input.size();)
            {
                const ssize_t put = write(in[1], input.data() + done, input.size() - done);
                if (put <= 0)
                    break;
                done += static_cast<size_t>(put);
            }
            // Closing the write end is what tells the child that its input is complete; it happens
            // even when the spawn failed or a write stopped early.
            close(in[1]);
        });
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    writer.join();
    int status = 0;
    // The order of the conditions counts: there is no child to wait for after a failed spawn, and
    // status means something only once waitpid has returned that child.
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << arguments[0] << " failed";
    return output;
}

} // namespace

TEST(DataCodec, EncodesAsGzipLevelThreeInBase64WithoutLineBreaks)
{
    std::string repeated;
    for (int i = 0; i < 64; ++i)
        repeated += "abcabcabd";
    // The expected texts pin the encoder's exact bytes. A change of level or header fields fails
    // here even where the result would still decode correctly.
    const struct
    {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", "H4sIAAAAAAAAAwMAAAAAAAAAAAA="},
        {"hello", "H4sIAAAAAAAAA8tIzcnJBwCGphA2BQAAAA=="},
        {repeated, "H4sIAAAAAAAAA0tMSk4EoRQwOcoYZZDGAABvUDy2QAIAAA=="}, // level 6 would differ
        {std::string(1000, '\0'), "H4sIAAAAAAAAA2NgGAWjYBQMdwAAgBcLBugDAAA="},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(encode(c.bytes), c.text);
        const Decoded back = decode(c.text);
        EXPECT_TRUE(back.ok);
        EXPECT_EQ(back.bytes, c.bytes);
        EXPECT_EQ(back.output, "");
    }
    const std::string text = encode(randomBytes(5000, 1));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(DataCodec, RoundTripsAnyBytes)
{
    // The s suffix keeps the full length of a literal, so "\0"s is one zero byte and the second
    // input has four bytes; as plain C strings they would end at the zero.
    const std::string inputs[] = {
        "\0"s,
        "\xff\xfe\x00\x01"s,
        randomBytes(1, 2),
        randomBytes(70000, 3), // does not compress
        std::string(200000, 'x'),
        randomBytes(10, 4) + std::string(100000, '\0') + randomBytes(10, 5),
    };
    for (const std::string& input : inputs)
    {
        const Decoded back = decode(encode(input));
        ASSERT_TRUE(back.ok) << back.output;
        EXPECT_EQ(back.bytes, input);
    }
    // Same count and seed as above, hence the same bytes. The plain gzip header and trailer take
    // 18 bytes and a stored block adds about five, so an allowance of 100 is enough if nothing
    // grows further.
    const std::string random = randomBytes(70000, 3);
    EXPECT_LT(unbase64(encode(random)).size(), random.size() + 100)
        << "data that does not compress is stored";
}

TEST(DataCodec, TextsAreReadAndWrittenByStandardTools)
{
    const std::string inputs[] = {"", "hello", randomBytes(3000, 6),
                                  std::string(50000, 'a') + randomBytes(99, 7)};
    for (const std::string& input : inputs)
    {
        // Ours through the tools.
        EXPECT_EQ(run({"gzip", "-dc"}, run({"base64", "-d"}, encode(input))), input);
        // Theirs through ours, at other levels and with the file name stored; the tools' line breaks
        // are not Base64.
        for (const char* level : {"-1", "-6", "-9"})
        {
            const std::string compressed = run({"gzip", "-c", "-n", level}, input);
            const Decoded back = decode(run({"base64", "-w0"}, compressed));
            EXPECT_TRUE(back.ok);
            EXPECT_TRUE(back.bytes == input);
        }
        const Decoded named = decode(run({"base64", "-w0"}, run({"gzip", "-c", "-N"}, input)));
        EXPECT_TRUE(named.ok);
        EXPECT_TRUE(named.bytes == input);
        // By default the base64 tool breaks lines after 76 characters, which carry 57 bytes. The
        // two longer inputs compress to more than that and so get breaks inside the text; the
        // empty one and "hello" fit on one line.
        if (input.size() > 100)
        {
            EXPECT_FALSE(decode(run({"base64"}, run({"gzip", "-c", "-n"}, input))).ok);
        }
    }
}

// The stream with the header flag FHCRC and the header's CRC, as RFC 1952 has it.
std::string withHeaderCrc(const std::string& stream, bool right)
{
    std::string header = stream.substr(0, 10);
    header[3] = static_cast<char>(header[3] | 0x02);
    // The flag has to be set before this, since the checksum covers the changed header. Only the
    // low 16 bits are stored, low byte first, between the ten header bytes and the compressed
    // data; flipping bit 0 makes the stored value wrong.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), 10) ^ (right ? 0 : 1);
    return header + static_cast<char>(crc & 0xff) + static_cast<char>((crc >> 8) & 0xff) + stream.substr(10);
}

std::string littleEndian32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

TEST(DataCodec, AHeaderCrcIsChecked)
{
    const std::string stream = unbase64(encode("hello, hello, hello"));
    const Decoded flagged = decode(base64(withHeaderCrc(stream, true)));
    EXPECT_TRUE(flagged.ok) << flagged.output;
    EXPECT_EQ(flagged.bytes, "hello, hello, hello");
    EXPECT_EQ(decode(base64(withHeaderCrc(stream, false))).output,
              "unsuccessful!  caught unknown: Gunzip: header crc mismatch\n");
}

TEST(DataCodec, CorruptOrIncompleteTextsFailWithoutData)
{
    const std::string stream = unbase64(encode("hello, hello, hello"));
    // The offsets below rely on this layout: 10 header bytes, 11 of compressed data, 8 of trailer.
    // The CRC then starts at 21 and the length at 25, where 19 is overwritten with 18, and a cut
    // at 14 leaves four bytes of compressed data.
    ASSERT_EQ(stream.size(), 29u);
    const auto changed = [&](size_t at, char byte)
    {
        std::string copy = stream;
        copy[at] = byte;
        return base64(copy);
    };
    const std::string ten = unbase64(encode("0123456789"));
    const std::string text = encode("hello, hello, hello");
    const char* const endsInside = "Gunzip: the text ends inside the gzip stream";
    const char* const follows = "Gunzip: data follows the gzip stream";
    const char* const outside = "Base64Decoder: a character outside the Base64 alphabet";
    // The 29 bytes encode to 40 characters, the last one padding. Cutting at 24 leaves whole
    // groups of four, so the fault lies in the gzip stream, while 37 is nine groups and one
    // character over, a fault of the Base64 itself. Cases that resume at substr(8) insert a
    // character; those that resume at substr(9) replace one and keep the length.
    const struct
    {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty text", "", endsInside},
        {"not Base64 at all", "*** not data ***", outside},
        {"Base64 of plain text", base64("plain text, not compressed"), "Gunzip: incorrect header check"},
        {"trailer cut off", base64(stream.substr(0, stream.size() - 8)), endsInside},
        {"text cut short", text.substr(0, 24), endsInside},
        {"compressed data cut", base64(stream.substr(0, 14)), endsInside},
        {"wrong CRC", changed(stream.size() - 8, static_cast<char>(stream[stream.size() - 8] ^ 1)),
         "Gunzip: incorrect data check"},
        {"wrong length field", changed(stream.size() - 4, 18), "Gunzip: incorrect length check"},
        {"bytes after the stream", base64(stream + "XYZ"), follows},
        // Eight bytes more, the last four the length of all 18: still not data.
        {"a tail that ends in the whole length", base64(ten + "ABCD" + littleEndian32(18)), follows},
        {"two streams", base64(stream + unbase64(encode("second"))), follows},
        {"a character outside the alphabet", text.substr(0, 8) + "*" + text.substr(8), outside},
        {"a line break", text.substr(0, 8) + "\n" + text.substr(8), outside},
        {"a blank", text.substr(0, 8) + " " + text.substr(8), outside},
        {"a URL-safe character", text.substr(0, 8) + "-" + text.substr(9), outside},
        {"padding inside", text.substr(0, 8) + "=" + text.substr(9),
         "Base64Decoder: padding before the end of the text"},
        {"padding out of step", text + "=", "Base64Decoder: padding that does not end a group of four"},
        {"one character of a group", text.substr(0, 37),
         "Base64Decoder: the text ends inside a group of characters"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Decoded result = decode(c.text);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.output, "unsuccessful!  caught unknown: "s + c.reason + "\n");
    }

    // Missing padding is no fault.
    const Decoded unpadded = decode(text.substr(0, text.find('=')));
    // The 39 characters left end in a group of three, which still carries the last two bytes.
    EXPECT_TRUE(unpadded.ok) << unpadded.output;
    EXPECT_EQ(unpadded.bytes, "hello, hello, hello");
}

TEST(DataCodec, InflatesNoMoreThanTheLimit)
{
    const std::string zeros(1 << 20, '\0');
    const std::string text = encode(zeros);
    ASSERT_LT(text.size(), 2000u);

    EXPECT_TRUE(decode(text, zeros.size()).ok);
    // The limit is inclusive: a size equal to it passes, and one byte less fails.
    const Decoded capped = decode(text, zeros.size() - 1);
    EXPECT_FALSE(capped.ok);
    EXPECT_NE(capped.output.find("exceeds"), std::string::npos) << capped.output;

    // A length field that understates the size does not get past the limit either.
    std::string stream = unbase64(text);
    // The last four bytes now claim 16 bytes of data, low byte first, for a stream that inflates
    // to 1048576. A decoder that compared only this field with the limit of 4096 would let it
    // through.
    stream.replace(stream.size() - 4, 4, "\x10\0\0\0"s);
    EXPECT_FALSE(decode(base64(stream), 4096).ok);
}
