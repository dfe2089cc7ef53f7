/*
 * Fetches the process's resource object and casts it to the sample interface.
 */
#include "documents/SampleCache.h"

#include "foundation/ResourceCache.h"

namespace zevo
{

SampleCache* sampleCache()
{
    return dynamic_cast<SampleCache*>(getResources());
}

} // namespace zevo
