#pragma once

#include <functional>

namespace zevo
{

class File;

// Whether a file is one the sampler imports (its import and WAV filters). The sampler installs the test;
// until it does, no file is a sample file.
bool isSampleFileType(const File& file);
// Installs the test (an empty one removes it); main thread, before plug-ins ask.
void setSampleFileTypeTest(std::function<bool(const File&)> test);

} // namespace zevo
