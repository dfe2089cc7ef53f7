/*
 * Builds small trees of controls and checks geometry, stacking, flags, hit testing, repainting,
 * lookup, copying and destruction. Many tests keep the root on the stack with a null editor, since
 * these properties need no window. Tests that look at dirty rectangles call openEditor() first and
 * add to the fixture's root_, because repaint requests land in the editor. Those tests call
 * takeDirty() after the setup, so that only the change under test is left to compare. Rect takes
 * left, top, width and height, while corners() takes the four edges.
 */
#include "controls/Control.h"

#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::corners;
using test::PlainControl;

class ControlTree : public test::ControlTest
{
};

// Keeps the order of the list, so a comparison with the expected ids checks the paint order as
// well as the membership.
std::vector<std::string> idsOf(const std::vector<Control*>& controls)
{
    std::vector<std::string> ids;
    for (const Control* control : controls)
        ids.push_back(control->getId());
    return ids;
}

// The flag word is compared as a whole, so a default flag added or dropped fails here. The word is
// wider than 32 bits, and equality with 0xCAB2 therefore also demands that the high word starts at
// zero.
TEST_F(ControlTree, NewControlHasTheDefaultsOfEveryControl)
{
    PlainControl control(nullptr, Rect(5, 6, 20, 10));
    EXPECT_EQ(control.getFlags(), 0xCAB2u) << "editable, visible, showvalue, enabled, live, textentry, learn, focusable";
    EXPECT_EQ(control.getZOrder(), 127);
    EXPECT_EQ(control.getOpacity(), 1.0f);
    EXPECT_EQ(control.getClipMode(), 1);
    EXPECT_TRUE(control.acceptsMouseButton(1));
    EXPECT_FALSE(control.acceptsMouseButton(4));
    EXPECT_TRUE(control.getBackgroundColor().isNone());
    EXPECT_TRUE(control.getHighlightColor().isNone());
    EXPECT_EQ(control.getTextColor(), Color::white);
    EXPECT_EQ(control.getFont().getSize(), 12.0f);
    EXPECT_EQ(control.getAbsoluteRect(), Rect(5, 6, 20, 10)) << "a root sits where its bounds say";
    EXPECT_EQ(control.getParentControl(), nullptr);
    EXPECT_EQ(control.getParameter(), nullptr);
}

// A smaller z-order lies further in front, and a child gets the smaller of the number asked for
// and its parent's number minus one. Under a parent at 10, a request for 200 becomes 9. Under 127,
// a request for 50 is already in front and stays 50.
TEST_F(ControlTree, AChildLiesInFrontOfItsParent)
{
    struct Case
    {
        int32_t parent;
        int32_t child;
        int32_t expected;
    };
    for (const Case& c : {Case{127, 127, 126}, Case{127, 50, 50}, Case{127, 126, 126}, Case{10, 200, 9}})
    {
        PlainControl parent(nullptr, Rect(0, 0, 10, 10));
        // The parent's order is set before the child is added, because the limit is taken from the
        // parent's number at that moment.
        parent.setZOrder(c.parent);
        PlainControl* child = parent.add(Rect(0, 0, 5, 5), "", c.child);
        EXPECT_EQ(child->getZOrder(), c.expected) << c.parent << " " << c.child;
        EXPECT_EQ(child->getParentControl(), &parent);
    }
}

// After init() the children stand in descending z-order, so that painting the list from its start
// puts the front ones on top. Equal numbers keep the order in which they were added, and the hit
// test prefers the later one. The two tens pin that tie, which an unstable sort could break.
TEST_F(ControlTree, InitPaintsBackToFrontAndHitTestsFrontToBack)
{
    PlainControl root(nullptr, Rect(0, 0, 100, 100));
    root.add(Rect(0, 0, 50, 50), "first ten", 10);
    root.add(Rect(0, 0, 50, 50), "hundred", 100);
    root.add(Rect(0, 0, 50, 50), "second ten", 10);
    root.init();
    EXPECT_EQ(idsOf(root.getChildren()), (std::vector<std::string>{"hundred", "first ten", "second ten"}));
    EXPECT_EQ(root.findTargetAt(Point(10, 10))->getId(), "second ten");

    // Index 2 is the front child after sorting. Hiding it must uncover the next control behind it
    // at the same point, not end the search.
    root.getChildren()[2]->setVisible(false);
    EXPECT_EQ(root.findTargetAt(Point(10, 10))->getId(), "first ten");
}

