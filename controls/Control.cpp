/*
 * Implements the base node of the editor's control tree: a rectangle with flags, colours, images
 * and an optional binding to a parameter. A skin entry fills it through read, init sorts the
 * children and sizes a control that has no area, and later events enter at receive, which hands
 * them to the focus, parameter, mouse, drop and menu handlers. Those handlers change flags or
 * bounds and call invalidate, which gives the window rectangle to the editor and marks the control
 * dirty; render draws parent and children and clears the mark. Bounds are relative to the parent,
 * while the window rectangle is cached and is recalculated only after boundsChanged.
 */
#include "controls/Control.h"

#include "controls/ControlScrollbar.h"
#include "controls/EntryRect.h"
#include "controls/SkinImage.h"
#include "controls/TimerAnimation.h"
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/PopupEditBox.h"
#include "editor/PopupMenu.h"
#include "foundation/Message.h"
#include "foundation/MidiNames.h"
#include "foundation/ParameterLookup.h"
#include "foundation/System.h"
#include "plugin/MidiMapper.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "sampler/ZoneManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>

namespace zevo
{

// Colour of the small swatch that render draws while flagDropHover is set; it takes the place of
// the control's own highlight colour for that time.
const Color Control::dropHoverColor(255, 190, 50, 255);

namespace
{

constexpr uint64_t maskOf(uint32_t low, uint32_t high)
{
    // The high word is widened before the shift, since shifting a 32-bit value by 32 places is
    // undefined. A low word of 1 with a high word of 1 gives 0x100000001.
    return uint64_t(low) | (uint64_t(high) << 32);
}

// Virtual-key codes of the modifiers.
constexpr int32_t keyShift = 16;
constexpr int32_t keyControl = 17;
constexpr int32_t keyAlt = 18;

// The distance between neighbouring values of the parameter in normalised units: value parameters keep
// a plain step (an integer without a step grid already keeps a normalised one), enumerations a
// normalised one.
double normalizedStep(const Parameter& parameter)
{
    const double step = parameter.getStepSize();
    if (const auto* real = dynamic_cast<const ParameterValue<float>*>(&parameter))
    {
        // A range of -12 to 12 with a step of 0.5 gives 0.5 / 24, about 0.021. An empty range
        // returns the step undivided, which avoids a division by zero.
        const double range = double(real->getMaximum()) - double(real->getMinimum());
        return range > 0.0 ? step / range : step;
    }
    if (const auto* whole = dynamic_cast<const ParameterValue<int32_t>*>(&parameter))
    {
        // Both ends are converted before the subtraction, because the difference of two extreme
        // 32-bit integers would overflow.
        const double range = double(whole->getMaximum()) - double(whole->getMinimum());
        // A step of 1 or more counts in plain units, so 1 on a range of 0 to 4 becomes 0.25. A
        // smaller step is taken as normalised already and passes through.
        return step >= 1.0 && range > 0.0 ? step / range : step;
    }
    return step;
}

// A value parameter whose range has both signs: its controller may drive one half of it only.
bool isBipolar(const Parameter& parameter)
{
    // Both comparisons are strict: -64 to 63 has both signs, 0 to 127 does not.
    if (const auto* real = dynamic_cast<const ParameterValue<float>*>(&parameter))
        return real->getMinimum() < 0.0f && real->getMaximum() > 0.0f;
    if (const auto* whole = dynamic_cast<const ParameterValue<int32_t>*>(&parameter))
        return whole->getMinimum() < 0 && whole->getMaximum() > 0;
    return false;
}

std::string changedCase(const std::string& text, int (*change)(int))
{
    std::string result = text;
    // The cast keeps bytes above 127 from reaching the character function as negative numbers, for
    // which its result is undefined.
    for (char& c : result)
        c = char(change(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

// --- Construction and destruction --------------------------------------------------------------------

Control::Control(Editor* editor, const Rect& bounds)
    : EditorControl(editor ? editor->getParent() : nullptr), editor_(editor), bounds_(bounds)
{
    boundsChanged();
}

// Makes a deep copy: the children are cloned, not shared. The fade and hover animations are left
// out of the list because each control deletes its own, and a shared pointer would be deleted
// twice. Atomic members are loaded one by one since they cannot be copied directly.
Control::Control(const Control& other)
    : EditorControl(other),
      editor_(other.editor_),
      parameterName_(other.parameterName_),
      visibilityName_(other.visibilityName_),
      visibilityValue_(other.visibilityValue_),
      visibilityDisables_(other.visibilityDisables_),
      alternateReverseKey_(other.alternateReverseKey_),
      alternateReverse_(other.alternateReverse_.load()),
      parameterIndex_(other.parameterIndex_),
      id_(other.id_),
      label_(other.label_),
      font_(other.font_),
      textColor_(other.textColor_),
      tooltipPlacement_(other.tooltipPlacement_),
      tooltip_(other.tooltip_),
      bounds_(other.bounds_),
      thumbnailRect_(other.thumbnailRect_),
      zOrder_(other.zOrder_),
      backgroundColor_(other.backgroundColor_),
      foregroundColor_(other.foregroundColor_),
      highlightColor_(other.highlightColor_),
      backgroundImage_(other.backgroundImage_),
      overlayImage_(other.overlayImage_),
      overlayOpacity_(other.overlayOpacity_),
      overlayColor_(other.overlayColor_),
      opacity_(other.opacity_),
      clipMode_(other.clipMode_),
      alphabetImage_(other.alphabetImage_),
      flags_(other.flags_.load()),
      dropKinds_(other.dropKinds_),
      mouseButtons_(other.mouseButtons_),
      dragPoint_(other.dragPoint_),
      hovered_(other.hovered_),
      listenedKeys_(other.listenedKeys_),
      hoverLevel_(other.hoverLevel_.load()),
      hoverHighlight_(other.hoverHighlight_)
{
    // A copy belongs to no tree until it is added to one.
    for (const Control* child : other.children_)
        addChild(child->clone());
    // A copied bus node has no connections: every key the source listens to is tuned in anew.
    if (!alternateReverseKey_.empty())
        tuneIn(alternateReverseKey_);
    if (!visibilityName_.empty())
        tuneIn(visibilityName_);
    // Connects the copy to its parameter and to the listened keys. When the parameter is found,
    // its display name also replaces the label copied above.
    setParameterName(parameterName_);
}

Control::~Control()
{
    // Parameter messages and timer ticks may arrive on other threads: none may reach a control that is
    // half gone.
    cutConnections();
    // Runs over a copy of the list, so the loop stays valid should a child's exit change it.
    for (Control* child : std::vector<Control*>(children_))
        child->exit();
    for (const std::string& key : listenedKeys_)
        Radio::tuneOut(key);
    if (parent_)
        parent_->removeChild(this);
    if (editor_)
        editor_->removeControl(this);
    delete fadeAnimation_;
    fadeAnimation_ = nullptr;
    delete hoverAnimation_;
    hoverAnimation_ = nullptr;
    // Each child leaves the list from its own destructor, after it has stopped listening: a sibling still
    // ticking on a timer thread walks up through its parent, which must stay linked until it goes too.
    while (!children_.empty())
    {
        // The child's destructor takes it out of this list through removeChild. The check below
        // drops the entry when that has not happened, for instance because the child names another
        // parent; otherwise the loop would delete it a second time.
        Control* child = children_.back();
        delete child;
        if (!children_.empty() && children_.back() == child)
            children_.pop_back();
    }
}

// --- Bus node --------------------------------------------------------------------------------------

void Control::sortChildren()
{
    // Higher z orders come first and are drawn first, so the lowest lies on top; the hit tests
    // walk the list backwards to ask the topmost child first. The sort is stable: of the orders 3,
    // 5, 3 the 5 is drawn first, then the two 3s in the order in which they were added.
    std::stable_sort(children_.begin(), children_.end(),
                     [](const Control* a, const Control* b) { return a->zOrder_ > b->zOrder_; });
}

// Takes ownership in either case: a control joins the children, any other object is deleted at
// once. Null does nothing.
void Control::adoptChild(EditorControl* child)
{
    if (auto* control = dynamic_cast<Control*>(child))
        addChild(control);
    else
        delete child;
}

void Control::init()
{
    sortChildren();
    // The children go first, because a control without an area takes its size from their finished
    // rectangles below.
    for (Control* child : children_)
        child->init();
    const Rect own = getAbsoluteRect();
    if (!own.isEmpty())
        return;
    Rect extent = own;
    for (Control* child : children_)
        extent = extent.unionWith(child->getAbsoluteRect());
    // The union was built in window coordinates, but bounds are relative to the parent: an extent
    // that begins at (120, 60) under a parent at (100, 50) is stored as beginning at (20, 10).
    if (parent_)
        extent = extent - parent_->getAbsoluteRect().topLeft();
    setBounds(extent);
}

void Control::exit()
{
    for (Control* child : children_)
        child->exit();
}

// Counterpart of tuneOutKeys. The two have to cover the same keys, or a change of bus parent would
// leave a key connected on the old one or missing on the new one.
void Control::tuneInKeys()
{
    if (!visibilityName_.empty())
        tuneIn(visibilityName_);
    for (const std::string& key : listenedKeys_)
        tuneIn(key);
}

void Control::tuneOutKeys()
{
    for (const std::string& key : listenedKeys_)
        Radio::tuneOut(key);
    if (!visibilityName_.empty())
        Radio::tuneOut(visibilityName_);
}

// Moves the control to another bus parent, which is a different link from parent_, the place in
// the control tree. The order matters: keys and parameter are disconnected while the old parent is
// still set, and connected again once the new one is.
void Control::setParent(Radio* newParent)
{
    tuneOutKeys();
    // The parameter of the old tree, which the new one would not find again.
    if (Parameter* parameter = getParameter())
        tuneOut(parameter);
    Radio::setParent(newParent);
    // The children get the same bus parent as this control; they do not hang on the bus below it.
    for (Control* child : children_)
        child->setParent(newParent);
    setParameterName(parameterName_);
    tuneInKeys();
}

void Control::setSettings(ParameterLookup* newSettings)
{
    if (parameterName_.empty())
        Radio::setSettings(newSettings);
    else
    {
        // The parameter is looked up through the settings, so the old one has to be found and
        // disconnected before they are exchanged. The same call afterwards may find a different
        // object, or none.
        if (Parameter* parameter = getParameter())
            tuneOut(parameter);
        Radio::setSettings(newSettings);
        if (Parameter* parameter = getParameter())
            tuneIn(parameter);
    }
    for (Control* child : children_)
        child->setSettings(newSettings);
}

// --- Parameter and texts ---------------------------------------------------------------------------

Parameter* Control::getParameter() const
{
    // Nothing is cached: each call searches the current settings by name and index. Null comes
    // back without settings, without a name, or when the entry found is not a Parameter, so
    // callers have to test the result.
    ParameterLookup* tree = getSettings();
    if (!tree || parameterName_.empty())
        return nullptr;
    return dynamic_cast<Parameter*>(tree->findParameter(parameterName_, parameterIndex_));
}

void Control::setParameterName(const std::string& name)
{
    // Has to run before the name changes, since the old parameter can only be found under the old
    // name. An unknown new name leaves the control unconnected and keeps its present label.
    if (Parameter* old = getParameter())
        tuneOut(old);
    parameterName_ = name;
    if (Parameter* parameter = getParameter())
    {
        tuneIn(parameter);
        label_ = parameter->getDisplayName();
    }
    for (const std::string& key : listenedKeys_)
        tuneIn(key);
}

std::string Control::getValueText()
{
    if (!(getFlags() & flagShowValue) || label_.empty())
        return {};
    const Parameter* parameter = getParameter();
    if (!parameter)
        return {};
    // A label "Cutoff" with the parameter text "440" and the unit "Hz" gives "Cutoff = 440 Hz".
    return label_ + " = " + parameter->getText() + " " + parameter->getUnit();
}

void Control::setTooltip(const std::string& text)
{
    tooltip_ = text;
    // The message carries the control and not the text. An empty text asks for the tooltip to be
    // hidden.
    ControlMessage notice(this, text.empty() ? idHideTooltip : idShowTooltip);
    transmit(notice);
}

void Control::showContextMenu(PopupMenu* menu, const Point& point)
{
    if (menu)
        if (Parameter* parameter = getParameter();
            parameter && parameter->testFlags(Parameter::flagAutomatable) && (getFlags() & flagLearn))
            addMidiLearnEntries(*menu, *parameter);
    // The menu climbs the tree, and each control on the way may add entries for its own parameter.
    // The point is moved into the parent's coordinates at each level: (5, 5) in a control at (20,
    // 10) becomes (25, 15).
    if (parent_)
        parent_->showContextMenu(menu, point + bounds_.topLeft());
}

// --- Tree ------------------------------------------------------------------------------------------

void Control::capZOrderBelow(const Control& parent)
{
    // Keeps a child at least one below its parent: under a parent of 10 an order of 12 becomes 9,
    // while 4 stays. This happens when the link is made; an order read from a skin entry later is
    // not capped again.
    if (zOrder_ > parent.zOrder_ - 1)
        zOrder_ = parent.zOrder_ - 1;
}

void Control::addChild(Control* child)
{
    if (!child)
        return;
    // From here on this control owns the child and deletes it in its destructor. The child is put
    // at the end; sortChildren, run by init, brings the list into z order.
    children_.push_back(child);
    child->parent_ = this;
    child->capZOrderBelow(*this);
    child->boundsChanged();
}

// Only unlinks: the child is not deleted and belongs to the caller afterwards. A child that is not
// in the list is left as it is, unless it names this control as its parent.
void Control::removeChild(Control* child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    // A child that leaves the list would otherwise keep pointing at a parent that may go before it.
    if (child && child->parent_ == this)
    {
        child->parent_ = nullptr;
        child->boundsChanged();
    }
}

// Sets only the upward link and does not enter the control in the parent's list of children;
// addChild does both.
void Control::setParentControl(Control* parent)
{
    parent_ = parent;
    if (parent)
        capZOrderBelow(*parent);
    boundsChanged();
}

bool Control::isDescendantOf(const Control* c) const
{
    // The walk begins at the control itself, so a control counts as its own descendant and,
    // through isAncestorOf, as its own ancestor. A null argument gives false.
    for (const Control* at = this; at; at = at->parent_)
        if (at == c)
            return true;
    return false;
}

bool Control::isAncestorOf(const Control* c) const
{
    return c && c->isDescendantOf(this);
}

// Both id and parameter index have to match. All direct children are tried before any deeper
// level, so a near match wins over a nested one that comes earlier in the list.
Control* Control::findChild(const std::string& name, int32_t index) const
{
    for (Control* child : children_)
        if (child->id_ == name && child->parameterIndex_ == index)
            return child;
    for (const Control* child : children_)
        if (Control* found = child->findChild(name, index))
            return found;
    return nullptr;
}

// --- Geometry --------------------------------------------------------------------------------------

Rect Control::getBounds() const
{
    // While the thumbnail is shown, the geometry built on this function follows the small
    // rectangle. Code that needs the full size reads bounds_ directly.
    return (getFlags() & flagThumbnail) && hasThumbnail() ? thumbnailRect_ : bounds_;
}

Rect Control::getLocalRect() const
{
    return getBounds().atOrigin();
}

Rect Control::getAbsoluteRect()
{
    // The lock stays held while the parent is asked for its rectangle, so locks are taken from
    // child to parent. A path that held a parent's lock while taking a child's could deadlock with
    // this one.
    CriticalSection::Guard guard(windowRectLock_);
    if (windowRectStale_)
    {
        Rect r = getBounds();
        if (parent_)
        {
            const Rect outer = parent_->getAbsoluteRect();
            r = r + outer.topLeft();
            // The result is clipped to the parent: a control 50 wide at 90 in a parent 100 wide
            // keeps only 10. An empty parent does not clip, because init still needs the
            // children's rectangles to find the size of a parent that has none.
            if (!outer.isEmpty())
                r = r.intersection(outer);
        }
        windowRect_ = r;
        windowRectStale_ = false;
    }
    return windowRect_;
}

void Control::boundsChanged()
{
    {
        // The lock is released before the children are visited, which keeps to the child-to-parent
        // order of getAbsoluteRect. The children have to be marked too, as their window rectangles
        // are derived from this one.
        CriticalSection::Guard guard(windowRectLock_);
        windowRectStale_ = true;
    }
    for (Control* child : children_)
        child->boundsChanged();
}

void Control::setBounds(const Rect& r)
{
    const bool visible = isVisible();
    // The old place is reported before the bounds change, and the new one by invalidate at the
    // end. Without the first call the control's old image would stay on screen.
    if (visible && editor_)
        editor_->addDirtyRect(getAbsoluteRect());
    {
        // Another thread's invalidation may be reading them for the window rectangle.
        CriticalSection::Guard guard(windowRectLock_);
        bounds_ = r;
    }
    boundsChanged();
    if (visible)
        invalidate(true);
}

void Control::setAbsoluteRect(const Rect& r)
{
    setBounds(parent_ ? r - parent_->getAbsoluteRect().topLeft() : r);
}

void Control::moveBy(const Point& delta)
{
    setBounds(bounds_ + delta);
}

void Control::setSize(const Rect& r)
{
    // Compares sizes only, with both rectangles moved to the origin. The position in r is ignored,
    // and the control keeps its top left corner.
    if (r.atOrigin() == bounds_.atOrigin())
        return;
    setBounds(Rect(bounds_.left, bounds_.top, r.width(), r.height()));
    // The scrollbars measure the content by the control's size.
    if (horizontalScrollbar_)
        horizontalScrollbar_->setContentSize(r.width());
    if (verticalScrollbar_)
        verticalScrollbar_->setContentSize(r.height());
    invalidate(true);
}

void Control::setThumbnailRect(const Rect& r)
{
    // The cached window rectangle is not marked stale here. A caller that changes the thumbnail
    // has to call boundsChanged itself, as readCommonKeys does.
    CriticalSection::Guard guard(windowRectLock_);
    thumbnailRect_ = r;
}

bool Control::isInside(const Point& p)
{
    if (!getLocalRect().contains(p))
        return false;
    // The point is relative to the control's corner. Unless flagOpaque is set, transparent pixels
    // of the background image count as outside, so a press there can reach what lies behind.
    if (backgroundImage_ && !(getFlags() & flagOpaque))
        return backgroundImage_->isOpaqueAt(p);
    return true;
}

// While the control or an ancestor shows its thumbnail, a child's corner is taken into the drawn size by
// the factors of the nearest one that does (a control without a thumbnail of its own has none).
Point Control::childCorner(const Control& child) const
{
    Point corner = child.getBounds().topLeft();
    for (const Control* at = this; at; at = at->parent_)
        if ((at->getFlags() & flagThumbnail) && at->hasThumbnail())
        {
            // With bounds of 400 by 200 and a thumbnail of 100 by 50 both factors are 0.25, and a
            // child at (80, 40) is found at (20, 10). Bounds without width or height leave the
            // corner unscaled, which avoids a division by zero.
            if (at->bounds_.width() != 0 && at->bounds_.height() != 0)
                corner.scale(float(at->thumbnailRect_.width()) / float(at->bounds_.width()),
                             float(at->thumbnailRect_.height()) / float(at->bounds_.height()));
            break;
        }
    return corner;
}

Control* Control::findTargetAt(const Point& p)
{
    if (!isInside(p))
        return nullptr;
    const uint64_t flags = getFlags();
    // A control that is hidden, disabled or click-through blocks the search in its children as
    // well. Null then lets the caller go on to the next control behind it.
    const bool takesPresses = isVisible() && (flags & flagEnabled) && !(flags & flagClickThrough);
    if (takesPresses)
        for (auto child = children_.rbegin(); child != children_.rend(); ++child)
            if (Control* found = (*child)->findTargetAt(p - childCorner(**child)))
                return found;
    if (takesPresses && (flags & (flagDraggable | flagFocusable)))
        return this;
    return nullptr;
}

// Unlike findTargetAt, this looks at visibility and shape only, so it also finds disabled controls
// and those that take no presses. The deepest and topmost one wins.
Control* Control::findControlAt(const Point& p)
{
    if (!isInside(p) || !isVisible())
        return nullptr;
    for (auto child = children_.rbegin(); child != children_.rend(); ++child)
        if (Control* found = (*child)->findControlAt(p - childCorner(**child)))
            return found;
    return this;
}

// The point and the result are in window coordinates, so the point goes down to the children
// unchanged. An editable child that contains it is preferred to the control itself.
Rect Control::getEditRectAt(const Point& p)
{
    if (!isVisible())
        return {};
    for (auto child = children_.rbegin(); child != children_.rend(); ++child)
        if ((*child)->isEditable())
            if (const Rect found = (*child)->getEditRectAt(p); found.isNotNull() && found.contains(p))
                return found;
    const Rect own = getAbsoluteRect();
    const uint64_t flags = getFlags();
    if ((flags & flagEditable) && (flags & flagFocusable) && own.contains(p))
        return own;
    return {};
}

// --- Flags and state -------------------------------------------------------------------------------

bool Control::setFlags(uint32_t low, uint32_t high, bool on)
{
    if (!on)
        return clearFlags(low, high);
    const uint64_t mask = maskOf(low, high);
    // Returns true only if something changes; a mask that is partly set still counts as a change.
    if ((getFlags() & mask) == mask)
        return false;
    flags_.fetch_or(mask, std::memory_order_relaxed);
    // The redraw is requested after the bits are set, because invalidate ignores a hidden control:
    // one that is just being shown would otherwise not be drawn. clearFlags uses the opposite
    // order for the same reason.
    if (low & screenFlags)
        invalidate(true);
    return true;
}

bool Control::clearFlags(uint32_t low, uint32_t high)
{
    const uint64_t mask = maskOf(low, high);
    if ((getFlags() & mask) == 0)
        return false;
    if (low & screenFlags)
        invalidate(true); // while the old area is still on screen
    flags_.fetch_and(~mask, std::memory_order_relaxed);
    return true;
}

void Control::toggleFlags(uint32_t low, uint32_t high)
{
    if (low & screenFlags)
        invalidate(true);
    flags_.fetch_xor(maskOf(low, high), std::memory_order_relaxed);
}

uint64_t Control::getEffectiveFlags(uint32_t low, uint32_t high, int32_t mode) const
{
    const uint64_t mask = maskOf(low, high);
    uint64_t result = getFlags() & mask;
    if (mode != flagsOnEveryAncestor && mode != flagsOnAnyAncestor)
        return result;
    // One mode keeps a bit only if all ancestors have it too, the other adds a bit as soon as one
    // ancestor has it. A visible control under a hidden parent thus yields 0 for flagVisible in
    // the first mode. Any other mode returned the control's own bits above.
    for (const Control* at = parent_; at; at = at->parent_)
        if (mode == flagsOnEveryAncestor)
            result &= at->getFlags();
        else
            result |= at->getFlags() & mask;
    return result;
}

bool Control::isVisible() const
{
    return getEffectiveFlags(flagVisible, 0, flagsOnEveryAncestor) != 0;
}

bool Control::isDrawnTranslucent() const
{
    // A disabled control, or one below a disabled ancestor, counts as translucent as well, since
    // getAlpha gives disabled controls a reduced alpha.
    return getEffectiveFlags(flagTranslucent, 0, flagsOnAnyAncestor) != 0 ||
           getEffectiveFlags(flagEnabled, 0, flagsOnEveryAncestor) == 0;
}

bool Control::isInThumbnailTree() const
{
    return getEffectiveFlags(flagThumbnail, 0, flagsOnAnyAncestor) != 0;
}

// Asks whether a thumbnail rectangle exists on the way up, shown or not; isInThumbnailTree asks
// whether flagThumbnail is set there.
bool Control::hasThumbnailInTree() const
{
    for (const Control* at = this; at; at = at->parent_)
        if (at->hasThumbnail())
            return true;
    return false;
}

void Control::setVisible(bool show)
{
    // A control with a thumbnail is not hidden here: showing opens it at full size, and hiding
    // shrinks it to the thumbnail. flagVisible stays as it is.
    if (hasThumbnail())
    {
        invalidate(true);
        if (show)
        {
            clearFlags(flagThumbnail);
            invalidate(true);
        }
        else
            setFlags(flagThumbnail, 0);
        return;
    }
    if (show == ((getFlags() & flagVisible) != 0))
        return;
    stopFade();
    setFlags(flagVisible, 0, show);
    invalidate(true);
}

uint64_t Control::setEditable(bool editable)
{
    // Changes the bit directly and not through setFlags, so no redraw is requested. The flags
    // after the change are returned.
    if (editable)
        flags_.fetch_or(flagEditable, std::memory_order_relaxed);
    else
        flags_.fetch_and(~uint64_t(flagEditable), std::memory_order_relaxed);
    return getFlags();
}

void Control::setOpacity(float opacity)
{
    stopFade();
    opacity_ = opacity > 1.0f ? 1.0f : (opacity > 0.0f ? opacity : 0.0f); // not-a-number gives 0
    // From 0.99 upwards the control counts as opaque, which spares render a memory canvas. An
    // opacity of 1.5 is cut to 1 and clears the flag; 0.5 sets it.
    setFlags(flagTranslucent, 0, opacity_ < 0.99f);
    setNeedsRedraw(true);
}

float Control::getAlpha() const
{
    // The reduced alpha replaces the control's own opacity; the two are not multiplied.
    return isEnabled() ? opacity_ : disabledAlpha;
}

void Control::invalidate(bool on)
{
    // Without a window or while hidden nothing happens in either direction, so the dirty mark
    // keeps its state. Code that hides a control therefore has to call this first.
    if (!editor_ || !editor_->hasWindow() || !isVisible())
        return;
    if (on)
    {
        editor_->addDirtyRect(getAbsoluteRect());
        flags_.fetch_or(flagDirty, std::memory_order_relaxed);
    }
    else
        flags_.fetch_and(~uint64_t(flagDirty), std::memory_order_relaxed);
}

void Control::setNeedsRedraw(bool on)
{
    // Acts only when the mark changes, so repeated requests before the next drawing report the
    // area once. invalidate(true) reports it each time, which is needed when the rectangle has
    // moved.
    if (isDirty() == on)
        return;
    invalidate(on);
}

// With Alt, Control and Shift held together, handleWindowMessage lets a control be dragged even if
// it lacks flagDraggable.
bool Control::isMoveChordDown()
{
    return System::isKeyDown(keyAlt) && System::isKeyDown(keyControl) && System::isKeyDown(keyShift);
}

// --- Appearance ------------------------------------------------------------------------------------

namespace
{

// What every appearance setter does: the new value, then a redraw.
template <class T>
void assignAndRedraw(Control& control, T& field, const T& value)
{
    field = value;
    control.setNeedsRedraw(true);
}

} // namespace

void Control::setFont(const Font& font)
{
    assignAndRedraw(*this, font_, font);
}

void Control::setTextColor(const Color& color)
{
    assignAndRedraw(*this, textColor_, color);
}

void Control::setBackgroundColor(const Color& color)
{
    assignAndRedraw(*this, backgroundColor_, color);
}

void Control::setForegroundColor(const Color& color)
{
    assignAndRedraw(*this, foregroundColor_, color);
}

void Control::setHighlightColor(const Color& color)
{
    assignAndRedraw(*this, highlightColor_, color);
}

void Control::setOverlayColor(const Color& color)
{
    assignAndRedraw(*this, overlayColor_, color);
}

// --- Sampler ---------------------------------------------------------------------------------------

ZoneManager* Control::getZoneManager() const
{
    // The bus parent is the module when the control belongs to one; otherwise the result is null.
    // The cast removes const only to be able to call getParent.
    const auto* module = dynamic_cast<const Module*>(const_cast<Control*>(this)->getParent());
    return module ? module->getZoneManager() : nullptr;
}

SharedObjectPtr<Zone> Control::getCurrentZone() const
{
    const ZoneManager* zones = getZoneManager();
    return zones ? zones->getCurrentZone() : SharedObjectPtr<Zone>();
}

// --- Skin entry ------------------------------------------------------------------------------------

namespace
{

// Sets or clears the bit when the entry holds the key as a boolean; a text that is no boolean leaves
// the bit as it is.
void readFlag(Control& control, const Dictionary& entry, const char* key, uint32_t bit)
{
    bool on = (control.getFlags() & bit) != 0;
    if (entry.get(key, on))
        control.setFlags(bit, 0, on);
}

// The colour of a "#rrggbb" text; false, the colour unchanged, for any other text.
bool readColor(const Dictionary& entry, const char* key, Color& color, std::string* text = nullptr)
{
    std::string value;
    if (!entry.get(key, value))
        return false;
    // The raw text is handed out even if it is no colour, which lets readCommonKeys try the same
    // entry as an image name.
    if (text)
        *text = value;
    return color.setFromString(value);
}

} // namespace

bool Control::read(const Dictionary& entry)
{
    // The common keys come before the binding: setParameterName, called by the binding, replaces
    // the label read here with the parameter's display name if the parameter is found.
    readCommonKeys(entry);
    readBinding(entry);
    return true;
}

void Control::readCommonKeys(const Dictionary& entry)
{
    EntryRect place;
    place.read(entry);
    entry.get("id", id_);
    entry.get("label", label_);
    entry.get("tooltip", tooltip_);
    if (const Dictionary::View tooltip = entry.getElement("tooltip"))
    {
        const std::string placement = tooltip->getAttribute("placement");
        if (placement == "horizontal")
            tooltipPlacement_ = tooltipHorizontal;
        else if (placement == "vertical")
            tooltipPlacement_ = tooltipVertical;
        else if (placement == "mouse")
            tooltipPlacement_ = tooltipAtMouse;
    }
    if (entry.get("altreverse", alternateReverseKey_) && !alternateReverseKey_.empty())
        tuneIn(alternateReverseKey_);
    readColor(entry, "textcolor", textColor_);
    float textSize = 1.0f;
    entry.get("textsize", textSize);
    // The entry gives a factor on a base size of 12: 1.5 makes 18, and a missing key makes 12.
    font_.setSize(textSize * 12.0f);
    readColor(entry, "foreground", foregroundColor_);
    std::string background;
    if (!readColor(entry, "background", backgroundColor_, &background) && !background.empty())
        backgroundImage_ = findSkinImage(background);
    std::string overlay;
    if (entry.get("overlay", overlay))
        overlayImage_ = findSkinImage(overlay);
    if (backgroundImage_)
    {
        // A width or height of 0 is filled in from the background image. An entry with width 0 and
        // height 20 and an image of 64 by 32 gives 64 by 20. This is why the bounds are set only
        // after the image has been found.
        const Rect image = backgroundImage_->getImageRect();
        if (place.width == 0)
            place.width = image.width();
        if (place.height == 0)
            place.height = image.height();
    }
    setBounds(place.toRect());
    if (const Dictionary::View thumbnail = entry.getElement("thumbnail"))
    {
        // The thumbnail starts at the control's corner with a quarter of its size, 50 by 25 for a
        // control of 200 by 100. Keys in the thumbnail element then replace these values.
        EntryRect shrunk{place.x, place.y, place.width / 4, place.height / 4};
        shrunk.read(*thumbnail);
        setThumbnailRect(shrunk.toRect());
        setFlags(flagThumbnail | flagVisible, 0);
        boundsChanged();
    }
    entry.get("zorder", zOrder_);
    float transparency = 0.0f;
    // The value is used as an opacity: 1 draws the control fully, 0 not at all.
    if (entry.get("transparency", transparency))
        setOpacity(transparency);
    readFlag(*this, entry, "autoreset", flagAutoReset);
    // Read after the thumbnail on purpose: for a control that has one, true opens it at full size
    // and false leaves it shrunk. Without the key the state set so far stays.
    bool visible = (getFlags() & flagVisible) != 0;
    if (entry.get("visible", visible))
        setVisible(visible);
    // Only true has an effect; false does not clear the flag, in contrast to the keys read through
    // readFlag. The key for clipping below works the same way.
    bool draggable = false;
    if (entry.get("draggable", draggable) && draggable)
        setFlags(flagDraggable, 0);
    readFlag(*this, entry, "editable", flagEditable);
    readFlag(*this, entry, "focusable", flagFocusable);
    readFlag(*this, entry, "enabled", flagEnabled);
    bool noClip = false;
    if (entry.get("noclip", noClip) && noClip)
        clipMode_ = clipNone;
    readFlag(*this, entry, "showvalue", flagShowValue);
    readFlag(*this, entry, "clickthrough", flagClickThrough);
    std::string showValue;
    // The same key is read a second time, now as text: "mouseover" anywhere in it adds the display
    // on hover, and "never" switches the display off.
    if (entry.get("showvalue", showValue))
    {
        if (showValue.find("mouseover") != std::string::npos)
            setFlags(flagShowValueOnHover, 0);
        if (showValue.find("never") != std::string::npos)
            clearFlags(flagShowValue);
    }
    readFlag(*this, entry, "export", flagExport);
    readFlag(*this, entry, "live", flagLive);
    readFlag(*this, entry, "textentry", flagTextEntry);
    readFlag(*this, entry, "learn", flagLearn);
    readFlag(*this, entry, "modal", flagModal);
    readFlag(*this, entry, "opaque", flagOpaque);
    std::string alphabet;
    if (entry.get("alphabet", alphabet))
        alphabetImage_ = findSkinImage(alphabet);
    try
    {
        if (const Dictionary::View keys = entry.getArray("listento"))
        {
            const uint32_t count = keys->countChildren("string");
            for (uint32_t i = count; i-- > 0;)
            {
                std::string key;
                // Keys are only gathered here. setParameterName tunes in to them when readBinding
                // calls it, after this function has finished.
                if (keys->getAt("", key, i, "value"))
                    listenedKeys_.insert(key);
            }
        }
    }
    catch (...)
    {
        // A list that cannot be read adds nothing; the rest of the entry still counts.
    }
}

int32_t Control::readParameterIndex(const Dictionary& entry)
{
    int32_t index = 0;
    // The index comes from the "clone" attribute of the parameter element, or of the class element
    // if the first has none, and is 0 without either.
    if (!entry.getInteger("parameter", &index, 0, "clone"))
        entry.getInteger("class", &index, 0, "clone");
    return index;
}

void Control::readBinding(const Dictionary& entry)
{
    const int32_t index = readParameterIndex(entry);
    // Set before setParameterName, because the lookup needs name and index together.
    parameterIndex_ = index;
    std::string name;
    entry.get("parameter", name);
    // For an automatable parameter the editor's bus parent is connected as well, in addition to
    // the control's own connection made by setParameterName.
    if (editor_ && !name.empty())
        if (ParameterLookup* tree = editor_->getSettings())
            if (auto* parameter = dynamic_cast<Parameter*>(tree->findParameter(name, index));
                parameter && parameter->testFlags(Parameter::flagAutomatable))
                if (Radio* module = editor_->getParent())
                    module->tuneIn(parameter);
    setParameterName(name);
    if (const Dictionary::View visibility = entry.getElement("visibility"))
    {
        // Cleared first, since a key missing from the element would otherwise leave the value of
        // an earlier read in place.
        visibilityName_.clear();
        visibilityValue_ = 0.0f;
        visibility->get("parameter", visibilityName_);
        visibility->get("normalized", visibilityValue_);
        std::string action;
        visibility->get("action", action);
        // With "disable" a mismatch disables the control; any other action, or none, hides it.
        visibilityDisables_ = action == "disable" ? 1 : 0;
        if (!visibilityName_.empty())
            tuneIn(visibilityName_);
    }
}

bool Control::write(Dictionary& target)
{
    static_cast<void>(target.addDict(id_));
    return true;
}

// --- Messages --------------------------------------------------------------------------------------

bool Control::receive(Message& message)
{
    // The result tells the sender whether the message was taken. The message types are tried in
    // turn; control messages with an unknown id count as taken, while parameter messages other
    // than changed and reset do not.
    if (auto* control = message.as<ControlMessage>())
    {
        switch (control->getId())
        {
        case ControlMessage::idFocusGained:
            focusChanged(true);
            return true;
        case ControlMessage::idFocusLost:
            focusChanged(false);
            return true;
        case idMenuCommand:
            return handleMenuCommand(control->getValue().asInt64());
        default:
            return true;
        }
    }
    if (const auto* parameter = message.as<ParameterMessage>())
        return (parameter->getId() == ParameterMessage::idChanged || parameter->getId() == ParameterMessage::idReset) &&
               handleParameterMessage(*parameter);
    if (auto* window = message.as<WindowMessage>())
        return handleWindowMessage(*window);
    if (const auto* tick = message.as<TimerMessage>();
        tick && tick->getId() == TimerMessage::idTick && tick->getTag() == hoverTag)
    {
        if (hoverHighlight_)
        {
            // Levels outside 0 to 1 are clamped, and one that is not a number gives 0. The store
            // is atomic because timer ticks may come from another thread. A tick is taken even
            // when highlighting is off.
            const float level = tick->getValue().asFloat();
            hoverLevel_.store(level > 1.0f ? 1.0f : (level > 0.0f ? level : 0.0f), std::memory_order_relaxed);
            setNeedsRedraw(true);
        }
        return true;
    }
    return false;
}

void Control::focusChanged(bool gained)
{
    // The area is reported before and after the change, since the control may be hidden or change
    // size in between. With a thumbnail in the tree, gaining focus clears flagThumbnail and losing
    // it sets the flag; without one, the control is shown or hidden.
    if (isVisible())
        invalidate(true);
    if (hasThumbnailInTree())
        setFlags(flagThumbnail, 0, !gained);
    else
        setVisible(gained);
    boundsChanged();
    if (isVisible())
        invalidate(true);
}

bool Control::handleParameterMessage(const ParameterMessage& message)
{
    const std::string& name = message.getName();
    if (!visibilityName_.empty() && name == visibilityName_)
    {
        // Values match within half a step, which absorbs rounding errors. For an integer of 0 to 4
        // the step is 0.25: a wanted value of 0.5 matches 0.5 but not 0.75. If the parameter
        // cannot be found there is no match, so the control is hidden or disabled.
        bool match = false;
        if (ParameterLookup* tree = getSettings())
            if (const auto* shown = dynamic_cast<const Parameter*>(tree->findParameter(visibilityName_, 0)))
                match = std::fabs(double(message.getNormalized()) - double(visibilityValue_)) <
                        normalizedStep(*shown) / 2.0;
        if (visibilityDisables_)
            setFlags(flagEnabled, 0, match);
        else
            setVisible(match);
        invalidate(true);
        return true;
    }
    if (!alternateReverseKey_.empty() && name == alternateReverseKey_)
    {
        // Only the lowest byte counts: 1 switches the state on, 256 leaves it off.
        alternateReverse_.store((message.getValue().getFirst() & 0xFF) != 0, std::memory_order_relaxed);
        return true;
    }
    // The message is recognised by the parameter's name. No value is stored; the control is only
    // reported for redrawing.
    if (const Parameter* parameter = getParameter(); parameter && parameter->getName() == name)
    {
        invalidate(true);
        return true;
    }
    return false;
}

bool Control::handleWindowMessage(WindowMessage& message)
{
    const uint64_t flags = getFlags();
    const bool interactive = isVisible() && (flags & (flagDraggable | flagFocusable));
    switch (message.getId())
    {
    case WindowMessage::idLeftDown:
    case WindowMessage::idRightDown:
        if (!acceptsMouseButton(message.getButton()))
            return false;
        if (hasThumbnailInTree())
        {
            ControlMessage focus(this, (flags & flagThumbnail) ? ControlMessage::idFocusLost
                                                                : ControlMessage::idFocusGained);
            receive(focus);
            return true;
        }
        if ((flags & flagDraggable) || isMoveChordDown())
        {
            dragPoint_ = message.getPoint();
            return true;
        }
        return false;
    case idDragStep:
    {
        if (!(flags & flagDraggable) && !isMoveChordDown())
            return false;
        // The value holds a pointer to a point that is added to the present place, so it is an
        // offset and not a target. With a null pointer the control is only pulled back inside its
        // parent.
        const auto* movement = static_cast<const Point*>(message.getValue().getPointer());
        if (editor_)
            editor_->addDirtyRect(getAbsoluteRect());
        Rect moved = getBounds();
        if (movement)
        {
            moved += *movement;
            dragPoint_ = *movement;
        }
        if (parent_)
            moved.constrainTo(parent_->getLocalRect());
        setBounds(moved);
        setNeedsRedraw(true);
        return true;
    }
    case WindowMessage::idLeftDoubleClick:
        return editValue(message);
    case idMouseEntered:
        hovered_ = true;
        hoverTo(1.0f);
        return interactive && isInside(message.getPoint());
    case idMouseOver:
        // False when a child takes presses at this point, even though the mouse is over this
        // control too.
        return interactive && findTargetAt(message.getPoint()) == this;
    case idMouseLeft:
        hovered_ = false;
        hoverTo(0.0f);
        // While the mouse is captured the cursor is left alone, as the control that holds the
        // capture may still be in use outside its own area.
        if (!editor_ || !editor_->isMouseCaptured())
            System::setCursor(0);
        return true;
    case idRepaint:
        setNeedsRedraw(true);
        return false;
    case idDragOver:
        return dragOver(message);
    case idDragLeft:
        clearFlags(flagDropHover);
        return false;
    default:
        return false;
    }
}

bool Control::dragOver(WindowMessage& message)
{
    // Each child is first told that the drag has left, which clears the mark from its last
    // position; the child now under the point can set it again below. The loops run over copies,
    // so a handler may change the list.
    for (Control* child : std::vector<Control*>(children_))
    {
        WindowMessage left(this, idDragLeft, 0);
        child->receive(left);
    }
    const Point point = message.getPoint();
    if (!isInside(point))
    {
        clearFlags(flagDropHover);
        return false;
    }
    for (Control* child : std::vector<Control*>(children_))
    {
        // The one message is reused for all children: its point is moved into the child's
        // coordinates and put back afterwards, so that the next child and the caller find it
        // unchanged.
        message.setPoint(point - child->getBounds().topLeft());
        const bool taken = child->receive(message);
        message.setPoint(point);
        if (taken)
        {
            clearFlags(flagDropHover);
            return true;
        }
    }
    if ((getFlags() & flagAcceptsDrops) && acceptsDropKind(uint64_t(int64_t(message.getValue().getFirst()))))
    {
        setFlags(flagDropHover, 0);
        return true;
    }
    return false;
}

// Null when the host object is not a Plugin; the MIDI functions below test for that.
MidiMapper<Parameter*>* Control::getMidiMapper() const
{
    auto* plugin = dynamic_cast<Plugin*>(const_cast<Control*>(this)->getPlugin());
    return plugin ? plugin->getMidiMapper() : nullptr;
}

bool Control::handleMenuCommand(int64_t entry)
{
    // Ids outside the MIDI block belong to others and are not taken. Inside it a command counts as
    // taken even if there is no mapper to carry it out.
    if (entry < menuMidiFirst || entry >= menuMidiEnd)
        return false;
    MidiMapper<Parameter*>* mapper = getMidiMapper();
    if (!mapper)
        return true;
    Parameter* parameter = getParameter();
    const int32_t controller = parameter ? mapper->getController(parameter) : -1;
    switch (entry)
    {
    case menuLearn:
        mapper->learn(parameter, label_);
        break;
    case menuForget:
        // Assigning no parameter releases the controller.
        mapper->assign(controller, nullptr);
        break;
    case menuRangePositive:
    case menuRangeFull:
    case menuRangeNegative:
        // The offset itself is the range mode: 0 for positive, 1 for full, 2 for negative, as
        // addMidiLearnEntries tests them. The three ids therefore have to stay consecutive and in
        // this order.
        mapper->setRange(controller, int32_t(entry - menuRangePositive));
        break;
    case menuInvert:
        mapper->setInvert(controller, mapper->getTargetMode(controller) == 1 ? 0 : 1);
        break;
    // These two ids belong to the entries that open submenus, so there is nothing to carry out.
    case menuControllers:
    case menuRange:
        break;
    default:
        // Any other id in the block names a controller: menuControllerFirst + 7 assigns controller
        // 7.
        mapper->assign(int32_t(entry - menuControllerFirst), parameter);
        break;
    }
    return true;
}

// --- Animations ------------------------------------------------------------------------------------

void Control::stopFade()
{
    // The timer's own stop: the animation's would jump to its end value.
    if (fadeAnimation_)
        fadeAnimation_->Timer::stop(false);
}

void Control::fadeOut()
{
    if (!fadeAnimation_)
        return;
    // Starts from the alpha in use at the moment, so a control that is already partly transparent
    // does not jump back to full opacity.
    fadeAnimation_->setFrom(getAlpha());
    fadeAnimation_->setTo(0.0f);
    fadeAnimation_->restart();
}

void Control::hoverTo(float target)
{
    if (!hoverAnimation_)
        return;
    // A run still going continues from the level it reached: rising takes a quarter second over the
    // whole way, falling a second.
    hoverAnimation_->Timer::stop(false);
    const float level = getHoverLevel();
    // Shortening the run by the distance left keeps the speed constant: from a level of 0.4,
    // rising takes 150 milliseconds and falling 400.
    const float milliseconds = target >= 1.0f ? (1.0f - level) * 250.0f : level * 1000.0f;
    hoverAnimation_->setFrom(level);
    hoverAnimation_->setTo(target);
    hoverAnimation_->setDuration(roundToInt32(milliseconds));
    hoverAnimation_->start();
}

// --- Text entry, MIDI learn entries and the tooltip --------------------------------------------------

bool Control::editValue(const WindowMessage& message)
{
    const uint64_t flags = getFlags();
    Parameter* parameter = getParameter();
    // Text entry needs both flags, a parameter and an editor to open the box in.
    if (!(flags & flagEditable) || !(flags & flagTextEntry) || !parameter || !editor_)
        return false;
    PopupEditBox box(editor_, getParent());
    box.init();
    std::string text = parameter->getText();
    Rect rect(0, 0, 160, 22);
    // The message's point is relative to the control, while the box is placed in window
    // coordinates, hence the added corner.
    rect.centerOn(message.getPoint() + getAbsoluteRect().topLeft());
    // Near the window's edge the box would leave it.
    if (const Rect window = editor_->getBounds(); !window.isEmpty())
        rect.constrainTo(window);
    // The box starts with the parameter's present text and changes the local copy. The parameter
    // is written only when edit returns true.
    if (box.edit(rect, label_, text, parameter->getUnit()))
        parameter->setText(text, ParameterMessage::originEditor);
    return false;
}

void Control::addMidiLearnEntries(PopupMenu& menu, Parameter& parameter)
{
    using Item = PopupMenu::Item;
    MidiMapper<Parameter*>* mapper = getMidiMapper();
    const int32_t controller = mapper ? mapper->getController(&parameter) : -1;
    menu.addItem(Item(this, menuLearn, "Learn...", 0));
    // The entry stays in the menu without a controller but is disabled. Controller 0 is a valid
    // one, so the test is for 0 or more.
    if (controller >= 0)
        menu.addItem(Item(this, menuForget, "Forget (" + getControllerText(controller) + ")", 0));
    else
        menu.addItem(Item(this, menuForget, "Forget", Item::flagDisabled));
    // Controllers without a name are left out. Ids are built from the controller number and not
    // from the position in the menu, so these gaps do not shift what handleMenuCommand calculates.
    if (PopupMenu* controllers = menu.addSubmenu(Item(this, menuControllers, "MIDI Controllers", 0)))
        for (int32_t n = 0; n < midiControllerCount; ++n)
            if (const std::string name = getControllerName(n); !name.empty())
                controllers->addItem(Item(this, menuControllerFirst + n, name, n == controller ? Item::flagChecked : 0));
    PopupMenu* range = menu.addSubmenu(Item(this, menuRange, "MIDI Range", controller == -1 ? Item::flagDisabled : 0));
    if (!range)
        return;
    // The choice of a half makes sense only if the range has both signs; other parameters get just
    // the invert entry.
    if (isBipolar(parameter))
    {
        const int32_t mode = mapper ? mapper->getRange(controller) : MidiMapper<Parameter*>::rangeFull;
        range->addItem(Item(this, menuRangePositive, "Positive", mode == 0 ? Item::flagChecked : 0));
        range->addItem(Item(this, menuRangeFull, "Full", mode == 1 ? Item::flagChecked : 0));
        range->addItem(Item(this, menuRangeNegative, "Negative", mode == 2 ? Item::flagChecked : 0));
        range->addSeparator();
    }
    const bool inverted = mapper && mapper->getTargetMode(controller) == 1;
    range->addItem(Item(this, menuInvert, "Invert", inverted ? Item::flagChecked : 0));
}

std::string Control::getTooltipText()
{
    std::string text = tooltip_;
    Parameter* parameter = getParameter();
    MidiMapper<Parameter*>* mapper = getMidiMapper();
    // The controller line is added to a copy and the stored tooltip stays as it is. It appears
    // only for a learnable control whose parameter has a controller.
    if (parameter && mapper && (getFlags() & flagLearn))
        if (const int32_t controller = mapper->getController(parameter); controller >= 0)
            text += "\r\nMIDI Remote: " + getControllerText(controller);
    return text;
}

// --- Rendering -------------------------------------------------------------------------------------

void Control::render(Canvas& canvas, const Rect& d)
{
    if (!isVisible())
        return;
    // From here r is the area at full size and r0 the same area at the size shown on screen; they
    // differ only for a thumbnail.
    Rect r = getLocalRect().intersection(d);
    const Rect r0 = r;
    const uint64_t flags = getFlags();
    const bool thumbnailMode = (flags & flagThumbnail) != 0;
    float sx = 1.0f;
    float sy = 1.0f;
    if (thumbnailMode && hasThumbnail() && thumbnailRect_.width() != 0 && thumbnailRect_.height() != 0)
    {
        // For bounds of 400 by 200 and a thumbnail of 100 by 50 both factors are 4, so a requested
        // area of 50 by 25 becomes 200 by 100 at full size.
        sx = float(bounds_.width()) / float(thumbnailRect_.width());
        sy = float(bounds_.height()) / float(thumbnailRect_.height());
        r.left = roundToInt32(float(r.left) * sx);
        r.right = roundToInt32(float(r.right) * sx);
        r.top = roundToInt32(float(r.top) * sy);
        r.bottom = roundToInt32(float(r.bottom) * sy);
    }
    if (r.isEmpty())
        return;

    // Translucent controls and thumbnails are drawn aside and copied as one picture. If each part
    // were blended by itself, overlapping parts would show through one another.
    std::unique_ptr<Canvas> memory;
    if (isDrawnTranslucent() || thumbnailMode)
        memory = std::make_unique<Canvas>(canvas, r);
    else if (!isInThumbnailTree())
        // Under a control that shows its thumbnail the drawing goes at full size into that control's
        // memory canvas, where window coordinates do not apply.
        canvas.setClipRect(r + getAbsoluteRect().topLeft());
    Canvas& surface = memory ? *memory : canvas;
    // Set on the target and not on the memory canvas, so it affects the final copy. The matching
    // popAlpha stands after the swatch.
    canvas.pushAlpha(thumbnailMode ? 1.0f : getAlpha());
    surface.setScale(1.0f / sx, 1.0f / sy);

    // The whole drawing is at full size; only the final copy of a thumbnail shrinks it.
    const Rect full = thumbnailMode ? bounds_.atOrigin() : getLocalRect();
    if (backgroundImage_)
        surface.drawBitmap(*backgroundImage_, r, r);
    else if (!backgroundColor_.isNone())
    {
        surface.setBrushColor(backgroundColor_);
        surface.fillRect(full);
    }
    drawBackground(surface, r);

    // Finds the part of a child to draw, in the child's own coordinates, or returns false if none
    // is in view. A child of 40 by 20 at (30, 10) in an area of 50 by 50 gets 20 by 20 from its
    // corner. A child with clipNone gets its whole rectangle.
    const auto childArea = [&r](Control& child, Rect& area)
    {
        const Rect bounds = child.getBounds();
        if (child.clipMode_ == clipNone)
            area = bounds;
        else if (bounds.intersects(r))
            area = bounds.intersection(r);
        else
            return false;
        area -= bounds.topLeft();
        return true;
    };
    for (Control* child : std::vector<Control*>(children_))
    {
        Rect area;
        if (!childArea(*child, area))
            continue;
        const Point corner = child->getBounds().topLeft();
        surface.saveState();
        surface.offsetOrigin(corner);
        child->render(surface, area);
        surface.offsetOrigin(-corner);
        surface.restoreState();
    }
    // Comes after the children, so what draw paints lies over them; drawBackground is the place
    // for what belongs beneath.
    draw(surface, r);
    // A second pass, so that the overlay of each child lies over all its siblings and over this
    // control's own drawing.
    for (Control* child : std::vector<Control*>(children_))
    {
        Rect area;
        if (!childArea(*child, area))
            continue;
        const Point corner = child->getBounds().topLeft();
        surface.saveState();
        surface.offsetOrigin(corner);
        const Rect clip = surface.getClipRect();
        // The clip is given in window coordinates, unlike the area passed to drawOverlay. The
        // former clip is kept and set again afterwards.
        surface.setClipRect(area + child->getAbsoluteRect().topLeft());
        child->drawOverlay(surface, area);
        surface.setClipRect(clip);
        surface.offsetOrigin(-corner);
        surface.restoreState();
    }

    if (overlayImage_)
    {
        surface.pushAlpha(overlayOpacity_);
        surface.drawBitmap(*overlayImage_, r, r);
        surface.popAlpha();
    }
    else if (!overlayColor_.isNone())
    {
        const Rect whole = getBounds().atOrigin();
        canvas.pushAlpha(0.5f);
        Canvas tint(canvas, whole);
        tint.setBrushColor(overlayColor_);
        tint.fillRect(whole);
        canvas.drawCanvas(tint, whole, whole);
        canvas.popAlpha();
    }

    if (memory)
    {
        // Copying from r to r0 is what brings a thumbnail down to its small size.
        canvas.drawCanvas(*memory, r, r0);
        memory.reset();
    }
    // Drawn on the target after the copy, so the swatch keeps its size on a thumbnail.
    if (flags & flagDropHover)
        drawSwatch(canvas, dropHoverColor);
    else if (!highlightColor_.isNone())
        drawSwatch(canvas, highlightColor_);
    canvas.popAlpha();

    // The mark is cleared first because setNeedsRedraw ignores a request that changes nothing.
    // With flagRedrawAlways it is then set again, which reports the area for the next drawing and
    // keeps the control redrawing.
    setNeedsRedraw(false);
    if (getFlags() & flagRedrawAlways)
        setNeedsRedraw(true);
}

void Control::renderArea(Canvas& canvas, const Rect& r)
{
    render(canvas, r.intersection(getBounds()));
}

void Control::drawSwatch(Canvas& canvas, const Color& color)
{
    canvas.setBrushColor(color);
    canvas.ellipse(Rect(0, 0, 8, 8));
}

void Control::drawText(Canvas& canvas, const Rect& r, const std::string& text)
{
    if (!alphabetImage_)
    {
        canvas.drawText(text, r, 0);
        return;
    }
    const std::string& alphabet = alphabetImage_->getAlphabet();
    // A bitmap alphabet may hold one case only, so the text is converted to what it has: without
    // an 'A', "Gain" is drawn as "gain". Converted text is laid out in the whole control and not
    // in r.
    if (alphabet.find('A') == std::string::npos)
        canvas.drawBitmapText(changedCase(text, ::tolower), getLocalRect(), alphabetImage_, alphabet);
    else if (alphabet.find('a') == std::string::npos)
        canvas.drawBitmapText(changedCase(text, ::toupper), getLocalRect(), alphabetImage_, alphabet);
    else
        canvas.drawBitmapText(text, r, alphabetImage_, alphabet);
}

// Empty hooks for derived controls. render calls drawBackground before the children and draw after
// them; drawOverlay is called by the parent in its second pass.
void Control::drawBackground(Canvas&, const Rect&) {}

void Control::draw(Canvas&, const Rect&) {}

void Control::drawOverlay(Canvas&, const Rect&) {}

std::ostream& operator<<(std::ostream& out, const Control& control)
{
    return out << control.getId();
}

} // namespace zevo
