#include "controls/SkinImage.h"

#include "editor/Bitmap.h"
#include "editor/Resources.h"

namespace zevo
{

std::shared_ptr<Bitmap> findSkinImage(const std::string& id)
{
    Resources* resources = processResources();
    return resources && !id.empty() ? resources->getBitmap(id) : nullptr;
}

} // namespace zevo
