#pragma once

#include "editor/EditorOverlays.h"

#include <memory>

namespace zevo
{

class Dictionary;
class Editor;
class EditorControl;

// The factory of an editor's controls, which the product's description makes for each editor
// (PluginInfo::createControlManager) and the editor owns. The control library gives it its table of
// control types; this base makes nothing.
class ControlManager
{
public:
    explicit ControlManager(Editor* editor) : editor_(editor) {}
    ControlManager(const ControlManager&) = delete;
    ControlManager& operator=(const ControlManager&) = delete;
    virtual ~ControlManager() = default;

    Editor* getEditor() const { return editor_; }

    // The control for one entry of the controls file, on the heap, for the caller to own; null when
    // the entry names no class. Throws a zevo::Error for a class the factory does not make.
    virtual EditorControl* createFromDictionary(const Dictionary& entry)
    {
        static_cast<void>(entry);
        return nullptr;
    }
    // With the CPU meters shown: the container that shows them around the background, which becomes
    // its child, with the plug-in's meters handed to its gauges; null when the factory has none, and
    // the background stays the root.
    virtual EditorControl* createDebugInfo(EditorControl* background)
    {
        static_cast<void>(background);
        return nullptr;
    }
    // The editor's information overlay; null when the factory has none.
    virtual std::unique_ptr<InfoOverlay> createInfoOverlay() { return nullptr; }

private:
    Editor* editor_;
};

} // namespace zevo
