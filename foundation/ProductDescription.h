#pragma once

#include "foundation/Preferences.h"

#include <string>

namespace zevo
{

class ResourceCache;

// What the foundation asks of the product's description (zevo::PluginInfo and the product's subclass):
// the names, the version and the registry key the process controller starts with, and the resource
// cache it owns. The description is built when the library loads and reached through the one process-wide
// pointer below.
class ProductDescription
{
public:
    ProductDescription() = default;
    ProductDescription(const ProductDescription&) = delete;
    ProductDescription& operator=(const ProductDescription&) = delete;
    virtual ~ProductDescription() = default;

    // The one-time work of the description (message texts, alerts); later calls do nothing.
    virtual void init() = 0;
    virtual std::string getSystemInfoText() const = 0;
    virtual std::string getMakerName() const = 0;
    virtual std::string getPluginName() const = 0;
    virtual std::string getVersionText() const = 0;
    // "Software\<maker>\<product>".
    virtual std::string getProductRegistryKey() const = 0;
    // The user's root for user values, else the installation values.
    virtual RegistryRoot getRegistryRoot(bool user) const = 0;
    // A new resource cache without a parent, owned by the caller (a raw pointer: the description's
    // factories keep that fixed form); null when it cannot be made.
    virtual ResourceCache* createResources() const = 0;
};

// The product's description, or null before it is installed and after its owner deleted it. Any thread
// may read it; only the library's entry points and the process controller change it.
ProductDescription* getProductDescription();
// Installs the description (null removes it) and answers the one it replaces; ownership stays with the
// caller until the process controller takes it over at its end.
ProductDescription* setProductDescription(ProductDescription* description);

// The product's entry point: a new description of the product, owned by the caller, or null. The product
// defines it (limiter/product/PluginInfo.cpp). Being called, it cannot be left out of a library the way
// an unreferenced static initialiser of a static library can: a library without it does not link.
ProductDescription* createProductDescription();
// Installs the product's description (createProductDescription) unless one is installed. The library's
// entry points (the host binding's) call it before they start the process controller, which starts
// nothing without a description.
void installProductDescription();

} // namespace zevo
