#pragma once

namespace zevo
{

class Editor;

// The factory of an editor's controls, which the product's description makes for each editor
// (PluginInfo::createControlManager) and the editor owns. The control library gives it its table of
// control types.
class ControlManager
{
public:
    explicit ControlManager(Editor* editor) : editor_(editor) {}
    ControlManager(const ControlManager&) = delete;
    ControlManager& operator=(const ControlManager&) = delete;
    virtual ~ControlManager() = default;

    Editor* getEditor() const { return editor_; }

private:
    Editor* editor_;
};

} // namespace zevo
