#pragma once

#include "foundation/SharedObject.h"
#include "sampler/SampleWav.h"

#include <istream>
#include <string>
#include <vector>

namespace zevo
{

class File;
class Radio;

// One sample of a pack, under its name in the pack.
struct SamplePackEntry
{
    std::string name;
    // One reference, the caller's.
    SharedObjectPtr<SampleWav> sample;
};

// The samples of a sample pack, in file order: "Kelto.pack", one byte that is ignored, then entries of
// a zero-terminated name, a 32-bit little-endian size and that many bytes of a WAV file, ended by an
// empty name. An entry that does not read as WAV is skipped. An entry that claims more bytes than the
// file holds, or a file that ends inside an entry, ends the list there. No pack (no file, no magic)
// gives an empty list, without a message. The file is closed before this returns.
std::vector<SamplePackEntry> readSamplePack(const File& file, Radio* owner);
// The same from a seekable stream's position on; source names the pack in the log.
std::vector<SamplePackEntry> readSamplePack(std::istream& in, Radio* owner, const std::string& source);

// The file's extension is one of a sample's (Sample::fileFilter, SampleWav::wavFileFilter).
bool isSampleFile(const File& file);

} // namespace zevo