// setFlags() and clearFlags() return whether a bit really changed, and a call without change
// leaves the dirty list alone. The first two arguments of setFlags() are the low and high 32 bits
// of the flag word. Hiding must report the area the control still occupied, as it has none to
// report once it is hidden.
TEST_F(ControlTree, ScreenFlagsRepaintTheAreaThatChanges)
{
    Editor& editor = openEditor();
    PlainControl* control = root_->add(Rect(10, 20, 30, 40));
    takeDirty();

    EXPECT_FALSE(control->setFlags(Control::flagVisible, 0, true)) << "already set";
    EXPECT_TRUE(editor.getDirtyRects().empty());
    EXPECT_FALSE(control->isDirty());

    EXPECT_TRUE(control->clearFlags(Control::flagVisible));
    EXPECT_EQ(takeDirty(), std::vector<Rect>{Rect(10, 20, 30, 40)}) << "the old area, while it was still shown";
    EXPECT_FALSE(control->clearFlags(Control::flagVisible));

    EXPECT_TRUE(control->setFlags(Control::flagVisible, 0, true));
    EXPECT_EQ(takeDirty(), std::vector<Rect>{Rect(10, 20, 30, 40)});

    EXPECT_TRUE(control->setFlags(Control::flagModal, 0, true));
    EXPECT_TRUE(editor.getDirtyRects().empty()) << "a flag that changes nothing on screen";
    // Modal was set just above and live is on by default, so the toggle turns both off. A toggle
    // that only set bits would leave live standing.
    control->toggleFlags(Control::flagModal | Control::flagLive);
    EXPECT_EQ(control->getFlags() & (Control::flagModal | Control::flagLive), 0u);

    EXPECT_TRUE(control->setFlags(0, 0x1, true)) << "the high word";
    EXPECT_EQ(control->getFlags() >> 32, 1u);
}

// With the window closed, invalidate() must not even mark the control. A mark left behind would
// make it look as if a repaint were already pending after the window opens again.
TEST_F(ControlTree, NothingIsInvalidatedWhileTheWindowIsClosed)
{
    Editor& editor = openEditor();
    PlainControl* control = root_->add(Rect(10, 20, 30, 40));
    takeDirty();
    editor.close();
    control->invalidate(true);
    EXPECT_FALSE(control->isDirty());

    editor.open(nullptr, Rect(0, 0, 200, 100));
    // Opening the window may leave rectangles of its own, so they are taken away before the
    // control's single rectangle is compared.
    takeDirty();
    control->invalidate(true);
    EXPECT_TRUE(control->isDirty());
    EXPECT_EQ(editor.getDirtyRects(), std::vector<Rect>{Rect(10, 20, 30, 40)});
    control->setNeedsRedraw(false);
    EXPECT_FALSE(control->isDirty());
}

