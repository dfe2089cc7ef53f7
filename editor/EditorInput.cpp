// The editor's side of input: the messages of its bus node, the mouse routed to the controls, the
// keyboard focus, the context menu and its commands.

#include "editor/Editor.h"

#include "documents/Dictionary.h"
#include "editor/Canvas.h"
#include "editor/ControlManager.h"
#include "editor/EditorControl.h"
#include "editor/EditorOverlays.h"
#include "editor/PopupMenu.h"
#include "editor/Resources.h"
#include "editor/Window.h"
#include "foundation/Alert.h"
#include "foundation/KeyNames.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "foundation/MiniDumper.h"
#include "foundation/ParameterLookup.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "plugin/MidiMapper.h"
#include "plugin/Plugin.h"
#include "documents/Program.h"

namespace zevo
{

namespace
{

constexpr int32_t cursorArrow = 0;
constexpr int32_t cursorWait = 10;

// Flips a stored switch of the user's (absent counts as off).
void toggleUserValue(const char* name)
{
    // An absent name leaves on at false, so the first toggle of a value that was not stored yet
    // writes true. Without user preferences nothing is stored and the caller is not told.
    Preferences* user = getUserPreferences();
    if (!user)
        return;
    bool on = false;
    user->getBool(name, on);
    static_cast<void>(user->setBool(name, !on));
}

} // namespace

// Sorts a message by its type and hands it to the matching handler. True means the editor took it;
// false leaves it untaken. Without a canvas every message is refused, window messages included, so
// the handlers below run only while one exists.
bool Editor::receive(Message& message)
{
    if (!getCanvas())
        return false;

    if (auto* window = message.as<WindowMessage>())
        return receiveWindow(*window);

    if (const auto* control = message.as<ControlMessage>())
    {
        switch (control->getId())
        {
        // Commands of the editor's own menu entries arrive here from receiveRightPress, with the
        // entry's id as the value.
        case idMenuCommand:
            return receiveMenuCommand(control->getValue().asInt64());
        case idHideTooltip:
            if (help_)
                help_->hide();
            return true;
        case ControlMessage::idFocusLost:
            setFocus(nullptr);
            return true;
        default:
            return false;
        }
    }

    if (const auto* midi = message.as<MidiMessage>())
    {
        if (midi->getId() != MidiMessage::idEvent || !midiMapper_)
            return false;
        // A controller number without a mapped control changes nothing. With one, the tooltip is
        // pointed at the control before its position changes.
        if (EditorControl* target = midiMapper_->getTarget(midi->getNumber()))
        {
            if (help_)
                help_->trackControl(target);
            target->setPosition(midi->getAmount());
        }
        // False even after a control was moved: the MIDI event counts as not taken.
        return false;
    }

    if (auto* change = message.as<ParameterMessage>())
    {
        // Only the editor's own change of this parameter switches the module here. The same name
        // from another origin goes through the general checks below.
        if (change->getId() == ParameterMessage::idChanged && change->getName() == keyCurrentModule &&
            change->getOrigin() == ParameterMessage::originEditor)
        {
            setCurrentModule(change->getValue().getFirst());
            return true;
        }
        const int32_t origin = change->getOrigin();
        // Changes of other origins end here and do not reach the program.
        if (origin != ParameterMessage::originDocument && origin != ParameterMessage::originEditor)
            return false;
        ParameterLookup* settings = getSettings();
        // With no settings, parameter stays null, and the test below then stops before it
        // dereferences settings.
        const Radio* parameter = settings ? settings->findParameter(change->getName(), 0) : nullptr;
        // Only module-scoped parameters concern the current program; unknown names and other
        // scopes are refused.
        if (!parameter || settings->getParameterScope(parameter) != ParameterLookup::moduleScope)
            return false;
        Program* program = getCurrentProgram();
        return program && program->receive(*change);
    }

    if (const auto* resource = message.as<ResourceMessage>())
    {
        if (resource->getId() != ResourceMessage::idSkinFolderSet)
            return false;
        invalidateAll();
        return true;
    }

    if (const auto* system = message.as<SystemMessage>())
    {
        if (system->getId() != SystemMessage::idDisconnect)
            return false;
        // The loop walks a copy, since a control that reacts to disconnect by changing controls_
        // would otherwise invalidate the iteration.
        for (EditorControl* control : std::vector<EditorControl*>(controls_))
            control->disconnect();
        return true;
    }
    if (message.as<PluginMessage>())
        return Radio::receive(message); // the bus's own notice to tune out of its sender
    return false; // timers
}

// Runs one command of the editor's context menu. Fixed commands are matched first; what is left
// may be a skin entry, whose id is commandFirstSkin plus its position in skinIds_. An unknown
// command returns false.
bool Editor::receiveMenuCommand(int64_t command)
{
    switch (command)
    {
    case commandTooltips:
        setShowTooltips(!showTooltips_);
        return true;
    case commandCpuMeters:
        toggleUserValue("ShowCPUMeters");
        System::showMessage("Please close and re-open the plugin window for this change to take effect.", getWindow());
        return true;
    case commandDiagnostics:
        toggleUserValue("SubmitDiagnostics");
        return true;
    case commandCrashReport:
    {
        MiniDumper* dumper = getMiniDumper();
        if (!dumper)
            return false;
        System::setCursor(cursorWait);
        // The report goes without the user's identification: nothing of it is stored here.
        const bool sent = dumper->sendDump("", "");
        // The arrow comes back before the message box opens, so the user does not answer it under
        // the wait cursor.
        System::setCursor(cursorArrow);
        System::showMessage((sent ? alertCrashReportSent : alertCrashReportFailed).getText(), getWindow());
        return true;
    }
    default:
        break;
    }
    // The upper bound is checked on the difference: with three listed skins, offsets 0 to 2 are
    // accepted and 3 falls through to false. This keeps the index in switchSkin within skinIds_.
    if (command >= commandFirstSkin && command - commandFirstSkin < int64_t(skinIds_.size()))
    {
        switchSkin(size_t(command - commandFirstSkin));
        return true;
    }
    return false;
}

// Changes the skin and rebuilds the controls from the new skin's controls file. The position must
// be a valid index into skinIds_, which receiveMenuCommand has checked.
void Editor::switchSkin(size_t position)
{
    Resources* resources = processResources();
    if (!resources)
        return;
    // Held as a copy, so the uid stays valid should skinIds_ change during the rebuild.
    const std::string uid = skinIds_[position];
    // The controls file is checked before the skin changes, so a skin without one leaves both the
    // controls and their images as they are.
    const Skin* skin = resources->findSkin(uid);
    std::string name = "Controls.xml";
    if (const Preferences* machine = getSystemPreferences())
        machine->getString("ControlsXmlFile", name);
    // With no skin found the path is empty, and the test below fails on the null skin first. The
    // uid is compared as well, so a skin other than the requested one is not accepted.
    const File controls = skin ? File(skin->getFolder(), File(name)) : File();
    if (skin && skin->getUid() == uid && controls.exists())
    {
        // The order matters: the path was worked out while the skin pointer was fresh, the new
        // skin is set before its controls are loaded, and exit runs before the load, with init
        // last.
        resources->setSkin(uid);
        exit();
        loadControlsOrReport(controls);
        init();
    }
    // Reached whether or not the skin changed, so the window is redrawn in both cases.
    invalidateAll();
}

// Appends the editor's own entries after those of the control under the mouse. Skins are offered
// only when there are at least two, as there is nothing to choose otherwise.
void Editor::showContextMenu(PopupMenu& menu, const Point&)
{
    menu.addSeparator();
    menu.addItem(PopupMenu::Item(this, int32_t(commandTooltips), "Show tooltips",
                                 showTooltips_ ? PopupMenu::Item::flagChecked : 0));
    Resources* resources = processResources();
    if (!resources || resources->getSkins().size() <= 1)
        return;
    menu.addSeparator();
    PopupMenu* skins = menu.addSubmenu(PopupMenu::Item(this, int32_t(commandSkins), "Skins", 0));
    // Emptied and refilled along with the submenu, so that positions count from 0 again and entry
    // commandFirstSkin + 2 stands for skinIds_[2].
    skinIds_.clear();
    if (!skins)
        return;
    for (const Skin& skin : resources->getSkins())
    {
        const int32_t position = int32_t(skinIds_.size());
        skinIds_.push_back(skin.getUid());
        skins->addItem(PopupMenu::Item(this, int32_t(commandFirstSkin) + position, skin.getName(),
                                       skin.getUid() == resources->getSkinName() ? PopupMenu::Item::flagChecked : 0));
        if (position == 0)
            skins->addSeparator();
    }
}

// --- Mouse ---------------------------------------------------------------------------------------------

bool Editor::sendRelative(EditorControl* control, const WindowMessage& message, const Point& point, int32_t id)
{
    // A copy is changed, so the caller can send the same message on to other controls with its
    // window point intact. For a control whose corner is at (100, 50), the window point (120, 80)
    // becomes (20, 30).
    WindowMessage copy(message);
    copy.setId(id);
    copy.setPoint(point - control->getAbsoluteRect().topLeft());
    return control->receive(copy);
}

// Ends the hover: the control hears it first, then the bus, and hover_ is cleared last, so it
// still names the old control during both calls. Does nothing when no control is hovered.
void Editor::leaveHover(const WindowMessage& message, const Point& point)
{
    if (!hover_)
        return;
    EditorControl* old = hover_;
    sendRelative(old, message, point, idMouseLeft);
    ControlMessage notice(this, ControlMessage::idMouseLeft, point, MessageValue::fromPointer(old));
    transmit(notice);
    hover_ = nullptr;
}

// Offers a press to the control and keeps it as the captured one if it takes the press. From then
// on receiveMove sends it drag steps, until receiveRelease or a refused step ends the capture.
bool Editor::capture(EditorControl* control, const WindowMessage& message, const Point& point)
{
    // Set before the press is sent, so that the control's handler already finds itself captured,
    // for instance through getCapturedParameter.
    mouseCaptured_ = true;
    captured_ = control;
    pressPoint_ = point;
    if (info_)
        info_->trackControl(control);
    dragOrigin_ = point;
    const bool taken = sendRelative(control, message, point, message.getId());
    // The handler may itself have ended or replaced the capture, so a true answer alone is not
    // enough. The gesture begins only when both hold; otherwise the capture is undone.
    if (taken && captured_ == control)
    {
        controlPressed(control, point);
        return true;
    }
    captured_ = nullptr;
    mouseCaptured_ = false;
    return false;
}

// Turns a mouse move into a drag step while a control is captured, and otherwise into hover
// changes followed by the move itself. Relies on root_ being set, which receiveWindow checks
// first.
bool Editor::receiveMove(WindowMessage& message, const Point& point)
{
    active_ = true;
    if (Window* window = getWindow(); window && window->getNative())
        window->getNative()->trackLeave();

    if (EditorControl* control = captured_)
    {
        const Point movement = point - dragOrigin_;
        // The value points at the local movement, so it is valid only during this call; a receiver
        // that needs it later has to copy it.
        WindowMessage step(message.getSource(), idDragStep, this, point, MessageValue::fromPointer(const_cast<Point*>(&movement)));
        step.setButton(mouseButtons_);
        const bool taken = sendRelative(control, step, point, idDragStep);
        if (taken && captured_ == control)
        {
            // Moving the origin along makes every step relative to the last one taken: a press at
            // x = 10 followed by moves to 13 and 18 gives steps of 3 and 5, not 3 and 8.
            dragOrigin_ = point;
            const Rect rect = control->getAbsoluteRect();
            // By now pressPoint_ holds the previous point of the drag, not just the press. Entered
            // and left are therefore sent only on crossing the edge: from inside to outside gives
            // one idMouseLeft, and further moves outside give none.
            if (rect.contains(point) && !rect.contains(pressPoint_))
                sendRelative(control, message, point, idMouseEntered);
            else if (rect.contains(pressPoint_) && !rect.contains(point))
                sendRelative(control, message, point, idMouseLeft);
            pressPoint_ = point;
        }
        else
        {
            // A refused step, or a capture that changed during it, ends the drag as a button
            // release would, through the normal path, so that a control still captured gets its
            // gesture end.
            WindowMessage release(this, WindowMessage::idLeftUp, this);
            receive(release);
        }
        return true;
    }

    const Point root = point - root_->getAbsoluteRect().topLeft();
    EditorControl* target = root_->isInside(root) ? root_->findTargetAt(root) : nullptr;
    if (target && target != hover_)
    {
        // The new control is asked before the old one is told to leave. If it accepts, leaveHover
        // must run before hover_ is assigned, since it reads and clears that field. If it refuses,
        // hover_ ends up null and the next move asks it again.
        if (sendRelative(target, message, point, idMouseEntered))
        {
            leaveHover(message, point);
            hover_ = target;
            ControlMessage notice(this, ControlMessage::idMouseEntered, point, MessageValue::fromPointer(target));
            transmit(notice);
        }
        else
        {
            leaveHover(message, point);
            System::setCursor(cursorArrow);
        }
    }
    else if (!target)
    {
        // Nothing takes the mouse here: the control it came from hears that it left, so that no
        // hover highlight stays behind.
        leaveHover(message, point);
    }
    // Also reached on the move that entered the control, which thus gets idMouseEntered first and
    // then the move.
    if (hover_)
        sendRelative(hover_, message, point, message.getId());
    return true;
}

bool Editor::receiveLeftPress(WindowMessage& message, const Point& point)
{
    setMouseButtons(WindowMessage::buttonLeft, 1);
    // A move to the press point is played first, so that hover_ names the control under this press
    // even when no move preceded it.
    WindowMessage move(this, WindowMessage::idMouseMove, this, point, MessageValue());
    receive(move);
    if (!hover_)
        return false;
    return capture(hover_, message, point);
}

// Offers the press to the hovered control, and opens the context menu only if it is refused. The
// command chosen goes to the owner of its entry, or to the editor when the entry has no owner.
bool Editor::receiveRightPress(WindowMessage& message, const Point& point, const Point& root)
{
    setMouseButtons(WindowMessage::buttonRight, 1);
    WindowMessage move(this, WindowMessage::idMouseMove, this, point, MessageValue());
    receive(move);
    // The control is asked once, in its own coordinates: asking first in the window's would let a
    // control that takes right presses take this one twice.
    if (hover_)
    {
        EditorControl* control = hover_;
        if (capture(control, message, point))
            return true;
    }

    // Over empty space the background serves as the menu's owner; it may be null too, and then the
    // menu holds only the editor's entries.
    if (!hover_)
        hover_ = background_;
    EditorControl* owner = hover_;
    PopupMenu menu(1);
    if (owner)
        owner->showContextMenu(&menu, point - owner->getAbsoluteRect().topLeft());
    showContextMenu(menu, root);
    // The editor may be destroyed while the menu is open. The weak pointer is a local and can
    // still be asked afterwards; once it has expired, no member may be touched.
    const std::weak_ptr<const void> alive = lifeToken_;
    const PopupMenu::Item* chosen = menu.show(getWindow(), root, 0, true);
    if (alive.expired())
        return false;
    // The button is marked as up here, because this path ends without waiting for a release
    // message.
    setMouseButtons(WindowMessage::buttonRight, 0);
    if (!chosen)
        return false;
    // The entry's owner may be gone with the tree a command replaced meanwhile: only the owner's
    // address is used, and only while it is still a control of this editor.
    Radio* target = chosen->owner;
    const int64_t id = chosen->id;
    if (target == this || !target)
    {
        // Goes through receive, which passes it to receiveMenuCommand.
        ControlMessage command(this, idMenuCommand, root, MessageValue::fromInt64(id));
        return receive(command);
    }
    for (EditorControl* control : controls_)
        if (control == target)
        {
            ControlMessage command(this, idMenuCommand, root - control->getAbsoluteRect().topLeft(),
                                   MessageValue::fromInt64(id));
            return control->receive(command);
        }
    return false;
}

// Ends a press of either button. The tooltip is hidden first, then a captured control gets the
// release and its gesture end; without one, info_ stops tracking and the release is refused.
bool Editor::receiveRelease(WindowMessage& message, const Point& point)
{
    setMouseButtons(message.getId() == WindowMessage::idLeftUp ? WindowMessage::buttonLeft : WindowMessage::buttonRight,
                    0);
    mouseCaptured_ = false;
    if (help_)
        help_->hide();
    if (EditorControl* control = captured_)
    {
        sendRelative(control, message, point, message.getId());
        controlReleased(control, point);
        // Cleared last, so that getCapturedParameter still answers with the control's parameter
        // while the release and the gesture end are handled.
        captured_ = nullptr;
        return true;
    }
    if (info_)
        info_->untrack();
    return false;
}

bool Editor::receiveDrop(WindowMessage& message, const Point& point)
{
    // The control that asked for the focus has the first and final say: if it refuses the drop,
    // neither the control under the point nor the plugin is asked.
    if (focusRequest_)
        return focusRequest_->receive(message);
    const Point root = point - root_->getAbsoluteRect().topLeft();
    // A refusal by the control under the point, or no control there, passes the drop on to the
    // plugin.
    if (EditorControl* target = root_->isInside(root) ? root_->findTargetAt(root) : nullptr)
        if (sendRelative(target, message, point, message.getId()))
            return true;
    return plugin_ && plugin_->receive(message);
}

// Routes window messages by id: mouse to the hovered or captured control, drags and drops to the
// tree and then the plugin, the rest to the editor itself. Without a root control all are refused.
bool Editor::receiveWindow(WindowMessage& message)
{
    if (!root_)
        return false;
    const Point point = message.getPoint();
    const Point root = point - root_->getAbsoluteRect().topLeft();
    switch (message.getId())
    {
    case WindowMessage::idMouseMove:
        return receiveMove(message, point);
    case WindowMessage::idLeftDown:
    case WindowMessage::idLeftDoubleClick:
        return receiveLeftPress(message, point);
    case WindowMessage::idRightDown:
    case WindowMessage::idRightDoubleClick:
        return receiveRightPress(message, point, root);
    case WindowMessage::idLeftUp:
    case WindowMessage::idRightUp:
        return receiveRelease(message, point);
    case WindowMessage::idFocusGained:
        active_ = true;
        return false;
    case WindowMessage::idFocusLost:
        // The mouse may leave no further trace once the window is inactive, so the hover is ended
        // here, before active_ is cleared.
        leaveHover(message, point);
        active_ = false;
        return false;
    case idSecondWheel:
    case WindowMessage::idMouseWheel:
    {
        EditorControl* control = hover_;
        if (!control)
            return false;
        // A wheel turn has no press or release of its own, so each one is wrapped in a complete
        // gesture; listeners see a begin and an end around the change.
        controlPressed(control, point);
        const bool taken = sendRelative(control, message, point, message.getId());
        controlReleased(control, point);
        return taken;
    }
    case idRepaint:
        // A null value asks for the whole editor to be redrawn.
        if (const auto* rect = static_cast<const Rect*>(message.getValue().getPointer()))
            addDirtyRect(*rect);
        else
            addDirtyRect(getBounds());
        return true;
    case WindowMessage::idMeasureItem:
    case WindowMessage::idDrawItem:
        return captured_ && captured_->receive(message);
    case WindowMessage::idDragOver: // the drag entered
        return true;
    case WindowMessage::idDragAccepted: // the drag moves over the editor
    {
        WindowMessage copy(message);
        copy.setPoint(root);
        if (root_->receive(copy))
            return true;
        return plugin_ && plugin_->receive(message);
    }
    case WindowMessage::idDragLeft:
        // All controls are told, not just one under the mouse, since the message carries no point.
        // The copy of the list keeps the loop valid if a handler changes controls_.
        for (EditorControl* control : std::vector<EditorControl*>(controls_))
        {
            WindowMessage left(message.getSource(), WindowMessage::idDragLeft, this);
            control->receive(left);
        }
        return false;
    case WindowMessage::idHostDrop:
    case WindowMessage::idDrop:
        return receiveDrop(message, point);
    case idRunIdle:
        idle();
        return true;
    case idForwardEvent:
        return forwardWindowEvent(message.getValue().getPointer());
    case idFilterEvent:
        return filterWindowEvent(message.getValue().getPointer());
    case idDeviceContext:
        // The pointer is stored even when null, but a null one is not passed on to the canvas.
        deviceContext_ = static_cast<platform::DrawContext*>(message.getValue().getPointer());
        if (Canvas* canvas = getCanvas(); canvas && deviceContext_)
            canvas->setContext(deviceContext_);
        return false;
    default:
        return hover_ && sendRelative(hover_, message, point, message.getId());
    }
}

// --- Focus and gestures ------------------------------------------------------------------------------

void Editor::setFocus(EditorControl* control)
{
    if (control == focusRequest_)
        return;
    if (focusRequest_ && focused_)
    {
        ControlMessage lost(this, ControlMessage::idFocusLost);
        focused_->receive(lost);
    }
    EditorControl* holder = control;
    // Climbs from the control itself towards the root and ends with null when no control on the
    // way has a thumbnail.
    while (holder && !holder->hasThumbnail())
        holder = holder->getParentControl();
    focusRequest_ = control;
    if (holder)
    {
        ControlMessage gained(this, ControlMessage::idFocusGained);
        holder->receive(gained);
        focused_ = holder;
        return;
    }
    if (focused_)
    {
        ControlMessage lost(this, ControlMessage::idFocusLost);
        focused_->receive(lost);
    }
    // With no holder found, the control itself is kept without being sent idFocusGained; for a
    // null control this clears the field.
    focused_ = control;
}

bool Editor::hasKeyboardFocus() const
{
    const Window* window = getWindow();
    if (!getCanvas() || !window)
        return false;
    // active_ is also set by a mouse move, so a mouse over the editor counts as focus until the
    // window reports that it lost it.
    return active_ || window->hasFocus();
}

// Null when no control is captured or when the captured one has no bound parameter.
Parameter* Editor::getCapturedParameter() const
{
    return captured_ ? captured_->getParameter() : nullptr;
}

// Announces on the bus that the user has taken hold of the control, which travels as a pointer in
// the message. Each call is to be matched by controlReleased, as capture with receiveRelease and
// the wheel case do.
void Editor::controlPressed(EditorControl* control, const Point& point)
{
    ControlMessage notice(this, ControlMessage::idGestureBegin, point, MessageValue::fromPointer(control));
    transmit(notice);
}

void Editor::controlReleased(EditorControl* control, const Point& point)
{
    ControlMessage notice(this, ControlMessage::idGestureEnd, point, MessageValue::fromPointer(control));
    transmit(notice);
}

bool Editor::forwardWindowEvent(void* event)
{
    if (!hover_)
        return false;
    // The event pointer is passed through as it came. There is no mouse point to translate, so the
    // control gets the message directly and not through sendRelative.
    WindowMessage forwarded(this, idForwardEvent, this, Point(), MessageValue::fromPointer(event));
    return hover_->receive(forwarded);
}

// Answers false whatever the event, so idFilterEvent is always reported as not taken.
bool Editor::filterWindowEvent(void*)
{
    return false;
}

} // namespace zevo
