/*
 * Looks up skin bitmaps by id in the process's resources.
 */
#include "controls/SkinImage.h"

#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Resources.h"

namespace zevo
{

std::shared_ptr<Bitmap> findSkinImage(const std::string& id)
{
    Resources* resources = processResources();
    return resources && !id.empty() ? resources->getBitmap(id) : nullptr;
}

bool readSkinImage(const Dictionary& entry, const std::string& key, std::shared_ptr<Bitmap>& image)
{
    std::string name;
    if (!entry.get(key, name))
        return false;
    // A key that names no known image still answers true, with the image set to null.
    image = findSkinImage(name);
    return true;
}

} // namespace zevo
