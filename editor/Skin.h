#pragma once

#include "documents/Dictionary.h"
#include "foundation/Folder.h"

#include <string>

namespace zevo
{

// One installed skin: a folder whose "Controls.xml" describes the panel and whose "Images" folder holds
// the images the resources document names, with its description from the folder's "info.xml" (entries
// "name", "author", "url" and "uid", each a text in its "value"; all optional). The user preference
// "DefaultSkin" and the skin menu name a skin by its uid.
class Skin
{
public:
    // Keeps both and reads "info.xml" from the folder; a missing or broken file leaves the description
    // empty and is not reported.
    explicit Skin(const Folder& folder, const std::string& name = "");
    Skin(const Skin&) = default;
    Skin& operator=(const Skin&) = default;
    virtual ~Skin();

    // The name given at construction; else the description's "name"; else the folder's own name. Found
    // once and kept.
    std::string getName() const;
    // The description's "uid", else the name.
    std::string getUid() const;
    std::string getAuthor() const;
    std::string getUrl() const;
    Folder getFolder() const { return folder_; }

private:
    Folder folder_;
    Dictionary info_;
    mutable std::string name_;
};

} // namespace zevo
