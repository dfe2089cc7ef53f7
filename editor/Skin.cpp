/*
 * Reads a skin's description once, at construction, and answers from memory after that; the uid
 * falls back to the name, and the name to the folder's.
 */
#include "editor/Skin.h"

#include "foundation/File.h"

namespace zevo
{

Skin::Skin(const Folder& folder, const std::string& name) : folder_(folder), name_(name)
{
    File info = folder_ + File("info.xml");
    info_.load(info); // a file that does not load leaves the description empty
}

Skin::~Skin() = default;

std::string Skin::getName() const
{
    // Fills the mutable name_ inside a const method, so the first call on an unnamed skin changes
    // the object.
    if (name_.empty())
        name_ = info_.getString("name");
    if (name_.empty())
        name_ = folder_.name();
    return name_;
}

std::string Skin::getUid() const
{
    const std::string uid = info_.getString("uid");
    return uid.empty() ? getName() : uid;
}

std::string Skin::getAuthor() const
{
    return info_.getString("author");
}

std::string Skin::getUrl() const
{
    return info_.getString("url");
}

} // namespace zevo
