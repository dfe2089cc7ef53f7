/*
 * Walks a sample pack entry by entry, copying each entry's bytes into memory and letting SampleWav
 * read them as a stream of their own. The file form only opens the file; the stream form does all
 * the parsing. Fields are taken strictly in order, so a bad size ends the walk, while entries
 * already read are still returned.
 */
#include "sampler/SamplePack.h"

#include "foundation/File.h"
#include "foundation/IOStream.h"
#include "foundation/Logger.h"
#include "sampler/MemoryStreams.h"
#include "sampler/RegularFile.h"

#include <fstream>

namespace zevo
{

namespace
{

constexpr char packMagic[] = "Kelto.pack";

// Names come from the file: control characters would forge log lines.
std::string printable(const std::string& name)
{
    std::string text;
    for (const char c : name)
        text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return text;
}

} // namespace

std::vector<SamplePackEntry> readSamplePack(const File& file, Radio* owner)
{
    std::ifstream in;
    if (!openRegularFile(in, file))
        return {};
    return readSamplePack(in, owner, file.path());
}

std::vector<SamplePackEntry> readSamplePack(std::istream& in, Radio* owner, const std::string& source)
{
    std::vector<SamplePackEntry> entries;
    const std::streamoff begin = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(begin);
    if (begin < 0 || end < begin || !in.good())
        return entries;

    // One byte less than packMagic, whose array also counts the terminating zero that this
    // comparison leaves out.
    char magic[sizeof packMagic - 1];
    if (readBytes(in, magic, sizeof magic) < sizeof magic || !std::equal(magic, magic + sizeof magic, packMagic))
        return entries;
    in.get();

    Logger* logger = getLogger();
    for (std::string name = readZString(in); !name.empty(); name = readZString(in))
    {
        uint8_t sizeBytes[4];
        if (readBytes(in, sizeBytes, sizeof sizeBytes) < sizeof sizeBytes)
            break;
        // Each byte is widened before its shift to stay in unsigned 32-bit arithmetic: 10 27 00 00
        // (hex) gives 10000.
        const uint32_t size = uint32_t{sizeBytes[0]} | uint32_t{sizeBytes[1]} << 8 | uint32_t{sizeBytes[2]} << 16 |
                              uint32_t{sizeBytes[3]} << 24;
        const std::streamoff at = in.tellg();
        // Checked before the allocation below, so a false size cannot ask for up to 4 GiB. A
        // failed tellg() is caught first, as end - at would mean nothing.
        if (at < 0 || size > static_cast<uint64_t>(end - at))
        {
            if (logger)
                logger->log(3, "sample pack %s: entry %s claims %u bytes, the file has %llu left",
                            printable(source).c_str(), printable(name).c_str(), size,
                            static_cast<unsigned long long>(at < 0 ? 0 : end - at));
            break;
        }
        if (logger)
            logger->log(0, "loading %s (%d bytes)", printable(name).c_str(), static_cast<int>(size));

        std::vector<uint8_t> image(size);
        if (readBytes(in, image.data(), size) < size)
            break;
        // SampleWav measures a stream up to its end, so the entry needs a stream that stops where
        // the entry does.
        MemoryInputStream stream(image.data(), image.size());
        SharedObjectPtr<SampleWav> sample(new SampleWav(owner));
        // After a failed load the pack stream already stands behind this entry, so the next name
        // is still read from the right place.
        if (sample && sample->load(stream, true).isSuccess())
            entries.push_back({name, std::move(sample)});
    }
    return entries;
}

bool isSampleFile(const File& file)
{
    return Sample::filterAccepts(Sample::fileFilter, file) || Sample::filterAccepts(SampleWav::wavFileFilter, file);
}

} // namespace zevo
