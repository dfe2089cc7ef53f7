#pragma once

#include "foundation/Error.h"
#include "foundation/Radio.h"

#include <string>

namespace zevo
{

class File;

// The process's resource cache as the layers below the editor see it; zevo::Resources (editor/) is the
// implementation. The process controller has the product's description create it without a parent, loads
// it, and owns it; the current plug-in makes its first module the cache's parent.
class ResourceCache : public Radio
{
public:
    // The current skin's entries from its "info.xml"; empty texts where they are missing.
    struct SkinCredits
    {
        std::string name;
        std::string author;
        std::string url;
    };

    explicit ResourceCache(Radio* parent = nullptr) : Radio(parent) {}

    // Reads the resources description: NoError, or ErrorImportFailed for the file.
    virtual Error load(const File& file) = 0;
    virtual SkinCredits getSkinCredits() const = 0;
};

// The process controller's resource cache: null before it was created and after it was deleted.
ResourceCache* getResources();
// Installs the process's resource cache (null removes it) and answers the one it replaces; the caller
// keeps ownership. The controller does so; tests and the stand-in host may too.
ResourceCache* setResources(ResourceCache* resources);

} // namespace zevo