// Opacity is clamped to 0 to 1, so 1.5 is stored as 1 and -2 as 0. The translucent flag depends on
// a threshold of 0.99 rather than on 1: 0.985 sets it, while 0.99 counts as opaque although the
// stored value stays 0.99.
TEST_F(ControlTree, OpacityAndTheDisabledAlpha)
{
    struct Case
    {
        float opacity;
        float stored;
        bool translucent;
    };
    for (const Case& c : {Case{1.5f, 1.0f, false}, Case{0.985f, 0.985f, true}, Case{0.99f, 0.99f, false},
                          Case{-2.0f, 0.0f, true}, Case{0.5f, 0.5f, true}})
    {
        PlainControl control(nullptr, Rect(0, 0, 10, 10));
        control.setOpacity(c.opacity);
        EXPECT_EQ(control.getOpacity(), c.stored) << c.opacity;
        EXPECT_EQ((control.getFlags() & Control::flagTranslucent) != 0, c.translucent) << c.opacity;
        EXPECT_EQ(control.getAlpha(), c.stored);
        EXPECT_EQ(control.isDrawnTranslucent(), c.translucent);
    }
    // Being disabled lowers the alpha to 0.4 without touching the opacity. The child keeps its own
    // alpha of 1, as getAlpha() does not multiply along the ancestors, but isDrawnTranslucent()
    // does look upwards and reports true for it.
    PlainControl disabled(nullptr, Rect(0, 0, 10, 10));
    disabled.clearFlags(Control::flagEnabled);
    EXPECT_EQ(disabled.getAlpha(), 0.4f);
    EXPECT_TRUE(disabled.isDrawnTranslucent());
    PlainControl* child = disabled.add(Rect(0, 0, 5, 5));
    EXPECT_TRUE(child->isDrawnTranslucent()) << "under a disabled parent";
    EXPECT_EQ(child->getAlpha(), 1.0f);
}

// One mask is asked in three ways. The root lacks live, and only the middle control has modal, so
// demanding a bit on the whole chain leaves editable alone. Accepting it from any level gives the
// full mask, with modal supplied by the middle control.
TEST_F(ControlTree, FlagsOfTheAncestors)
{
    PlainControl root(nullptr, Rect(0, 0, 100, 100));
    PlainControl* middle = root.add(Rect(0, 0, 50, 50));
    PlainControl* leaf = middle->add(Rect(0, 0, 10, 10));
    root.clearFlags(Control::flagLive);
    middle->setFlags(Control::flagModal, 0);
    const uint32_t mask = Control::flagLive | Control::flagModal | Control::flagEditable;
    EXPECT_EQ(leaf->getEffectiveFlags(mask, 0, Control::flagsOwn), Control::flagLive | Control::flagEditable);
    EXPECT_EQ(leaf->getEffectiveFlags(mask, 0, Control::flagsOnEveryAncestor), Control::flagEditable);
    EXPECT_EQ(leaf->getEffectiveFlags(mask, 0, Control::flagsOnAnyAncestor), mask);

    EXPECT_TRUE(leaf->isVisible());
    // Visibility is worked out along the chain and is not written down into the children. The
    // leaf's own bit survives, so showing the middle control again needs no record of which
    // children had been hidden.
    middle->setVisible(false);
    EXPECT_FALSE(leaf->isVisible());
    EXPECT_TRUE((leaf->getFlags() & Control::flagVisible) != 0);
}

// Bounds are relative to the parent, while the absolute rectangle adds up the corners of the
// chain. The leaf starts at 10 + 5 + 1 = 16 and 10 + 5 + 2 = 17. Moving the box by (100, 50) must
// reach the leaf two levels down, giving (116, 67), although only the box's own bounds change.
TEST_F(ControlTree, MovingAContainerMovesTheWindowRectanglesOfEveryDescendant)
{
    PlainControl root(nullptr, Rect(0, 0, 300, 300));
    PlainControl* box = root.add(Rect(10, 10, 100, 100));
    PlainControl* inner = box->add(Rect(5, 5, 50, 50));
    PlainControl* leaf = inner->add(Rect(1, 2, 10, 10));
    EXPECT_EQ(leaf->getAbsoluteRect(), Rect(16, 17, 10, 10));
    box->moveBy(Point(100, 50));
    EXPECT_EQ(box->getBounds(), Rect(110, 60, 100, 100));
    EXPECT_EQ(inner->getAbsoluteRect(), Rect(115, 65, 50, 50));
    EXPECT_EQ(leaf->getAbsoluteRect(), Rect(116, 67, 10, 10));

    // A child is cut to its parent's window rectangle.
    PlainControl* outside = inner->add(Rect(45, 45, 20, 20));
    // The corner is 115 + 45 = 160 and 65 + 45 = 110. The inner control ends at 165 and 115, so 5
    // of the 20 pixels remain each way.
    EXPECT_EQ(outside->getAbsoluteRect(), Rect(160, 110, 5, 5));

    box->setAbsoluteRect(Rect(20, 30, 100, 100));
    EXPECT_EQ(box->getBounds(), Rect(20, 30, 100, 100));
    EXPECT_EQ(leaf->getAbsoluteRect(), Rect(26, 37, 10, 10));
}

