/*
 * Checks that a container grows to enclose its children, passes window events on to them in their
 * own coordinates, and is shown or hidden by a named parameter. Parameter changes are built as
 * messages and handed over directly, with an origin that says whether the host or the editor made
 * them, since that decides about the focus. A recording child stands in where the test needs to
 * know which events arrived, and in which coordinates.
 */
#include "controls/ControlContainer.h"

#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace zevo;
using test::PlainControl;

// Notes the window messages it is handed and takes them.
class RecordingControl : public PlainControl
{
public:
    using PlainControl::PlainControl;
    // Window messages are noted and taken here, so the base class never sees them. Other kinds
    // make the conversion yield null and go on to the base class.
    bool receive(Message& message) override
    {
        if (const auto* window = message.as<WindowMessage>())
        {
            received.push_back({window->getId(), window->getPoint()});
            return true;
        }
        return PlainControl::receive(message);
    }
    struct Received
    {
        int32_t id;
        Point point;
        // The comparison lets a whole list of events be checked at once, covering order, number
        // and points together.
        bool operator==(const Received&) const = default;
    };
    std::vector<Received> received;
};

class Container : public test::ControlTest
{
protected:
    // Builds a switch's change with the plain value and the normalized one (1 or 0) in agreement.
    static ParameterMessage change(const std::string& name, bool on, int32_t origin)
    {
        return ParameterMessage(nullptr, ParameterMessage::idChanged, name, 0, MessageValue::fromBool(on),
                                on ? 1.0f : 0.0f, origin);
    }
};

TEST_F(Container, ItReachesAsFarAsItsChildren)
{
    // Child rectangles count from the container's corner. The first child spans 80 to 110 across
    // and 110 to 140 down, so only the left edge moves. The second spans 140 to 170 both ways and
    // pushes out the right and bottom edges; what was gained on the left stays.
    ControlContainer container(nullptr, Rect(100, 100, 50, 50));
    EXPECT_EQ(container.getBounds(), Rect(100, 100, 50, 50));
    container.addChild(new PlainControl(nullptr, Rect(-20, 10, 30, 30)));
    EXPECT_EQ(container.getBounds(), test::corners(80, 100, 150, 150));
    container.addChild(new PlainControl(nullptr, Rect(40, 40, 30, 30)));
    EXPECT_EQ(container.getBounds(), test::corners(80, 100, 170, 170));
    // Neither focusable nor showing a value.
    EXPECT_EQ(container.getFlags() & (Control::flagFocusable | Control::flagShowValue), 0u);
}

TEST_F(Container, WindowEventsGoToTheChildUnderThePointButDoubleClicks)
{
    Editor& editor = openEditor(Rect(0, 0, 300, 200));
    auto* container = new ControlContainer(&editor, Rect(100, 100, 80, 80));
    root_->addChild(container);
    auto* child = new RecordingControl(&editor, Rect(10, 10, 20, 20));
    container->addChild(child);

    // The point is relative to the container. The child stands at (10, 10), so it must receive (15
    // - 10, 17 - 10) = (5, 7).
    WindowMessage press(nullptr, WindowMessage::idLeftDown, 0, Point(15, 17), {});
    EXPECT_TRUE(container->receive(press));
    WindowMessage release(nullptr, WindowMessage::idLeftUp, 0, Point(12, 12), {});
    EXPECT_TRUE(container->receive(release));
    WindowMessage doubleClick(nullptr, WindowMessage::idLeftDoubleClick, 0, Point(15, 17), {});
    container->receive(doubleClick);
    // (60, 60) is inside the container's 80 by 80 but outside the child, which ends at 30.
    WindowMessage outside(nullptr, WindowMessage::idLeftDown, 0, Point(60, 60), {});
    container->receive(outside);

    // Only two entries are expected, so a double click or an outside press that reached the child
    // would make the lists differ.
    const std::vector<RecordingControl::Received> expected = {{WindowMessage::idLeftDown, Point(5, 7)},
                                                              {WindowMessage::idLeftUp, Point(2, 2)}};
    EXPECT_EQ(child->received, expected);
}

TEST_F(Container, ASwitchShowsAndHidesIt)
{
    struct Case
    {
        bool invert;
        bool on;
        bool visible;
    };
    // All four combinations: the container is visible exactly when on and invert differ.
    for (const Case& c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false},
                          Case{true, false, true}})
    {
        ControlContainer container(nullptr, Rect(0, 0, 10, 10));
        container.read(entry(std::string("<parameter value=\"Panel\" />") +
                             (c.invert ? "<invertvalue value=\"true\" />" : "")));
        ASSERT_EQ(container.getInvertValue(), c.invert);
        // Starts from the opposite state, so the check passes only if the message really changed
        // the visibility.
        container.setVisible(!c.visible);
        auto message = change("Panel", c.on, ParameterMessage::originHost);
        EXPECT_TRUE(container.receive(message));
        EXPECT_EQ(container.isVisible(), c.visible) << "invert " << c.invert << ", on " << c.on;
        // Another parameter's change leaves it.
        auto other = change("Other", !c.on, ParameterMessage::originHost);
        // This message carries the opposite value, so a container that did not compare names would
        // flip here.
        container.receive(other);
        EXPECT_EQ(container.isVisible(), c.visible);
    }
}

TEST_F(Container, AModalContainerOpenedInTheEditorTakesTheFocusUntilItCloses)
{
    Editor& editor = openEditor(Rect(0, 0, 300, 200));
    auto* container = new ControlContainer(&editor, Rect(10, 10, 50, 50));
    root_->addChild(container);
    container->setParameterName("Panel");
    container->setFlags(Control::flagModal, 0);

    // The same change is sent twice, first from the host and then from the editor.
    auto fromHost = change("Panel", true, ParameterMessage::originHost);
    container->receive(fromHost);
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(editor.getFocusedControl(), nullptr) << "only a change made in the editor moves the focus";

    auto open = change("Panel", true, ParameterMessage::originEditor);
    container->receive(open);
    // The container was already visible from the host's change, so it is the editor's message that
    // moves the focus, not the step from hidden to shown.
    EXPECT_EQ(editor.getFocusedControl(), container);
    auto close = change("Panel", false, ParameterMessage::originEditor);
    container->receive(close);
    EXPECT_FALSE(container->isVisible());
    EXPECT_EQ(editor.getFocusedControl(), nullptr);

    // Without the modal flag the focus stays where it is.
    container->clearFlags(Control::flagModal);
    // The container is hidden again at this point. Reusing the same message shows that the switch
    // still works without the modal flag and that only the focus is left out.
    container->receive(open);
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(editor.getFocusedControl(), nullptr);
}

TEST_F(Container, ACopyKeepsTheInversionAndCopiesTheChildren)
{
    ControlContainer container(nullptr, Rect(5, 5, 10, 10));
    container.setInvertValue(true);
    container.addChild(new PlainControl(nullptr, Rect(0, 0, 30, 5), "inside"));
    std::unique_ptr<Control> copy(container.clone());
    auto& copied = dynamic_cast<ControlContainer&>(*copy);
    EXPECT_TRUE(copied.getInvertValue());
    // The size is asserted first because the next line reads the first element of both lists.
    ASSERT_EQ(copied.getChildren().size(), 1u);
    EXPECT_NE(copied.getChildren()[0], container.getChildren()[0]);
    // The width of 30 comes from the copied child, the height of 10 from the container's own
    // rectangle, as the child is only 5 high.
    EXPECT_EQ(copied.getBounds(), Rect(5, 5, 30, 10));
}

} // namespace
