#pragma once

#include "editor/ControlManager.h"
#include "foundation/Error.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Control;
class Dictionary;
class Editor;
class Parameter;

// The factory of the controls of the framework's library: one control for one entry of the skin's
// controls file, of the class its "class" names (compared exactly) and, for the classes made for
// several kinds of value, of the kind its "parameter" has. The classes and how each is made are the
// rows of the table in controls/ControlTypes.cpp. What it does not make is a zevo::ErrorNoSuchControlType
// ("Unknown control type " with the class and, in angle brackets, the parameter's type name; "ENSCT"). A product's factory derives from this one, makes
// its own classes in create and hands the others on to it.
class ControlFactory : public ControlManager
{
public:
    using ControlManager::ControlManager;

    // Null for an entry without a class. Otherwise the control of the table for the class and the
    // parameter the entry names (looked up by name in any section of the editor's tree; it may be
    // missing), logged at level 0 with its address, class, type and parameter name. Throws
    // ErrorNoSuchControlType when the table makes nothing for them.
    EditorControl* createFromDictionary(const Dictionary& entry) override;
    // The CPU gauges (zevo::ControlDebugInfo) around the background.
    EditorControl* createDebugInfo(EditorControl* background) override;
    // The information overlay (zevo::ControlInfo).
    std::unique_ptr<InfoOverlay> createInfoOverlay() override;

    // The table's control for the class and the parameter (null for none), on the heap, or null.
    virtual Control* create(const Dictionary& entry, const std::string& className, Parameter* parameter,
                            Editor* editor);
};

} // namespace zevo
