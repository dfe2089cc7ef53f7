#pragma once

// An editor's surroundings for one test: the installed product with its resource cache as the process's
// (its default skin holding an empty controls file), and controls that record what the editor asks of
// them.

#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/Editor.h"
#include "editor/EditorControl.h"
#include "editor/Resources.h"
#include "foundation/Message.h"
#include "tests/editor/ResourcesFixture.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

// A control over a rectangle of the window; the root of a test tree owns the others.
class TestControl : public EditorControl
{
public:
    TestControl(const Rect& rect, int32_t zOrder, std::string id = "") : rect_(rect), zOrder_(zOrder), id_(std::move(id)) {}

    // A child of this control, in the editor's list.
    TestControl* add(Editor& editor, const Rect& rect, int32_t zOrder, const std::string& id = "")
    {
        children_.push_back(std::make_unique<TestControl>(rect, zOrder, id));
        editor.addControl(children_.back().get());
        return children_.back().get();
    }

    void render(Canvas& canvas, const Rect& r) override
    {
        rendered.push_back(r);
        if (onRender)
            onRender(canvas, r);
    }
    int32_t getZOrder() const override { return zOrder_; }
    Rect getAbsoluteRect() override { return rect_; }
    bool isInside(const Point& point) override { return rect_.atOrigin().contains(point); }
    EditorControl* findTargetAt(const Point& point) override
    {
        for (auto child = children_.rbegin(); child != children_.rend(); ++child)
            if ((*child)->isInside(point - ((*child)->rect_.topLeft() - rect_.topLeft())))
                return child->get();
        return this;
    }
    Parameter* getParameter() const override { return parameter; }
    void setHighlightColor(const Color& color) override { highlight = color; }
    std::string getId() const override { return id_; }
    void init() override { ++inits; }

    std::vector<Rect> rendered;
    std::function<void(Canvas&, const Rect&)> onRender;
    Parameter* parameter = nullptr;
    Color highlight = Color::none;
    int32_t inits = 0;

private:
    Rect rect_;
    int32_t zOrder_;
    std::string id_;
    std::vector<std::unique_ptr<TestControl>> children_;
};

// A message that counts its living copies.
class CountedMessage : public Message
{
public:
    explicit CountedMessage(int32_t id) : Message(nullptr, id) { ++alive; }
    CountedMessage(const CountedMessage& other) : Message(other) { ++alive; }
    ~CountedMessage() override { --alive; }
    CountedMessage* clone() const override { return new CountedMessage(*this); }

    static inline std::atomic<int32_t> alive{0};
};

// Notes the messages it receives: their ids and sources.
class Recipient : public Radio
{
public:
    bool receive(Message& message) override
    {
        ids.push_back(message.getId());
        sources.push_back(message.getSource());
        if (onReceive)
            onReceive(message);
        return true;
    }
    std::vector<int32_t> ids;
    std::vector<Radio*> sources;
    std::function<void(Message&)> onReceive;
};

class EditorTest : public ResourcesTest
{
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        writeFile("Controls.xml", "<?xml version=\"1.0\" ?>\n<dict>\n<file-format value=\"0.7\" />\n<controls />\n</dict>\n");
        makeResources();
    }
    void TearDown() override
    {
        setResources(previous_);
        resources_.reset();
        ResourcesTest::TearDown();
    }
    void makeResources()
    {
        setResources(previous_);
        resources_ = std::make_unique<Resources>();
        previous_ = setResources(resources_.get());
    }

    // An editor with a root of the size given, open on no parent.
    std::unique_ptr<Editor> openEditor(const Rect& bounds = Rect(0, 0, 200, 100))
    {
        auto editor = std::make_unique<Editor>(nullptr, nullptr);
        auto root = std::make_unique<TestControl>(bounds, 255, "special::background");
        root_ = root.get();
        editor->setRootControl(std::move(root));
        editor->addControl(root_);
        editor->open(nullptr, bounds);
        return editor;
    }

    std::unique_ptr<Resources> resources_;
    ResourceCache* previous_ = nullptr;
    TestControl* root_ = nullptr;
};

} // namespace zevo::test
