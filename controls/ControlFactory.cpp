/*
 * Turns a dictionary entry into a control and reports the outcome. createFromDictionary reads the
 * class and parameter names, finds the parameter through the editor's settings and passes both to
 * the virtual create, which walks the table of control types. A derived factory can thus change
 * what is made while lookup, error and logging stay here. The two remaining methods wrap a debug
 * display and an information overlay.
 */
#include "controls/ControlFactory.h"

#include "controls/Control.h"
#include "controls/ControlDebugInfo.h"
#include "controls/ControlInfo.h"
#include "controls/ControlTypes.h"
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "editor/Editor.h"
#include "foundation/Logger.h"
#include "foundation/ParameterLookup.h"

namespace zevo
{

EditorControl* ControlFactory::createFromDictionary(const Dictionary& entry)
{
    const std::string className = entry.getString("class");
    if (className.empty())
        return nullptr;
    const std::string name = entry.getString("parameter");
    Editor* editor = getEditor();
    // Stays null without an editor, a name or settings, or when what is found is no Parameter;
    // create still runs then.
    Parameter* parameter = nullptr;
    if (ParameterLookup* settings = editor && !name.empty() ? editor->getSettings() : nullptr)
        parameter = dynamic_cast<Parameter*>(settings->findParameter(name, 0));

    Control* control = create(entry, className, parameter, editor);
    const std::string typeName = parameter ? parameter->getTypeName() : std::string();
    if (!control)
        throw ErrorNoSuchControlType(__PRETTY_FUNCTION__, className, typeName);
    if (Logger* logger = getLogger())
    {
        // Class A, type B and parameter C give "A<B>::C"; without a parameter it is "A::C".
        const std::string text = className + (parameter ? "<" + typeName + ">" : std::string()) + "::" + name;
        logger->log(0, "  [%p] %s ", static_cast<void*>(control), text.c_str());
    }
    return control;
}

EditorControl* ControlFactory::createDebugInfo(EditorControl* background)
{
    auto* control = dynamic_cast<Control*>(background);
    return control ? new ControlDebugInfo(getEditor(), control) : nullptr;
}

std::unique_ptr<InfoOverlay> ControlFactory::createInfoOverlay()
{
    return std::make_unique<ControlInfo>(getEditor(), Rect());
}

Control* ControlFactory::create(const Dictionary& entry, const std::string& className, Parameter* parameter,
                                Editor* editor)
{
    const ControlRequest request{entry, parameter, editor, parameter ? parameter->getTypeCode() : Parameter::typeUnknown};
    // The first row with the class name decides, even when its make returns null.
    for (const ControlType& type : controlTypes())
        if (className == type.className)
            return type.make(request);
    return nullptr;
}

} // namespace zevo
