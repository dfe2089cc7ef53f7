#pragma once

#include <memory>
#include <string>

namespace zevo
{

class Bitmap;

// The image of that id in the process's resource cache; null for an empty id, an id the cache does
// not know, or no cache.
std::shared_ptr<Bitmap> findSkinImage(const std::string& id);

} // namespace zevo
