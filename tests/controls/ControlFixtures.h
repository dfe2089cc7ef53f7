#pragma once

// A control's surroundings for one test: the installed product with its resource cache as the process's
// (its default skin holding an empty controls file and the images a test writes), an editor open on a
// headless window, and plain controls that note what they are asked.

#include "controls/Control.h"
#include "documents/Dictionary.h"
#include "documents/Settings.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "editor/Resources.h"
#include "foundation/File.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "platform/Folders.h"
#include "platform/Image.h"
#include "platform/PngEncode.h"
#include "plugin/Module.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zevo::test
{

// A control of no class of its own: it draws in its colour when it has one and notes what it draws.
class PlainControl : public Control
{
public:
    PlainControl(Editor* editor, const Rect& bounds, std::string id = "") : Control(editor, bounds)
    {
        setId(id);
    }
    PlainControl(const PlainControl&) = default;
    PlainControl* clone() const override { return new PlainControl(*this); }

    // A child of this control at the bounds, in the editor's list when there is an editor.
    PlainControl* add(const Rect& bounds, const std::string& id = "", int32_t zOrder = defaultZOrder)
    {
        auto* child = new PlainControl(getOwningEditor(), bounds, id);
        child->setZOrder(zOrder);
        addChild(child);
        if (Editor* editor = getOwningEditor())
            editor->addControl(child);
        return child;
    }

    std::vector<Rect> drawn;
    Color fill = Color::none;

protected:
    void draw(Canvas& canvas, const Rect& r) override
    {
        drawn.push_back(r);
        if (!fill.isNone())
        {
            canvas.setBrushColor(fill);
            canvas.fillRect(getLocalRect());
        }
    }
};

// A rectangle from its corners, which Rect's own (x, y, width, height) form cannot give for inverted or
// negative places.
inline Rect corners(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Rect(Point(left, top), Point(right, bottom));
}

// An image of one colour (0xRRGGBB) and alpha, premultiplied.
inline std::unique_ptr<platform::Image> solidImage(int32_t width, int32_t height, uint32_t colour, uint8_t alpha = 255)
{
    auto image = platform::Image::create(width, height, platform::Image::Format::Alpha);
    image->beginAccess();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = image->row(y) + x * 4;
            p[0] = uint8_t(((colour & 0xFF) * alpha) / 255);
            p[1] = uint8_t((((colour >> 8) & 0xFF) * alpha) / 255);
            p[2] = uint8_t((((colour >> 16) & 0xFF) * alpha) / 255);
            p[3] = alpha;
        }
    image->endAccess();
    return image;
}

inline std::shared_ptr<Bitmap> solidBitmap(int32_t width, int32_t height, uint32_t colour, uint8_t alpha = 255)
{
    return std::make_shared<Bitmap>(solidImage(width, height, colour, alpha), Rect(0, 0, width, height));
}

