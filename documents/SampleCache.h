#pragma once

#include <set>
#include <string>

namespace zevo
{

class Dictionary;
class Folder;

// What the presets and the plug-in ask of the process's resource cache about the samples that
// documents name. The resource cache (zevo::Resources) implements it; sampleCache() finds it.
//
// A document's "resources" entry holds a list "samples" of entries "sample" with "id" and "filename".
// A file name holding "?" names a sample inside another document: its path before the "?", the
// sample's id after it.
class SampleCache
{
public:
    virtual ~SampleCache() = default;

    // One more use of every cached sample, so loading a document that no longer names them keeps them
    // until releaseSamples.
    virtual void retainSamples() = 0;
    // One use less of every cached sample; those that nothing uses any more leave the cache.
    virtual void releaseSamples() = 0;
    // Imports every entry of the list "samples" of resources, in order; nothing without the list.
    virtual void readSamples(const Dictionary& resources) = 0;
    // Appends a list "samples" to resources with an entry for each id of the set that the cache holds;
    // with withData the samples write their data as well.
    virtual void writeSamples(Dictionary& resources, const std::set<std::string>& ids, bool withData) = 0;
    // Loads the sample that one entry of a "samples" list describes; answers the id it is kept under.
    virtual std::string importSample(const Dictionary& entry) = 0;
    // Searches the folder for missing sample files from now on.
    virtual void addFolder(const Folder& folder) = 0;
};

// The process's resource cache as a sample cache, or null when there is none (or it keeps no samples).
SampleCache* sampleCache();

} // namespace zevo
