#pragma once

#include "foundation/File.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Sample;

// What zones ask of the process's resource cache about the samples they play. The resource cache
// (zevo::Resources) implements it; sampleStore() finds it.
//
// Uses: every operation that answers a sample or an id with "one use" adds a use that the caller gives
// up with releaseSample; the last use removes the sample from the store.
class SampleStore
{
public:
    virtual ~SampleStore() = default;

    // The sample under the id, or null; no use is added.
    virtual Sample* findSample(const std::string& id) const = 0;
    // One use of the sample under the id, loading the file when the id is new; null when there is none.
    virtual Sample* registerSample(const std::string& id, const File& file) = 0;
    virtual void releaseSample(const std::string& id) = 0;
    // The file the user handed over (a drop), read where it is when it is a regular file within the
    // size limit of sample files: one use of it under a new id (the id of an entry of the same file when
    // there is one); empty when it does not load.
    virtual std::string addFile(const File& file) = 0;
    // One use of a copy of the sample converted to the rate, kept under an id of its own that answers
    // the same copy for the same source and rate; empty for an unknown id or a rate below 1.
    virtual std::string getSampleForRate(const std::string& id, int32_t rate) = 0;
    // The file the sample under the id came from; an empty file for an unknown id.
    virtual File getSampleFile(const std::string& id) const = 0;
};

// The process's resource cache as a sample store, or null.
SampleStore* sampleStore();

} // namespace zevo
