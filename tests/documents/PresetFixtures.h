#pragma once

// A presets library with modules of its own, as the plug-in gives them: each module is a bus node
// with a parameter tree that the programs find through it.

#include "documents/ParameterValue.h"
#include "documents/PresetsLibrary.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/Radio.h"
#include "tests/documents/SettingsFixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

inline const char* presetEntries()
{
    return R"(<Gain class="ParameterValue" type="float" name="Gain" minval="0" defval="0.5" maxval="1" scope="module" />
<Mode class="ParameterEnum" type="integer" name="Mode" scope="module">
  <values><choice value="0" display="Clean" /><choice value="1" display="Warm" /><choice value="2" display="Hot" /></values>
</Mode>
<Session class="ParameterValue" type="integer" name="Session" minval="0" defval="0" maxval="9" realm="host" scope="module" />
<Hidden class="ParameterValue" type="float" name="Hidden" export="false" scope="module" />
<Global class="ParameterValue" type="float" name="Global" scope="plugin" />)";
}

class PresetModule : public Radio
{
public:
    PresetModule(Radio* plugin, const std::string& entries) : plugin_(plugin)
    {
        SpecificationFile spec(entries);
        tree_ = std::make_unique<Settings>(this);
        File file(spec.path());
        tree_->load(file);
    }

    Radio* getPlugin() override { return plugin_; }
    ParameterLookup* getModuleSettings() const override { return tree_.get(); }
    Settings& tree() { return *tree_; }

    float gain() { return value<float>("Gain"); }
    void setGain(float gain, int32_t origin = ParameterMessage::originEditor)
    {
        param<float>("Gain").setValue(gain, origin);
    }

    template <class T>
    ParameterValue<T>& param(const std::string& name)
    {
        return *dynamic_cast<ParameterValue<T>*>(tree_->findParameter(name, 0));
    }
    template <class T>
    T value(const std::string& name)
    {
        return param<T>(name).getValue();
    }

private:
    Radio* plugin_;
    std::unique_ptr<Settings> tree_;
};

// The library with a number of modules, each with the test entries; programChanged selects, as the
// plug-in's does, and is recorded.
class TestLibrary : public Radio, public PresetsLibrary
{
public:
    explicit TestLibrary(int32_t modules = 1, const std::string& entries = presetEntries())
    {
        for (int32_t i = 0; i < modules; ++i)
            modules_.push_back(std::make_unique<PresetModule>(this, entries));
    }
    ~TestLibrary() override { PresetsLibrary::exit(); }

    Radio* getPlugin() override { return this; }
    int32_t getModuleCount() const override { return int32_t(modules_.size()); }
    Radio* getModule(int32_t position) const override { return modules_[size_t(position)].get(); }
    PresetModule& module(size_t position = 0) { return *modules_[position]; }

    void programChanged(int32_t position) override
    {
        changes.push_back(position);
        select(position);
    }
    void setModified(bool modified) override
    {
        modifiedCalls.push_back(modified);
        PresetsLibrary::setModified(modified);
    }

    // init, then the programs, as the plug-in starts its library.
    void start()
    {
        PresetsLibrary::init(nullptr);
        createPrograms();
    }
    // The presets named so, in order, each holding the gain of its place in the list (0.1, 0.2, ...).
    void makePresets(const std::vector<std::string>& names)
    {
        // Copies of the first while it has no category yet, so each takes only its own.
        for (size_t i = 1; i < names.size(); ++i)
            duplicatePreset(0, names[i]);
        renamePreset(0, names.front());
        for (int32_t i = 0; i < getCount(); ++i)
        {
            module().setGain(0.1f * float(i + 1));
            getPreset(i)->store();
            getPreset(i)->setModified(false);
        }
        getCurrent()->apply(Parameter::realmDefault);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (int32_t i = 0; i < getCount(); ++i)
            result.push_back(getPreset(i)->getTitle(Preset::titleFull));
        return result;
    }

    std::vector<int32_t> changes;
    std::vector<bool> modifiedCalls;

private:
    std::vector<std::unique_ptr<PresetModule>> modules_;
};

} // namespace zevo::test
