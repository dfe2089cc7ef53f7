/*
 * Places a plug-in instance's editor inside the view port that the host supplies and passes calls
 * between the two sides. The editor is built once, in the constructor, and may be missing, so the
 * methods that use it test editor_ first. setPort opens and closes it in the host's window and
 * ties the timer to that. Painting, idling and hit tests go from the host to the editor; touch and
 * release go from a control to the process, which may already be gone. Both ways of ending call
 * leaveProcess before deleteEditor.
 */
#include "editor/RTASEditor.h"

#include "documents/Parameter.h"
#include "editor/Color.h"
#include "editor/Editor.h"
#include "editor/EditorControl.h"
#include "editor/Window.h"
#include "platform/HeadlessWindowSystem.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/host/PTProcess.h"

#include <cstring>

namespace zevo
{

HostView* RTASEditor::create(PTProcess& process)
{
    return new RTASEditor(process);
}

RTASEditor::RTASEditor(PTProcess& process) : HostView(process)
{
    Plugin* plugin = process.getOwnedPlugin();
    PluginInfo* description = getPluginInfo();
    if (plugin && description)
        editor_.reset(description->createEditor(plugin, plugin->getFirstModule()));
    if (editor_)
        editor_->init();
}

RTASEditor::~RTASEditor()
{
    // Nothing may reach the editor through the process once it starts to go.
    leaveProcess();
    deleteEditor();
}

void RTASEditor::forgetProcess()
{
    // The process stops listening to the editor first, as when the view goes.
    leaveProcess();
    deleteEditor();
}

void RTASEditor::deleteEditor()
{
    // The timer stops before exit, so no tick arrives while the editor is closing. A second run,
    // as when the destructor follows forgetProcess, finds both pointers empty and does nothing.
    timer_.reset();
    if (editor_)
    {
        editor_->exit();
        editor_.reset();
    }
}

void RTASEditor::setPort(platform::ViewPort* port)
{
    // The nested call takes the whole detach path, so the old timer and window are done with
    // before open runs again.
    if (port && attached_)
        setPort(nullptr);
    if (port)
        portOrigin_ = Point(port->originHorizontal, port->originVertical);
    CCustomView::setPort(port);
    attached_ = port != nullptr;
    if (!editor_)
        return;
    if (port)
    {
        // With editor bounds starting at (0, 0) and a port origin of (10, 20), the editor opens at
        // (-10, -20).
        editor_->open(port->window, editor_->getBounds() - portOrigin_);
        if (const Window* window = editor_->getWindow(); window && window->getHandle())
            timer_ = std::make_unique<WindowTimer>(window->getHandle(), timerPeriod);
    }
    else
    {
        timer_.reset();
        editor_->close();
    }
}

void RTASEditor::draw(int32_t)
{
    if (editor_)
        editor_->paintInto(nullptr);
}

void RTASEditor::idle(int32_t value)
{
    CCustomView::idle(value);
    if (editor_)
        editor_->idle();
}

int32_t RTASEditor::capture(platform::ViewImage& image)
{
    const Window* window = editor_ ? editor_->getWindow() : nullptr;
    const auto* headless = window ? dynamic_cast<const platform::HeadlessWindow*>(window->getNative()) : nullptr;
    const platform::Image* pixels = headless ? headless->image() : nullptr;
    if (!pixels)
        return platform::errorUnsupported;
    image.width = pixels->width();
    image.height = pixels->height();
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    pixels->beginAccess();
    // Copying row by row leaves the result tightly packed at width * 4 bytes a row, however the
    // source spaces its rows.
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + size_t(y) * size_t(image.width) * 4, pixels->row(y), size_t(image.width) * 4);
    return platform::noError;
}

Radio* RTASEditor::getEditor()
{
    return editor_.get();
}

Rect RTASEditor::getEditorBounds()
{
    return editor_ ? editor_->getBounds() : Rect();
}

void RTASEditor::setEditorBounds(const Rect& bounds)
{
    if (editor_)
        editor_->setBounds(bounds);
}

int32_t RTASEditor::controlIdOf(const EditorControl* control)
{
    const Parameter* parameter = control ? control->getParameter() : nullptr;
    // The shift by one keeps 0 free for "no parameter": index 0 becomes control 1.
    return parameter ? parameter->getIndex() + 1 : 0;
}

int32_t RTASEditor::getControlIdAt(const Point& point)
{
    return editor_ ? controlIdOf(editor_->findTargetAt(point)) : 0;
}

void RTASEditor::highlightParameter(Parameter* parameter, const Colour& colour)
{
    if (editor_)
        editor_->setParameterHighlight(parameter, Color(colour[0], colour[1], colour[2], colour[3]));
}

void RTASEditor::touch(EditorControl* control)
{
    if (PTProcess* process = getProcess())
        process->touchControl(controlIdOf(control));
}

void RTASEditor::release(EditorControl* control)
{
    if (PTProcess* process = getProcess())
        process->releaseControl(controlIdOf(control));
}

} // namespace zevo
