/*
 * Lets a test build a real editor from XML text and then check what the editor did to its
 * controls. InputTest installs a product description whose factory is InputFactory, so the "class"
 * of each entry in the controls file picks a recording control. SetUp must run before
 * editorWith(), which writes the file, opens the editor and starts listening. Tests then send
 * window messages with send(), look controls up by id with control(), and read the public records
 * of controls, overlay and listener.
 */
#pragma once

// An editor whose controls come from a controls file of the test's, made by a factory of the test's,
// as controls that record what reaches them and answer as the test says.

#include "documents/Dictionary.h"
#include "editor/ControlManager.h"
#include "editor/Editor.h"
#include "editor/EditorControl.h"
#include "editor/EditorOverlays.h"
#include "editor/PopupMenu.h"
#include "foundation/Error.h"
#include "foundation/Message.h"
#include "foundation/ProductDescription.h"
#include "platform/NativeMenu.h"
#include "plugin/PluginInfo.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/PluginInfoStub.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zevo::test
{

// A control of the tree (bounds relative to its parent) that notes what it receives: window messages
// with their points, control messages with their values. It refuses the window message ids in refuse.
class InputControl : public EditorControl
{
public:
    // One message as it arrived. The kind keeps window and control messages apart in the shared
    // list, so that their ids are compared only within one kind; button is 0 for control messages.
    struct Received
    {
        int32_t kind;
        int32_t id;
        Point point;
        int64_t value;
        int32_t button;
    };
    // An item this control adds to a context menu, with the id the menu item carries.
    struct Entry
    {
        int32_t id;
        std::string text;
    };

    explicit InputControl(bool valueControl = false) : value_(valueControl) {}
    ~InputControl() override
    {
        // Children are released last to first, an order the vector's own destructor doesn't
        // promise.
        for (auto child = children_.rbegin(); child != children_.rend(); ++child)
            child->reset();
    }

    // --- what the editor asks ------------------------------------------------------------------

    void render(Canvas&, const Rect& r) override { rendered.push_back(r); }
    int32_t getZOrder() const override { return zOrder_; }
    // Adds up the offsets of all ancestors: a control at (5, 5) in a root panel at (10, 20) has
    // its absolute corner at (15, 25).
    Rect getAbsoluteRect() override { return parent_ ? bounds_ + parent_->getAbsoluteRect().topLeft() : bounds_; }
    bool isInside(const Point& point) override { return bounds_.atOrigin().contains(point); }
    // The point is relative to this control's own corner. Children are tried from the back of the
    // list, so the last one is in front, and each gets the point in its own coordinates: (15, 30)
    // becomes (5, 10) for a child at (10, 20). A point outside this control never reaches its
    // children. With takesMouse off the control itself is passed over, but its children can still
    // be found.
    EditorControl* findTargetAt(const Point& point) override
    {
        if (!isInside(point))
            return nullptr;
        for (auto child = children_.rbegin(); child != children_.rend(); ++child)
            if (EditorControl* found = (*child)->findTargetAt(point - (*child)->bounds_.topLeft()))
                return found;
        return takesMouse ? this : nullptr;
    }
    Parameter* getParameter() const override { return nullptr; }
    void setHighlightColor(const Color&) override {}
    std::string getId() const override { return id_; }

    bool read(const Dictionary& entry) override
    {
        int32_t x = 0, y = 0, width = 0, height = 0;
        entry.get("x", x);
        entry.get("y", y);
        entry.get("width", width);
        entry.get("height", height);
        bounds_ = Rect(x, y, width, height);
        entry.get("id", id_);
        entry.get("zorder", zOrder_);
        ++reads;
        return true;
    }
    void adoptChild(EditorControl* child) override
    {
        // The cast is unchecked: it relies on every control here coming from InputFactory or
        // clone(). The child must be allocated with new, as this control owns it from now on.
        auto* control = static_cast<InputControl*>(child);
        control->parent_ = this;
        // A child always ends up below its parent's number: with both at the default 127 the child
        // becomes 126, while a child at 50 keeps 50.
        control->zOrder_ = std::min(control->zOrder_, zOrder_ - 1);
        children_.emplace_back(control);
    }
    void sortChildren() override
    {
        // Highest number first, so the lowest comes last and is the first that findTargetAt()
        // tries. The stable sort keeps controls of equal number in the order they were adopted.
        std::stable_sort(children_.begin(), children_.end(),
                         [](const auto& a, const auto& b) { return a->zOrder_ > b->zOrder_; });
    }
    void setZOrder(int32_t zOrder) override { zOrder_ = zOrder; }
    EditorControl* getParentControl() const override { return parent_; }
    EditorControl* clone() const override
    {
        // The copy has no parent and no children, and starts with empty records and default
        // switches. Its id gets a suffix, "a" becoming "a copy", so a test can find both. The
        // caller owns it until a parent adopts it.
        auto* copy = new InputControl(value_);
        copy->bounds_ = bounds_;
        copy->id_ = id_ + " copy";
        copy->zOrder_ = zOrder_;
        return copy;
    }
    bool hasThumbnail() const override { return thumbnail; }
    void showContextMenu(PopupMenu* menu, const Point& point) override
    {
        // Notes the point in this control's coordinates, adds its own entries, then passes the
        // menu on to the parent, so the innermost control's entries come first. The point is moved
        // by this control's corner to suit the parent.
        menuPoints.push_back(point);
        for (const Entry& entry : menuEntries)
            menu->addItem(PopupMenu::Item(this, entry.id, entry.text, 0));
        if (parent_)
            parent_->showContextMenu(menu, point + bounds_.topLeft());
    }
    bool isValueControl() const override { return value_; }
    void setPosition(float position) override { positions.push_back(position); }
    void disconnect() override { ++disconnects; }

    bool receive(Message& message) override
    {
        if (const auto* window = message.as<WindowMessage>())
        {
            received.push_back({WindowMessage::kindCode, window->getId(), window->getPoint(),
                                window->getValue().asInt64(), window->getButton()});
            // For a drag step the value carries a pointer to a point. The point itself is copied,
            // because the record is read after the message is gone.
            if (window->getId() == Editor::idDragStep && window->getValue().getPointer())
                movements.push_back(*static_cast<const Point*>(window->getValue().getPointer()));
            // The callback runs after the message is noted but before the answer is chosen, so it
            // can change refuse for this very message.
            if (onWindow)
                onWindow(*window);
            // Refused messages have been recorded too; refusing affects only the answer.
            return !refuse.count(window->getId());
        }
        if (const auto* control = message.as<ControlMessage>())
        {
            received.push_back({ControlMessage::kindCode, control->getId(), control->getPoint(),
                                control->getValue().asInt64(), 0});
            return true;
        }
        return false;
    }

    // The ids of the window messages received, in order.
    std::vector<int32_t> windowIds() const
    {
        std::vector<int32_t> ids;
        for (const Received& r : received)
            if (r.kind == WindowMessage::kindCode)
                ids.push_back(r.id);
        return ids;
    }
    std::vector<int32_t> controlIds() const
    {
        std::vector<int32_t> ids;
        for (const Received& r : received)
            if (r.kind == ControlMessage::kindCode)
                ids.push_back(r.id);
        return ids;
    }
    int32_t count(int32_t id) const
    {
        // Counts window messages only; a control message with the same id is left out.
        return int32_t(std::count_if(received.begin(), received.end(),
                                     [id](const Received& r) { return r.kind == WindowMessage::kindCode && r.id == id; }));
    }

    const std::vector<std::unique_ptr<InputControl>>& children() const { return children_; }
    const Rect& bounds() const { return bounds_; }

    std::vector<Received> received;
    std::vector<Rect> rendered;
    std::vector<Point> movements;
    std::set<int32_t> refuse;
    // Called for each window message when set; may stay empty.
    std::function<void(const WindowMessage&)> onWindow;
    bool takesMouse = true;
    bool thumbnail = false;
    std::vector<Entry> menuEntries;
    std::vector<Point> menuPoints;
    std::vector<float> positions;
    int32_t reads = 0;
    int32_t disconnects = 0;

private:
    bool value_;
    Rect bounds_;
    std::string id_;
    int32_t zOrder_ = 127;
    // Not owned: the parent owns this control through its children_.
    InputControl* parent_ = nullptr;
    std::vector<std::unique_ptr<InputControl>> children_;
};

// A help control that notes what the editor asks of it.
class InputHelp : public InputControl, public HelpDisplay
{
public:
    void enable() override { calls.push_back("enable"); }
    void disable() override { calls.push_back("disable"); }
    void cancel() override { calls.push_back("cancel"); }
    void hide() override { calls.push_back("hide"); }
    void trackControl(EditorControl* control) override
    {
        calls.push_back("track");
        // Kept as a bare pointer, valid only while the editor's control lives. The latest call
        // replaces it, and a null is stored like any other value.
        tracked = control;
    }
    std::vector<std::string> calls;
    EditorControl* tracked = nullptr;
};

// Notes what the editor asks of its overlays.
class InputOverlay : public InfoOverlay
{
public:
    void addText(const void* id, const std::string& text, int32_t list, int32_t) override
    {
        // The last argument isn't recorded. The id is kept only as an address to compare with
        // those in removed.
        texts.push_back({id, text, list});
    }
    void removeText(const void* id) override { removed.push_back(id); }
    void setDisplay(EditorControl* control) override { display = control; }
    void trackControl(EditorControl* control) override { tracked.push_back(control); }
    void untrack() override { ++untracks; }
    void startTimer() override {}
    void stopTimers() override {}

    struct Text
    {
        const void* id;
        std::string text;
        int32_t list;
    };
    std::vector<Text> texts;
    std::vector<const void*> removed;
    EditorControl* display = nullptr;
    std::vector<EditorControl*> tracked;
    int32_t untracks = 0;
};

// The classes "Panel", "Value" (a value control), "Help" (a help control), "Empty" (makes nothing) and
// "Fail" (throws);
// the editor's overlay is kept where the test finds it.
class InputFactory : public ControlManager
{
public:
    using ControlManager::ControlManager;

    // Each call gives a new object that the caller must take over. "Empty" has no branch of its
    // own: it gets null like any unknown class.
    EditorControl* createFromDictionary(const Dictionary& entry) override
    {
        const std::string type = entry.getString("class");
        if (type == "Panel")
            return new InputControl(false);
        if (type == "Value")
            return new InputControl(true);
        if (type == "Help")
            return new InputHelp;
        if (type == "Fail")
            throw Error(__PRETTY_FUNCTION__, "no such class " + type);
        return nullptr;
    }
    EditorControl* createDebugInfo(EditorControl* background) override
    {
        // Off unless a test turns it on before the editor asks; otherwise the background would
        // gain an extra parent.
        if (!debugInfo)
            return nullptr;
        auto* container = new InputControl(false);
        // Raised before adopting, since adoptChild() limits the child to one less: with 256 a
        // background at 127 keeps its number, while the default would push it to 126.
        container->setZOrder(256);
        container->adoptChild(background);
        return container;
    }
    std::unique_ptr<InfoOverlay> createInfoOverlay() override
    {
        auto overlay = std::make_unique<InputOverlay>();
        // The editor's side owns the overlay; this pointer is good only as long as that owner
        // keeps it. A later overlay replaces it.
        lastOverlay = overlay.get();
        return overlay;
    }

    // Static because the factory is made inside createControlManager(), where a test has no object
    // to set. All factories share it, so SetUp() switches it off before each test.
    static inline bool debugInfo = false;
    static inline InputOverlay* lastOverlay = nullptr;
};

// The product's description as far as the editor asks it: the factory above, a released build.
class InputDescription : public PluginInfoStub
{
public:
    Module* createModule(Plugin*, const Settings&) override { return nullptr; }
    Engine* createEngine(Module*) override { return nullptr; }
    std::string getVersionText() const override { return "1.2.3"; }
    int32_t getBuildType() const override { return buildType; }
    // Returns a fresh factory for each editor, allocated with new for the caller to own.
    ControlManager* createControlManager(Editor* editor) override { return new InputFactory(editor); }

    int32_t buildType = buildRelease;
};

// One control entry of a controls file, with its children.
inline std::string controlEntry(const std::string& type, const std::string& id, const Rect& r,
                                const std::string& extra = "", const std::string& children = "")
{
    // The texts go in as they are, without escaping, so type and id must not contain quotes, "<"
    // or "&". The names written here are the keys InputControl::read() looks up. extra takes
    // further elements such as a zorder, and children takes the results of other controlEntry()
    // calls joined together.
    return "<c><class value=\"" + type + "\" /><id value=\"" + id + "\" /><x value=\"" + std::to_string(r.left) +
           "\" /><y value=\"" + std::to_string(r.top) + "\" /><width value=\"" + std::to_string(r.width()) +
           "\" /><height value=\"" + std::to_string(r.height()) + "\" />" + extra + "<controls>" + children +
           "</controls></c>";
}

inline std::string controlsDocument(const std::string& entries)
{
    return "<?xml version=\"1.0\" ?>\n<dict>\n<file-format value=\"0.7\" />\n<controls>" + entries +
           "</controls>\n</dict>\n";
}

class InputTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        InputFactory::debugInfo = false;
        // The previous description is kept so that TearDown() can put it back; this one is a
        // member and mustn't stay installed after the test object is gone.
        previousDescription_ = setProductDescription(&description_);
        platform::setPopupMenus(&menus_);
    }
    void TearDown() override
    {
        // Undone in reverse order, before the base class clears up and before menus_ and
        // description_ are destroyed.
        platform::setPopupMenus(nullptr);
        setProductDescription(previousDescription_);
        EditorTest::TearDown();
    }

    // An editor over the controls file (the default skin's), open on no parent.
    std::unique_ptr<Editor> editorWith(const std::string& entries, const std::string& skinFile = "Controls.xml")
    {
        // The file has to exist before the editor is set up, as its controls come from it.
        writeFile(skinFile, controlsDocument(entries));
        auto editor = std::make_unique<Editor>(nullptr, nullptr);
        editor->init();
        editor->open(nullptr, Rect());
        // Added after opening, so notices sent while the editor opens aren't recorded. The
        // listener belongs to the fixture, so the editor should be destroyed before the fixture
        // is.
        editor->addListener(&listener_);
        return editor;
    }
    static InputControl* control(const Editor& editor, const std::string& id)
    {
        // Gives null when the result isn't an InputControl, and passes a null result through, so
        // tests should check it before use.
        return dynamic_cast<InputControl*>(editor.findControl(id));
    }
    static bool send(Editor& editor, int32_t id, const Point& point, MessageValue value = {})
    {
        // Hands the message straight to the editor, with the editor as its sender argument, and
        // returns the editor's own answer.
        WindowMessage message(nullptr, id, &editor, point, value);
        return editor.receive(message);
    }
    // The control messages the editor's listeners heard, as (id, control) pairs.
    std::vector<std::pair<int32_t, void*>> notices() const
    {
        std::vector<std::pair<int32_t, void*>> out;
        for (const auto& [id, pointer] : listener_.notices)
            out.emplace_back(id, pointer);
        return out;
    }

    class Listener : public Radio
    {
    public:
        bool receive(Message& message) override
        {
            // Only control messages are kept, with the pointer in their value as a plain address;
            // other kinds are accepted without a record.
            if (const auto* control = message.as<ControlMessage>())
                notices.emplace_back(control->getId(), control->getValue().getPointer());
            return true;
        }
        std::vector<std::pair<int32_t, void*>> notices;
    };

    InputDescription description_;
    ProductDescription* previousDescription_ = nullptr;
    platform::ScriptedMenus menus_;
    Listener listener_;
};

} // namespace zevo::test
