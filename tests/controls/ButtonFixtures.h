#pragma once

// What the tests of the buttons, texts and small controls share: a module whose tree holds one parameter
// of each kind they bind to, and a product description that names the product.

#include "documents/Settings.h"
#include "plugin/PluginInfo.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/PluginInfoStub.h"

#include <string>

namespace zevo::test
{

// "Bypass" (bool), "Gain" (float, -24 to 24, at -6), "Voices" (1 to 16, default 4), "Mode" (three whole
// choices, the second selected), "Curve" (two float choices), "Title" (text), and what the test adds.
class ButtonTree : public ModuleTree
{
public:
    explicit ButtonTree(const std::string& more = "") : ModuleTree(entries() + more) {}

    Settings* get() { return &tree(); }

private:
    static std::string entries()
    {
        return R"(<Bypass class="ParameterValue" type="bool" name="Bypass" automatable="true" scope="module" />
<Gain class="ParameterValue" type="float" name="Gain" minval="-24" defval="0" maxval="24" value="-6" automatable="true" scope="module" />
<Voices class="ParameterValue" type="integer" name="Voices" minval="1" defval="4" maxval="16" scope="module" />
<Mode class="ParameterEnum" type="integer" name="Mode" value="1" automatable="true" scope="module"><values>
<choice value="0" display="Clean" /><choice value="1" display="Warm" /><choice value="2" display="Hot" /></values></Mode>
<Curve class="ParameterEnum" type="float" name="Curve" scope="module"><values>
<choice value="0.5" display="Soft" /><choice value="1.0" display="Hard" /></values></Curve>
<Title class="ParameterText" name="Title" value="Untitled" scope="module" />
)";
    }
};

// The product as the version line sees it; installed for its lifetime.
class NamedPluginInfo : public PluginInfoStub
{
public:
    NamedPluginInfo() : previous_(setProductDescription(this)) {}
    ~NamedPluginInfo() override { setProductDescription(previous_); }
    NamedPluginInfo(const NamedPluginInfo&) = delete;
    NamedPluginInfo& operator=(const NamedPluginInfo&) = delete;

    std::string getAboutText() const override { return "About the limiter"; }
    int32_t getCategory() const override { return 0; }

private:
    ProductDescription* previous_;
};

} // namespace zevo::test
