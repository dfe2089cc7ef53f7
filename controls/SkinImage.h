#pragma once

#include <memory>
#include <string>

namespace zevo
{

class Bitmap;
class Dictionary;

// The image of that id in the process's resource cache; null for an empty id, an id the cache does
// not know, or no cache.
std::shared_ptr<Bitmap> findSkinImage(const std::string& id);
// The image that the entry names under the key, as findSkinImage finds it; false, the image unchanged,
// when the entry has no such key.
bool readSkinImage(const Dictionary& entry, const std::string& key, std::shared_ptr<Bitmap>& image);

} // namespace zevo