// A module whose tree is read from a specification holding the parameter entries given.
class ModuleTree
{
public:
    explicit ModuleTree(const std::string& parameters)
    {
        const std::string path = folder_.str() + "/Settings.xml";
        std::ofstream(path) << "<dict><file-format value=\"0.7\" /><parameters>" + parameters + "</parameters></dict>";
        specification_ = std::make_unique<Settings>(nullptr);
        File file(path);
        loaded_ = specification_->load(file).isSuccess();
    }
    // Copies of a section, then the module over the tree.
    Module* module(const std::string& replicated = "", int32_t copies = 0)
    {
        if (!module_)
        {
            if (!replicated.empty())
                specification_->replicateSection(replicated, copies);
            module_ = std::make_unique<Module>(nullptr, *specification_);
        }
        return module_.get();
    }
    bool loaded() const { return loaded_; }
    Settings& tree() { return *module()->getSettings(); }
    Parameter* find(const std::string& name, int32_t index = 0) { return tree().findParameter(name, index); }

private:
    TestFolder folder_;
    std::unique_ptr<Settings> specification_;
    std::unique_ptr<Module> module_;
    bool loaded_ = false;
};

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        System::setProductNames("Kelto", "Vantrel Limiter");
        InstalledProduct::Values values;
        values["InstallPath"] = product_.installFolder();
        product_.install(values);
        product_.setUserValues({});
        machine_ = std::make_unique<Preferences>(RegistryRoot::Machine, productKey, Preferences::openRead);
        user_ = std::make_unique<Preferences>(RegistryRoot::User, productKey, Preferences::openCreate);
        setSystemPreferences(machine_.get());
        setUserPreferences(user_.get());
        System::setInstallationValueReader(
            [this](const std::string& name) -> std::optional<std::string>
            {
                std::string value;
                return machine_->getString(name, value) ? std::optional<std::string>(value) : std::nullopt;
            });
        writeFile("Controls.xml", "<dict><file-format value=\"0.7\" /><controls /></dict>\n");
        resources_ = std::make_unique<Resources>();
        previous_ = setResources(resources_.get());
    }
    void TearDown() override
    {
        editor_.reset();
        setResources(previous_);
        resources_.reset();
        setSystemPreferences(nullptr);
        setUserPreferences(nullptr);
        System::setInstallationValueReader(nullptr);
        platform::RegistryHive::setPath(platform::RegistryRoot::Machine, "");
        platform::RegistryHive::setPath(platform::RegistryRoot::User, "");
        for (platform::Root root : {platform::Root::LocalAppData, platform::Root::Documents, platform::Root::CommonAppData})
            platform::overrideRoot(root, std::nullopt);
    }

    // Writes the text below the install folder (the resources folder and default skin).
    void writeFile(const std::string& name, const std::string& text) const
    {
        const std::string path = product_.installFolder() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Images of one colour in the skin, known to the resource cache under their names.
    struct SkinImage
    {
        std::string name;
        int32_t width;
        int32_t height;
        uint32_t colour;
    };
    void installImages(const std::vector<SkinImage>& images)
    {
        std::string bitmaps;
        for (const SkinImage& image : images)
        {
            const std::vector<uint8_t> bytes = platform::encodePng(*solidImage(image.width, image.height, image.colour));
            writeFile("Images/" + image.name + ".png", std::string(bytes.begin(), bytes.end()));
            bitmaps += "<" + image.name + "><filename value=\"" + image.name + ".png\" /></" + image.name + ">\n";
        }
        writeFile("Resources.xml", "<dict><file-format value=\"0.7\" /><bitmaps>\n" + bitmaps + "</bitmaps></dict>\n");
        const File file(product_.installFolder() + "/Resources.xml");
        ASSERT_TRUE(resources_->load(file).isSuccess());
    }

    // An editor on the module (none: no tree), open on a headless window of the size, with a root
    // control over it.
    Editor& openEditor(const Rect& bounds = Rect(0, 0, 200, 100), Module* module = nullptr)
    {
        editor_ = std::make_unique<Editor>(nullptr, module);
        auto root = std::make_unique<PlainControl>(editor_.get(), bounds, "special::background");
        root_ = root.get();
        editor_->setRootControl(std::move(root));
        editor_->addControl(root_);
        editor_->open(nullptr, bounds);
        return *editor_;
    }

    // The editor's dirty list, which a repaint then empties.
    std::vector<Rect> takeDirty()
    {
        std::vector<Rect> dirty = editor_->getDirtyRects();
        editor_->idle();
        return dirty;
    }

    // An entry of a controls file: the text is its keys in the plain form.
    static Dictionary entry(const std::string& keys)
    {
        Dictionary document("<dict><file-format value=\"0.7\" /><controls><Knob>" + keys +
                            "</Knob></controls></dict>");
        Dictionary::View item = document.getArrayItem("controls", 0);
        return item ? Dictionary(*item) : Dictionary();
    }

    InstalledProduct product_;
    std::unique_ptr<Preferences> machine_;
    std::unique_ptr<Preferences> user_;
    std::unique_ptr<Resources> resources_;
    ResourceCache* previous_ = nullptr;
    std::unique_ptr<Editor> editor_;
    PlainControl* root_ = nullptr;
};

} // namespace zevo::test