// A move has to repaint both places: the old one to uncover what lay behind, the new one to show
// the control.
TEST_F(ControlTree, SetBoundsRepaintsTheOldAndTheNewArea)
{
    openEditor();
    PlainControl* control = root_->add(Rect(10, 10, 20, 20));
    takeDirty();
    control->setBounds(Rect(100, 50, 20, 20));
    std::vector<Rect> dirty = takeDirty();
    // The order of the two rectangles is no part of the contract, so they are sorted by their left
    // edge before the comparison.
    std::sort(dirty.begin(), dirty.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
    EXPECT_EQ(dirty, (std::vector<Rect>{Rect(10, 10, 20, 20), Rect(100, 50, 20, 20)}));

    control->setSize(Rect(0, 0, 20, 20));
    EXPECT_TRUE(editor_->getDirtyRects().empty()) << "the same size";
    // Only the extent of the rectangle is used. Its corner (7, 7) is ignored and the control stays
    // at (100, 50).
    control->setSize(Rect(7, 7, 30, 5));
    EXPECT_EQ(control->getBounds(), Rect(100, 50, 30, 5)) << "the corner stays";
}

// A control that already has a size keeps it, even when a child lies outside, as the third case
// shows. Without a size it takes the union of its children, moved by its own corner. In the second
// case the child covers 30 to 40 after adding 50, and the result runs on to 50 because the
// control's corner is included. The all-zero rectangle of the first case adds no such corner, so
// that result begins at 10.
TEST_F(ControlTree, InitGivesAControlWithoutSizeTheExtentOfItsChildren)
{
    struct Case
    {
        Rect own;
        std::vector<Rect> children;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {Rect(), {Rect(10, 10, 10, 10), Rect(30, 5, 10, 10)}, corners(10, 5, 40, 20)},
        {Rect(50, 50, 0, 0), {corners(-20, -20, -10, -10)}, corners(30, 30, 50, 50)},
        {Rect(5, 5, 10, 10), {Rect(30, 30, 10, 10)}, Rect(5, 5, 10, 10)},
    };
    for (const Case& c : cases)
    {
        PlainControl control(nullptr, c.own);
        for (const Rect& child : c.children)
            control.add(child);
        control.init();
        EXPECT_EQ(control.getBounds(), c.expected) << c.own.left;
    }

    // Inside a parent the extent is taken back into the parent's coordinates.
    PlainControl root(nullptr, Rect(0, 0, 200, 200));
    PlainControl* group = root.add(Rect(100, 100, 0, 0));
    group->add(Rect(-50, -40, 10, 10));
    group->add(Rect(20, 10, 10, 10));
    root.init();
    // The first child gives 100 - 50 = 50 and 100 - 40 = 60 for the left and top. The second gives
    // 100 + 20 + 10 = 130 and 100 + 10 + 10 = 120 for the right and bottom.
    EXPECT_EQ(group->getBounds(), corners(50, 60, 130, 120));
}

// findTargetAt() looks for the control that takes a press, while findControlAt() looks for the one
// lying there whatever its state. Points are relative to the control asked: (25, 25) in the root
// is (15, 15) in the panel and (5, 5) in the knob.
TEST_F(ControlTree, ADisabledControlTakesNoPressButStillLiesUnderThePoint)
{
    PlainControl root(nullptr, Rect(0, 0, 100, 100));
    PlainControl* panel = root.add(Rect(10, 10, 50, 50), "panel");
    PlainControl* knob = panel->add(Rect(10, 10, 20, 20), "knob");
    EXPECT_EQ(root.findTargetAt(Point(25, 25)), knob);

    // Disabling the panel also takes its children out of the search, although the knob's own
    // enabled flag is still set.
    panel->clearFlags(Control::flagEnabled);
    EXPECT_EQ(panel->findTargetAt(Point(15, 15)), nullptr);
    EXPECT_EQ(root.findTargetAt(Point(25, 25)), &root) << "the press falls to what lies behind";
    EXPECT_EQ(root.findControlAt(Point(25, 25)), knob);

    // The panel is enabled again first, so that the next result comes from the click-through flag
    // alone.
    panel->setFlags(Control::flagEnabled, 0);
    panel->setFlags(Control::flagClickThrough, 0);
    EXPECT_EQ(root.findTargetAt(Point(25, 25)), &root) << "presses pass through the panel and its children";

    panel->clearFlags(Control::flagClickThrough);
    // A control takes a press when it is focusable or draggable. Without either the knob is passed
    // over in favour of the panel behind it, and one of the two is enough to bring it back.
    knob->clearFlags(Control::flagFocusable);
    EXPECT_EQ(root.findTargetAt(Point(25, 25)), panel) << "neither draggable nor focusable";
    knob->setFlags(Control::flagDraggable, 0);
    EXPECT_EQ(root.findTargetAt(Point(25, 25)), knob);
    EXPECT_EQ(root.findTargetAt(Point(100, 100)), &root) << "edges belong to the rectangle";
    EXPECT_EQ(root.findTargetAt(Point(101, 50)), nullptr);
}

// The shape of the background image decides what is inside, so a fully transparent pixel lets a
// press through. The opaque flag turns this pixel test off and makes the whole rectangle count.
TEST_F(ControlTree, TransparentPixelsOfTheBackgroundAreNotHitUnlessOpaque)
{
    PlainControl control(nullptr, Rect(0, 0, 10, 10));
    auto image = std::make_shared<Bitmap>(test::solidImage(10, 10, 0xFFFFFF, 0), Rect(0, 0, 10, 10));
    control.setBackgroundImage(image);
    EXPECT_FALSE(control.isInside(Point(3, 3)));
    EXPECT_EQ(control.findTargetAt(Point(3, 3)), nullptr);
    control.setFlags(Control::flagOpaque, 0);
    EXPECT_TRUE(control.isInside(Point(3, 3)));

    control.setBackgroundImage(test::solidBitmap(10, 10, 0xFFFFFF, 200));
    // The flag has to go, or the last check would pass whatever the pixels of the new image are.
    control.clearFlags(Control::flagOpaque);
    EXPECT_TRUE(control.isInside(Point(3, 3)));
}

// With the thumbnail flag set, the bounds report the thumbnail rectangle, a quarter of the full
// 200 pixels here, while the child's own bounds stay in full scale.
TEST_F(ControlTree, AThumbnailForwardsPointsInItsOwnScale)
{
    PlainControl root(nullptr, Rect(0, 0, 400, 400));
    PlainControl* big = root.add(Rect(0, 0, 200, 200), "big");
    big->setThumbnailRect(Rect(0, 0, 50, 50));
    big->setFlags(Control::flagThumbnail, 0);
    // Called once both the rectangle and the flag are in place, so that the geometry is worked out
    // from the two together.
    big->boundsChanged();
    PlainControl* child = big->add(Rect(100, 100, 40, 40), "child");
    EXPECT_EQ(big->getBounds(), Rect(0, 0, 50, 50));
    EXPECT_TRUE(child->isInThumbnailTree());
    EXPECT_TRUE(child->hasThumbnailInTree());

    // (40, 40) lands at the child's (100, 100) scaled to (25, 25): (15, 15) inside it.
    std::vector<Point> asked;
    class Probe : public PlainControl
    {
    public:
        Probe(std::vector<Point>& points) : PlainControl(nullptr, Rect(0, 0, 40, 40)), points_(points) {}
        // Records the point as it arrives. It is shifted by the scaled corner but not enlarged
        // back to full scale: 40 - 25 = 15, where undoing the quarter would have given 60.
        Control* findTargetAt(const Point& p) override
        {
            points_.push_back(p);
            return this;
        }

    private:
        std::vector<Point>& points_;
    };
    auto* probe = new Probe(asked);
    probe->setBounds(Rect(100, 100, 40, 40));
    // The child is taken out of the tree before it is deleted, leaving the probe as the only child
    // that can answer the point.
    big->removeChild(child);
    delete child;
    big->addChild(probe);
    EXPECT_EQ(root.findTargetAt(Point(40, 40)), probe);
    EXPECT_EQ(asked, std::vector<Point>{Point(15, 15)});
}

// The group is added before the direct child of the same name, so a plain depth-first search would
// return the nested one. The number given with the name has to equal the control's parameter
// index, which is how the copy with index 2 is told from the others.
TEST_F(ControlTree, FindChildTriesTheDirectChildrenBeforeGoingDeeper)
{
    PlainControl root(nullptr, Rect(0, 0, 100, 100));
    PlainControl* group = root.add(Rect(0, 0, 50, 50), "group");
    PlainControl* deep = group->add(Rect(0, 0, 10, 10), "meter");
    PlainControl* near = root.add(Rect(0, 0, 10, 10), "meter");
    PlainControl* copy = group->add(Rect(0, 0, 10, 10), "meter");
    copy->setParameterIndex(2);
    EXPECT_EQ(root.findChild("meter", 0), near);
    EXPECT_EQ(root.findChild(IndexedName("meter", 2)), copy);
    EXPECT_EQ(group->findChild("meter", 0), deep);
    EXPECT_EQ(root.findChild("group", 0), group);
    EXPECT_EQ(root.findChild("nothing", 0), nullptr);
    EXPECT_EQ(group->findChild("group", 0), nullptr) << "the control itself is not tested";
}

// A control counts as its own descendant and its own ancestor, so callers that need a strict
// relation must compare the pointers too. Null and a control from another tree give false.
TEST_F(ControlTree, AncestryTests)
{
    PlainControl root(nullptr, Rect(0, 0, 100, 100));
    PlainControl* child = root.add(Rect(0, 0, 50, 50));
    PlainControl* grandchild = child->add(Rect(0, 0, 10, 10));
    PlainControl other(nullptr, Rect(0, 0, 1, 1));
    EXPECT_TRUE(grandchild->isDescendantOf(&root));
    EXPECT_TRUE(grandchild->isDescendantOf(grandchild));
    EXPECT_FALSE(root.isDescendantOf(grandchild));
    EXPECT_FALSE(grandchild->isDescendantOf(nullptr));
    EXPECT_FALSE(grandchild->isDescendantOf(&other));
    EXPECT_TRUE(root.isAncestorOf(grandchild));
    EXPECT_TRUE(root.isAncestorOf(&root));
    EXPECT_FALSE(grandchild->isAncestorOf(&root));
    EXPECT_FALSE(root.isAncestorOf(nullptr));
}

// A destroyed control takes itself out of its parent's children and out of the editor's list, and
// takes its own children with it. The count of 4 is the root, the group and the group's two
// children. Deleting the group must also remove "second", or the editor would keep a pointer to
// freed memory.
TEST_F(ControlTree, AControlThatGoesLeavesItsParentAndTheEditor)
{
    Editor& editor = openEditor();
    PlainControl* group = root_->add(Rect(0, 0, 50, 50), "group");
    PlainControl* inner = group->add(Rect(0, 0, 10, 10), "inner");
    group->add(Rect(10, 0, 10, 10), "second");
    EXPECT_EQ(editor.getControls().size(), 4u);
    delete inner;
    EXPECT_EQ(idsOf(group->getChildren()), std::vector<std::string>{"second"});
    delete group;
    EXPECT_TRUE(root_->getChildren().empty());
    ASSERT_EQ(editor.getControls().size(), 1u) << "no control that has gone is left in the editor's list";
    EXPECT_EQ(editor.getControls()[0], root_);
}

// The root is made not editable, so that an answer can come only from the field. Being editable is
// not enough: the field must be focusable as well, and an empty rectangle means that nothing there
// can be edited.
TEST_F(ControlTree, EditRectangleOfTheEditableControlUnderThePoint)
{
    PlainControl root(nullptr, Rect(0, 0, 100, 100));
    root.clearFlags(Control::flagEditable);
    PlainControl* field = root.add(Rect(10, 10, 30, 20));
    EXPECT_EQ(root.getEditRectAt(Point(15, 15)), Rect(10, 10, 30, 20));
    EXPECT_EQ(root.getEditRectAt(Point(80, 80)), Rect());
    field->clearFlags(Control::flagFocusable);
    EXPECT_EQ(root.getEditRectAt(Point(15, 15)), Rect());
}

// With a thumbnail rectangle set, setVisible() chooses between two sizes instead of hiding. False
// sets the thumbnail flag and reports the small rectangle. True clears the flag and restores the
// full bounds, which therefore have to be kept while the thumbnail is shown.
TEST_F(ControlTree, SetVisibleOfAControlWithAThumbnailSwitchesItsSize)
{
    PlainControl control(nullptr, Rect(0, 0, 200, 100));
    control.setThumbnailRect(Rect(0, 0, 50, 25));
    control.setVisible(false);
    EXPECT_TRUE(control.isVisible()) << "the visible bit stays";
    EXPECT_TRUE(control.getFlags() & Control::flagThumbnail);
    EXPECT_EQ(control.getBounds(), Rect(0, 0, 50, 25));
    control.setVisible(true);
    EXPECT_FALSE(control.getFlags() & Control::flagThumbnail);
    EXPECT_EQ(control.getBounds(), Rect(0, 0, 200, 100));
    EXPECT_EQ(control.getLocalRect(), Rect(0, 0, 200, 100));
}

// clone() hands a new object to the caller, held here by a unique_ptr. The children must be cloned
// too and point to the copy as their parent. With shared child pointers, both trees would claim
// the same child when they are destroyed.
TEST_F(ControlTree, ACopyHasClonesOfTheChildrenAndItsOwnConnections)
{
    PlainControl source(nullptr, Rect(1, 2, 30, 40), "meter");
    source.setOpacity(0.5f);
    source.setBackgroundColor(Color::red);
    source.add(Rect(0, 0, 5, 5), "needle");
    std::unique_ptr<Control> copy(source.clone());
    EXPECT_EQ(copy->getId(), "meter");
    EXPECT_EQ(copy->getBounds(), Rect(1, 2, 30, 40));
    EXPECT_EQ(copy->getOpacity(), 0.5f);
    EXPECT_EQ(copy->getFlags(), source.getFlags());
    EXPECT_EQ(copy->getBackgroundColor(), Color::red);
    ASSERT_EQ(copy->getChildren().size(), 1u);
    EXPECT_NE(copy->getChildren()[0], source.getChildren()[0]);
    EXPECT_EQ(copy->getChildren()[0]->getId(), "needle");
    EXPECT_EQ(copy->getChildren()[0]->getParentControl(), copy.get());

    std::ostringstream text;
    text << *copy;
    EXPECT_EQ(text.str(), "meter");
}

} // namespace
