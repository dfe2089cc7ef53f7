/*
 * Builds a tree of controls from a controls file, shows it in a native child window and repaints
 * the parts that were invalidated. Rectangles collect in a locked list until idle hands them to
 * redraw, which paints through the root control and then delivers messages posted by other
 * threads. The root owns its tree, while the flat control list and the role pointers only borrow
 * from it, so clearControls drops the borrowed pointers before the owners. The constructor loads
 * the controls, init sorts and initialises them, and open and close may then alternate.
 */
#include "editor/Editor.h"

#include "documents/Dictionary.h"
#include "editor/CPUGauges.h"
#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/ControlManager.h"
#include "editor/DragDropTarget.h"
#include "editor/EditorControl.h"
#include "editor/EditorOverlays.h"
#include "editor/Resources.h"
#include "editor/SafeDelete.h"
#include "editor/Window.h"
#include "foundation/Alert.h"
#include "foundation/Globals.h"
#include "foundation/KeyNames.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/ActivityMeter.h"
#include "plugin/MidiMapper.h"
#include "plugin/audio/Engine.h"

#include <algorithm>
#include <exception>

namespace zevo
{

namespace
{

// Without a logger the text is dropped.
void logText(int32_t level, const std::string& text)
{
    if (Logger* logger = getLogger())
        logger->logText(level, text);
}

} // namespace

// The module is handed to the bus as this editor's parent, and getParentModule later gets it back
// by a cast.
Editor::Editor(Plugin* plugin, const Module* module)
    : Radio(const_cast<Module*>(module)), plugin_(plugin), dropTarget_(std::make_unique<DragDropTarget>(this))
{
    Preferences* user = getUserPreferences();
    bool show = true;
    // Only a stored false stops the setup here; a missing value or a stored true goes on. After
    // this return the mapper, the control manager and the overlay stay null, which is why later
    // methods test for them.
    if (user && user->getBool("ShowEditor", show) && !show)
    {
        shown_ = false;
        return;
    }
    int32_t rate = 0;
    if (user && user->getInt("EditorRedrawRate", rate))
        redrawRate.store(rate);
    if (user)
    {
        user->getBool("ShowCPUMeters", showCPUMeters_);
        user->getInt("KnobMode", knobMode_);
    }

    midiMapper_ = std::make_unique<MidiMapper<EditorControl*>>(this);
    if (PluginInfo* description = getPluginInfo())
        controlManager_.reset(description->createControlManager(this));
    // The overlay must exist before the controls load, because createControls connects the
    // "special::textdisplay" control to it.
    if (controlManager_)
        info_ = controlManager_->createInfoOverlay();

    // The default name stands unless the installation stores another one; the skin then turns the
    // name into the file to read.
    std::string controls = "Controls.xml";
    if (const Preferences* machine = getSystemPreferences())
        machine->getString("ControlsXmlFile", controls);
    File file(controls);
    if (const Resources* resources = processResources())
        file = resources->getSkinFile(file);
    if (!loadControlsOrReport(file))
        return; // reported there, once

    if (user)
        user->getBool("ShowTooltips", showTooltips_);
    // Comes after the load because the switch acts on the help display, which createControls has
    // only just found.
    setShowTooltips(showTooltips_);

    // Tuning in comes last, when the controls that the messages concern have been built. A failed
    // load returns earlier and so leaves the editor tuned in to none of these.
    for (Radio* station : {static_cast<Radio*>(plugin_), static_cast<Radio*>(getResources())})
        if (station)
            tuneIn(station);
    tuneIn(std::string(keyCurrentModule));
    logText(2, "editor constructed");
}

Editor::~Editor()
{
    // Parameter and resource messages may arrive on other threads: no delivery may reach a half-destroyed
    // editor, so the connections go before anything else.
    cutConnections();
    // Closing precedes clearing the ring because postMessage drops whatever is posted once the
    // window is gone.
    close();
    clearMessages();
    if (showCPUMeters_ && plugin_)
    {
        plugin_->removeCPUMeter(Plugin::meterEngine);
        plugin_->removeCPUMeter(Plugin::meterMidi);
    }
    clearControls();
    info_.reset();
    controlManager_.reset();
    midiMapper_.reset();
}

// The sort also runs the root's init, so the controls built in the constructor are initialised
// here and not there.
void Editor::init()
{
    Radio::init();
    sortControls();
}

Radio* Editor::getPlugin()
{
    return plugin_;
}

// --- Window life -----------------------------------------------------------------------------------

void Editor::open(platform::WindowHandle parent, const Rect& bounds)
{
    if (hasWindow() || getCanvas())
        close();
    // Empty bounds keep the size that createControls took from the background control.
    if (!bounds.isEmpty())
        setBounds(bounds);
    auto* canvas = new Canvas(bounds_);
    auto* window = new Window(parent, bounds_, this);
    // Canvas and window are joined before either pointer is stored, since other threads test these
    // pointers in addDirtyRect and postMessage and would otherwise find a half-made pair.
    canvas->attachWindow(window);
    canvas_.store(canvas);
    window_.store(window);
    dropTarget_->registerWindow(window);
    mouseButtons_ = 0;
    if (Logger* logger = getLogger())
        logger->log(1, "opening editor\n  [%p] Canvas\n  [%p] Window\n  [%p] Parent", static_cast<void*>(canvas),
                    static_cast<void*>(window), parent);
    if (info_)
        info_->startTimer();
    // Has an effect only after the canvas is stored, as invalidate ignores calls without one.
    invalidate(getBounds());
}

void Editor::close()
{
    if (info_)
        info_->stopTimers();
    // Waits for a repaint in progress, which uses both objects, and keeps the next one out until
    // they are gone.
    const CriticalSection::Guard guard(paintLock_);
    safeDelete(canvas_);
    if (Window* window = window_.load())
    {
        // No drag reaches a window that is going.
        dropTarget_->revokeWindow(window);
        window->setUserData(nullptr);
        safeDelete(window_);
    }
}

void Editor::enableWindow(bool enabled)
{
    if (Window* window = getWindow())
        window->setEnabled(enabled);
}

// Sorts each pair of edges, so left 100 and right 20 become left 20 and right 100: the same area
// with a positive width.
void Editor::setBounds(const Rect& bounds)
{
    bounds_ = Rect(Point(std::min(bounds.left, bounds.right), std::min(bounds.top, bounds.bottom)),
                   Point(std::max(bounds.left, bounds.right), std::max(bounds.top, bounds.bottom)));
}

Rect Editor::getBounds() const
{
    return bounds_.atOrigin();
}

// --- Repainting --------------------------------------------------------------------------------------

void Editor::invalidate(const Rect& rect)
{
    if (getCanvas() && !rect.isEmpty())
        addDirtyRect(rect);
}

void Editor::invalidateAll()
{
    invalidate(getBounds());
}

// Keeps the list free of nested entries. With (0,0)-(10,10) waiting, adding (2,2)-(5,5) changes
// nothing, while adding (0,0)-(20,20) removes the old entry and takes its place. The early return
// loses no area even after an erase, because the erased entry lay inside the new rectangle, which
// itself lies inside the entry found.
void Editor::addDirtyRect(const Rect& rect)
{
    if (!canvas_.load() || rect.isEmpty())
        return;
    const CriticalSection::Guard guard(dirtyLock_);
    for (auto entry = dirty_.begin(); entry != dirty_.end();)
    {
        if (entry->contains(rect))
            return;
        entry = rect.contains(*entry) ? dirty_.erase(entry) : std::next(entry);
    }
    dirty_.push_back(rect);
}

// Unlike addDirtyRect this asks for no canvas and compares with no entry, so duplicates and nested
// rectangles may enter the list, and they may gather while the editor is closed.
void Editor::appendDirtyRect(const Rect& rect)
{
    if (!rect.isNotNull())
        return;
    const CriticalSection::Guard guard(dirtyLock_);
    dirty_.push_back(rect);
}

void Editor::appendDirtyRects(const std::vector<Rect>& rects)
{
    const CriticalSection::Guard guard(dirtyLock_);
    for (const Rect& rect : rects)
        if (rect.isNotNull())
            dirty_.push_back(rect);
}

std::vector<Rect> Editor::getDirtyRects() const
{
    const CriticalSection::Guard guard(dirtyLock_);
    return dirty_;
}

void Editor::idle()
{
    try
    {
        // The engine goes first, so that what it invalidates can still be painted in this tick.
        if (const Module* module = getParentModule())
            if (Engine* engine = module->getEngine())
                engine->idle();
        // Only the flag is taken under the lock. Holding it into redraw would reverse the order of
        // paint lock first, dirty lock second.
        bool dirty = false;
        {
            const CriticalSection::Guard guard(dirtyLock_);
            dirty = !dirty_.empty();
        }
        // The empty clip selects the dirty list. As redraw is also what drains the ring, a tick
        // with nothing dirty delivers no posted messages.
        if (const Canvas* canvas = getCanvas(); canvas && hasWindow() && dirty)
            redraw(canvas->getContext(), Rect());
    }
    catch (...)
    {
        logText(3, "Editor::idle called with no engine");
    }
}

void Editor::redraw(platform::DrawContext* context, const Rect& clip)
{
    Canvas* canvas = getCanvas();
    if (!canvas)
        return;
    {
        const CriticalSection::Guard painting(paintLock_);
        // The editor's gauge counts the repaints.
        ActivityMeter* meter = gauges_ ? gauges_->getActivityMeter(CPUGauges::editorGauge) : nullptr;
        if (meter)
            meter->begin();
        // The last context given is remembered, so a call with null paints into the one used
        // before.
        if (context)
            deviceContext_ = context;
        if (deviceContext_)
            canvas->setContext(deviceContext_);
        if (clip.isEmpty())
        {
            // Swapping empties the shared list at once and frees the lock before painting. A
            // rectangle invalidated during the painting lands in the new list and waits for the
            // next repaint.
            std::vector<Rect> rects;
            {
                const CriticalSection::Guard guard(dirtyLock_);
                rects.swap(dirty_);
            }
            Rect area;
            for (const Rect& rect : rects)
                area = area.unionWith(rect);
            // Compares the cost of one large repaint with several small ones. For 3 rectangles the
            // limit is 6: with 5 controls under the union it is painted once, with 6 each
            // rectangle is painted alone. An empty list gives a limit of 0, which no count is
            // below, so the loop over no rectangles paints nothing.
            const auto under = std::count_if(controls_.begin(), controls_.end(), [&](EditorControl* control)
                                             { return control->getAbsoluteRect().intersects(area); });
            if (under < 2 * std::ptrdiff_t(rects.size()))
                paint(*canvas, area);
            else
                paint(*canvas, rects);
        }
        else
        {
            paint(*canvas, clip);
        }
        canvas->flush();
        if (meter)
            meter->end();
    }
    // Stands outside the block so that the paint lock is released before the ring lock is taken.
    drainMessages();
}

void Editor::paint(Canvas& canvas, const std::vector<Rect>& rects)
{
    // The whole editor is queued instead of the single rectangles, which redraw has already taken
    // out of the list.
    if (!paintEach(canvas, rects))
        addDirtyRect(getBounds());
}

void Editor::paint(Canvas& canvas, const Rect& rect)
{
    if (!paintEach(canvas, {&rect, 1}))
        addDirtyRect(rect); // the area waits for a later repaint
}

// Root and window are checked before the first rectangle, so false means that nothing was painted
// and the caller can queue the area again without painting any part twice.
bool Editor::paintEach(Canvas& canvas, std::span<const Rect> rects)
{
    if (!root_ || !hasWindow())
        return false;
    canvas.resetClip();
    for (const Rect& rect : rects)
        if (rect.width() != 0 && rect.height() != 0)
        {
            canvas.beginPaint(rect, true);
            root_->render(canvas, rect);
            canvas.endPaint();
        }
    // Rendering may leave origin and clip changed; the canvas is handed back without either.
    canvas.resetOrigin();
    canvas.resetClip();
    return true;
}

void Editor::paintInto(platform::DrawContext* context)
{
    if (!context)
    {
        invalidate(getBounds());
        return;
    }
    // A temporary canvas leaves the editor's own canvas and the dirty list untouched, so waiting
    // rectangles are still painted by the next idle.
    Canvas canvas(getWindow(), context);
    paint(canvas, getBounds());
}

// --- Messages from other threads -------------------------------------------------------------------

void Editor::postMessage(const Message& message, Radio* target)
{
    if (!hasWindow())
        return;
    // The sender may destroy its message as soon as this returns, since the ring holds a clone,
    // made before the lock to keep the locked time short. The target is kept as a plain pointer
    // and must live until its entry is delivered or cleared.
    std::unique_ptr<Message> copy(message.clone());
    const CriticalSection::Guard guard(ringLock_);
    // A full ring replaces its oldest entry, which deletes that message.
    ring_.push_back(Posted(std::move(copy), target));
}

// The count is fixed at the start: with 3 entries waiting, a first delivery that posts 2 more
// still leaves those 2 for the next drain. The second condition guards against a delivery that
// clears the ring. Other threads that post wait until the drain ends.
void Editor::drainMessages()
{
    const CriticalSection::Guard guard(ringLock_);
    // Each entry leaves the ring before its delivery, so a delivery that posts again (and so may push
    // an old entry out of a full ring) never deletes the message being delivered.
    for (size_t waiting = ring_.size(); waiting > 0 && !ring_.empty(); --waiting)
    {
        Posted entry = std::move(ring_.front());
        ring_.pop_front();
        entry.first->setSource(this);
        // An entry without a target is simply deleted here.
        if (entry.second)
            entry.second->receive(*entry.first);
    }
}

void Editor::clearMessages()
{
    const CriticalSection::Guard guard(ringLock_);
    ring_.clear();
}

int32_t Editor::getQueuedMessageCount() const
{
    const CriticalSection::Guard guard(ringLock_);
    return int32_t(ring_.size());
}

// --- Controls ------------------------------------------------------------------------------------------

void Editor::addControl(EditorControl* control)
{
    controls_.push_back(control);
}

// Removes each occurrence of the pointer and deletes no control; one that is not in the list
// changes nothing.
void Editor::removeControl(EditorControl* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// The highest z-order comes first, so the background with its 255 leads the list that findTargetAt
// searches from the front.
void Editor::sortControls()
{
    std::stable_sort(controls_.begin(), controls_.end(), [](const EditorControl* a, const EditorControl* b)
                     { return a->getZOrder() > b->getZOrder(); });
    if (root_)
        root_->init();
}

// The control list is emptied along with the old tree, so the new tree's controls have to be in
// the list by a later addControl.
void Editor::setRootControl(std::unique_ptr<EditorControl> root)
{
    clearControls();
    root_ = std::move(root);
}

void Editor::forgetControls()
{
    // The plug-in was given meters that come from the gauges, so it must let go of them before the
    // gauges are deleted with the tree.
    if (gauges_ && plugin_)
    {
        plugin_->removeCPUMeter(Plugin::meterEngine);
        plugin_->removeCPUMeter(Plugin::meterMidi);
    }
    gauges_ = nullptr;
    hover_ = nullptr;
    captured_ = nullptr;
    mouseCaptured_ = false;
    focused_ = nullptr;
    focusRequest_ = nullptr;
    background_ = nullptr;
    if (help_)
    {
        help_->disable();
        help_->cancel();
    }
    help_ = nullptr;
    if (info_)
        info_->setDisplay(nullptr);
    // Walks a copy of the assignments, because assign may change the mapper's own map during the
    // loop.
    if (midiMapper_)
        for (const auto& [controller, target] : std::map<int32_t, EditorControl*>(midiMapper_->getAssignments()))
            midiMapper_->assign(controller, nullptr);
}

// The order matters: first the role pointers, then the list, and only then the owners, so no
// pointer outlives its control.
void Editor::clearControls()
{
    forgetControls();
    while (!controls_.empty())
        removeControl(controls_.back());
    root_.reset();
    unattached_.clear();
}

// The first hit ends the search, even if that control answers null.
EditorControl* Editor::findTargetAt(const Point& point)
{
    for (EditorControl* control : controls_)
    {
        const Point local = point - control->getAbsoluteRect().topLeft();
        if (control->isInside(local))
            return control->findTargetAt(local);
    }
    return nullptr;
}

EditorControl* Editor::findControl(const std::string& id, int32_t n) const
{
    // The counter drops only when the id matches. With ids a, b, b and n = 1, the first b lowers n
    // to 0 and the second is returned; a negative n finds nothing.
    for (EditorControl* control : controls_)
        if (control->getId() == id && n-- == 0)
            return control;
    return nullptr;
}

// Several controls may show the same parameter, so the search does not stop at the first.
void Editor::setParameterHighlight(Parameter* parameter, const Color& color)
{
    for (EditorControl* control : controls_)
        if (control->getParameter() == parameter)
            control->setHighlightColor(color);
}

// The old tree is gone before the file is read, so a file that does not load leaves no controls.
// What createControls throws passes through to loadControlsOrReport.
bool Editor::loadControls(const File& file)
{
    logText(2, "loading editor specification from " + file.path());
    clearControls();
    File source(file);
    Dictionary description;
    if (description.load(source))
    {
        errorLogged_ = false;
        createControls(description, nullptr);
        return true;
    }
    if (Logger* logger = getLogger())
        logger->logError(3, ErrorImportFailed(__PRETTY_FUNCTION__, file));
    System::showError(msgControlsLoadError);
    return false;
}

void Editor::createControls(const Dictionary& description, EditorControl* parent)
{
    const uint32_t count = description.getArraySize("controls");
    for (uint32_t i = 0; i < count; ++i)
    {
        try
        {
            const Dictionary::View item = description.getArrayItem("controls", i);
            if (!item || !controlManager_)
                continue;
            std::unique_ptr<EditorControl> made(controlManager_->createFromDictionary(*item));
            if (!made)
                continue;
            EditorControl* control = made.get();
            // From here a child belongs to its parent and "made" is null; for a top-level control
            // "made" keeps ownership, so it is deleted if reading throws. The later tests of
            // "made" rely on this.
            if (parent)
                parent->adoptChild(made.release());
            control->read(*item);

            const std::string id = control->getId();
            if (id == "special::background")
            {
                background_ = control;
                EditorControl* root = control;
                // The debug container wraps the background and takes its place as root, while
                // background_ still points to the inner control. Only a top-level background is
                // wrapped.
                if (showCPUMeters_ && !parent)
                {
                    logText(0, "adding debug controls...");
                    if (EditorControl* debug = controlManager_->createDebugInfo(control))
                    {
                        logText(0, "attaching performance meters...");
                        gauges_ = dynamic_cast<CPUGauges*>(debug);
                        if (gauges_ && plugin_)
                        {
                            plugin_->setCPUMeter(Plugin::meterEngine,
                                                 gauges_->getActivityMeter(CPUGauges::engineGauge));
                            plugin_->setCPUMeter(Plugin::meterMidi, gauges_->getActivityMeter(CPUGauges::midiGauge));
                        }
                        static_cast<void>(made.release()); // the container owns the background now
                        made.reset(debug);
                        root = debug;
                    }
                }
                if (!parent)
                {
                    // A file naming several backgrounds: the last one wins, the earlier trees wait
                    // for the next load to go.
                    if (root_)
                        unattached_.push_back(std::move(root_));
                    root_ = std::move(made);
                }
                // With the debug container in place its rectangle sets the size, so the editor has
                // room for the gauges too.
                setBounds(root->getAbsoluteRect());
                if (Logger* logger = getLogger())
                    logger->log(2, "plugin size is %dx%d", bounds_.width(), bounds_.height());
                control->setZOrder(255);
            }
            else if (id == "special::help")
            {
                help_ = dynamic_cast<HelpDisplay*>(control);
                control->setZOrder(1);
            }
            else if (id == "special::textdisplay" && info_)
            {
                info_->setDisplay(control);
                addVersionLine();
            }
            // A top-level control that is not the root: the editor keeps it, so it goes with the tree.
            if (made)
                unattached_.push_back(std::move(made));

            int32_t controller = 0;
            if (item->get("midi", controller) && control->isValueControl())
            {
                midiMapper_->assign(controller, control);
                float position = 0.0f;
                // Set after read, so this position replaces one the control took from its entry.
                if (item->get("defval", position))
                    control->setPosition(position);
            }
            // The parent enters the list before its children, and the stable sort keeps that order
            // where z-orders are equal.
            addControl(control);
            createControls(*item, control);
            control->sortChildren();
        }
        catch (const Error& error)
        {
            // Logged once, where it arose; the levels above pass it on.
            if (!errorLogged_)
                if (Logger* logger = getLogger())
                    logger->logError(3, error);
            // Set even when there is no logger; the next description that loads clears it.
            errorLogged_ = true;
            throw;
        }
    }
}

void Editor::addVersionLine()
{
    const PluginInfo* product = getPluginInfo();
    if (!product || !info_)
        return;
    static const char* const suffixes[] = {" Debug Build", " Alpha", " Beta"};
    const int32_t kind = product->getBuildType();
    const std::string line = product->getProductName() + " " + product->getVersionText();
    // The kind is used directly as the index, so the values from buildDevelopment to buildBeta
    // must stay 0 to 2 in the order of the suffixes. A kind outside both tests adds no line.
    if (kind >= PluginInfo::buildDevelopment && kind <= PluginInfo::buildBeta)
        info_->addText(this, line + suffixes[kind], 0, 0);
    else if (kind == PluginInfo::buildRelease)
        info_->addText(this, line + " by " + product->getMakerName(), 0, 0);
}

EditorControl* Editor::cloneControl(EditorControl* source)
{
    EditorControl* copy = source ? source->clone() : nullptr;
    EditorControl* parent = source ? source->getParentControl() : nullptr;
    // A copy without a parent is returned with no owner in the editor and is not in the list, so
    // the caller has to take care of it.
    if (!copy || !parent)
        return copy;
    parent->adoptChild(copy);
    parent->sortChildren();
    // Appended at the end; its place by z-order comes with the next sortControls.
    addControl(copy);
    return copy;
}

// False covers both failures: a file that does not load, already reported by loadControls, and an
// error while building, reported here. Exceptions of other types pass through.
bool Editor::loadControlsOrReport(const File& file)
{
    try
    {
        return loadControls(file);
    }
    catch (const Error&)
    {
        // Logged where it was thrown. No half-built panel is left: the editor shows nothing rather
        // than a part of its controls, and has no size, so the host shows no window for it.
        clearControls();
        setBounds(Rect());
        System::showError(msgControlsLoadError);
        return false;
    }
}

// --- Settings ------------------------------------------------------------------------------------------

void Editor::setKnobMode(int32_t mode)
{
    knobMode_ = mode;
    // The answer of the store is ignored, so the mode holds for this editor in either case.
    if (Preferences* user = getUserPreferences())
        static_cast<void>(user->setInt("KnobMode", mode));
}

void Editor::setShowTooltips(bool on)
{
    showTooltips_ = on;
    if (help_)
        on ? help_->enable() : help_->disable();
    if (Preferences* user = getUserPreferences())
        static_cast<void>(user->setBool("ShowTooltips", on));
}

// With bits 1 held, mode 1 and bits 2 give 3; mode 0 and bits 1 then leave 2.
void Editor::setMouseButtons(int32_t bits, int32_t mode)
{
    if (mode == 1)
        mouseButtons_ |= bits;
    else if (mode == 0)
        mouseButtons_ &= ~bits;
}

int32_t Editor::getRedrawRate()
{
    return redrawRate.load();
}

int32_t Editor::getRedrawPeriod()
{
    const int32_t rate = redrawRate.load();
    // Whole milliseconds, rounded down: a rate of 12 gives 83. The test also keeps a rate of 0
    // from dividing.
    return rate > 0 ? 1000 / rate : 0;
}

// --- Modules -------------------------------------------------------------------------------------------

Module* Editor::getParentModule()
{
    return dynamic_cast<Module*>(getParent());
}

Program* Editor::getCurrentProgram() const
{
    return plugin_ ? plugin_->getModuleProgram(currentModule_) : nullptr;
}

// The parent changes in every case, to null for an index without a module, but the index is kept
// only for a module with a preset entry. Until then getCurrentProgram goes on answering for the
// previous index.
void Editor::setCurrentModule(int32_t index)
{
    Module* module = plugin_ ? plugin_->getModule(index) : nullptr;
    setParent(module);
    if (!module || !module->getPresetEntry())
        return;
    if (root_)
        root_->setSettings(module->getSettings());
    currentModule_ = index;
}

// --- What the plug-in asks of its editor -------------------------------------------------------------

void Editor::showInfo(const void* id, const std::string& text, int32_t time)
{
    if (info_)
        info_->addText(id, text, 1, time); // a transient message, over the standing lines
}

// Takes the id that was given to showInfo; the version line stands under the editor's own address.
void Editor::hideInfo(const void* id)
{
    if (info_)
        info_->removeText(id);
}

void Editor::programChanged(int32_t) {}

} // namespace zevo
