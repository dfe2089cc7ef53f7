#pragma once

// An editor with a panel of its own, for the editor view's tests and the host's: a root over the whole
// editor filled in one colour and two controls in front of it, one bound to a parameter of the module's
// tree (when it has one of that name) and one bound to nothing. Drawn the same on every run.

#include "documents/Settings.h"
#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/Editor.h"
#include "editor/EditorControl.h"
#include "plugin/Module.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

// A control over a rectangle of the editor (window coordinates), filled in its colour, with the
// controls in front of it.
class PanelControl : public EditorControl
{
public:
    PanelControl(const Rect& rect, int32_t zOrder, const Color& color) : rect_(rect), zOrder_(zOrder), color_(color) {}

    void addChild(PanelControl* child) { children_.push_back(child); }

    void render(Canvas& canvas, const Rect& r) override
    {
        ++renders;
        canvas.setBrushColor(color_);
        canvas.fillRect(rect_.atOrigin());
        for (PanelControl* child : children_)
        {
            const Point offset = child->rect_.topLeft() - rect_.topLeft();
            canvas.offsetOrigin(offset);
            child->render(canvas, r - offset);
            canvas.offsetOrigin(-offset);
        }
    }
    int32_t getZOrder() const override { return zOrder_; }
    Rect getAbsoluteRect() override { return rect_; }
    bool isInside(const Point& point) override { return rect_.atOrigin().contains(point); }
    EditorControl* findTargetAt(const Point& point) override
    {
        for (auto child = children_.rbegin(); child != children_.rend(); ++child)
            if ((*child)->isInside(point - ((*child)->rect_.topLeft() - rect_.topLeft())))
                return *child;
        return this;
    }
    Parameter* getParameter() const override { return parameter; }
    void setHighlightColor(const Color& color) override { highlight = color; }
    std::string getId() const override { return ""; }

    Parameter* parameter = nullptr;
    Color highlight = Color::none;
    std::atomic<int32_t> renders{0};

private:
    Rect rect_;
    int32_t zOrder_;
    Color color_;
    std::vector<PanelControl*> children_;
};

// 120 × 80, a blue root; in front of it at (10, 10) a green control bound to the parameter of the name
// and at (60, 10) a red one bound to nothing, both 40 × 40.
class PanelEditor : public Editor
{
public:
    static constexpr int32_t width = 120;
    static constexpr int32_t height = 80;

    PanelEditor(Plugin* plugin, Module* module, const std::string& bound = "Gain") : Editor(plugin, module)
    {
        ++made;
        auto root = std::make_unique<PanelControl>(Rect(0, 0, width, height), 255, Color::blue);
        root_ = root.get();
        setRootControl(std::move(root));
        gain_ = std::make_unique<PanelControl>(Rect(10, 10, 40, 40), 1, Color::green);
        unbound_ = std::make_unique<PanelControl>(Rect(60, 10, 40, 40), 1, Color::red);
        root_->addChild(gain_.get());
        root_->addChild(unbound_.get());
        if (auto* tree = module ? dynamic_cast<Settings*>(module->getSettings()) : nullptr)
            gain_->parameter = tree->findParameter(bound, 0);
        for (EditorControl* control : {static_cast<EditorControl*>(gain_.get()), static_cast<EditorControl*>(unbound_.get()),
                                       static_cast<EditorControl*>(root_)})
            addControl(control);
        setBounds(Rect(0, 0, width, height));
    }
    ~PanelEditor() override
    {
        ++gone;
        clearControls();
    }

    PanelControl* root() const { return root_; }
    PanelControl* gain() const { return gain_.get(); }
    PanelControl* unbound() const { return unbound_.get(); }

    static inline std::atomic<int32_t> made{0};
    static inline std::atomic<int32_t> gone{0};

private:
    PanelControl* root_;
    std::unique_ptr<PanelControl> gain_;
    std::unique_ptr<PanelControl> unbound_;
};

} // namespace zevo::test
