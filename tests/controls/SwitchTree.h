/*
 * Writes a settings file into a test folder, loads it and builds a module from it, so that tests
 * can work with real parameters.
 */
#pragma once

// A module whose tree holds the float "Gain" (-24 to 24 dB) and the switch "About", for the overlays'
// and panels' tests.

#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "plugin/Module.h"
#include "tests/support/TestFolder.h"

#include <fstream>
#include <memory>
#include <string>

namespace zevo::test
{

class SwitchTree
{
public:
    // The temporary stream closes the file at the end of its statement, before load() opens it.
    // The module is built even when loading fails, so a test should check loaded() first.
    SwitchTree()
    {
        const std::string path = folder_.str() + "/Settings.xml";
        std::ofstream(path) << R"(<dict><file-format value="0.7" /><parameters>
<Gain class="ParameterValue" type="float" name="Gain" minval="-24" defval="0" maxval="24" value="-3" scope="module" unit="dB" />
<About class="ParameterValue" type="bool" name="About" value="false" scope="module" />
</parameters></dict>)";
        specification_ = std::make_unique<Settings>(nullptr);
        File file(path);
        loaded_ = specification_->load(file).isSuccess();
        module_ = std::make_unique<Module>(nullptr, *specification_);
    }
    ~SwitchTree() { module_.reset(); }

    bool loaded() const { return loaded_; }
    Module* module() const { return module_.get(); }
    Parameter* parameter(const std::string& name) const
    {
        // Searches the module's settings, not the specification; an unknown name gives null.
        return dynamic_cast<Parameter*>(module_->getSettings()->findParameter(name, 0));
    }

private:
    // Members are destroyed in reverse order, so the folder outlasts the settings and the module.
    TestFolder folder_;
    std::unique_ptr<Settings> specification_;
    std::unique_ptr<Module> module_;
    bool loaded_ = false;
};

} // namespace zevo::test
