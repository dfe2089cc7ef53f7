/*
 * Finds the sample store by casting the resource cache, so the result is null when that object
 * does not implement SampleStore.
 */
#include "sampler/SampleStore.h"

#include "foundation/ResourceCache.h"

namespace zevo
{

SampleStore* sampleStore()
{
    return dynamic_cast<SampleStore*>(getResources());
}

} // namespace zevo
