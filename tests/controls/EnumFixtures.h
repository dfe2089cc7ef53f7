#pragma once

// A module tree with enumerations for the enumeration controls' tests, and film strips whose frames are
// each one colour, so one pixel tells which frame is shown.

#include "documents/ParameterEnum.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "platform/Image.h"
#include "platform/PngEncode.h"
#include "plugin/Module.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/WindowPixels.h"
#include "tests/support/TestFolder.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

// "Mode" (three choices A, B, C, unit "dB"), "Pair" (two, no unit), "Four" (four), "Level" (a float
// value, which no enumeration control takes) and "Name" (an enumeration of texts).
class EnumTree
{
public:
    EnumTree()
    {
        const std::string path = folder_.str() + "/Settings.xml";
        std::ofstream(path) << R"(<dict><file-format value="0.7" /><parameters>
<Mode class="ParameterEnum" type="integer" name="Mode" unit="dB" scope="module"><values>
<choice value="0" display="A" /><choice value="1" display="B" /><choice value="2" display="C" /></values></Mode>
<Pair class="ParameterEnum" type="integer" name="Pair" scope="module"><values>
<choice value="0" display="Off" /><choice value="1" display="On" /></values></Pair>
<Four class="ParameterEnum" type="integer" name="Four" scope="module"><values>
<choice value="0" display="1" /><choice value="1" display="2" /><choice value="2" display="3" /><choice value="3" display="4" /></values></Four>
<Level class="ParameterValue" type="float" name="Level" scope="module" />
<Name class="ParameterEnum" type="string" name="Name" scope="module"><values>
<choice value="a" display="First" /><choice value="b" display="Second" /></values></Name>
</parameters></dict>)";
        specification_ = std::make_unique<Settings>(nullptr);
        File file(path);
        loaded_ = specification_->load(file).isSuccess();
        module_ = std::make_unique<Module>(nullptr, *specification_);
    }
    ~EnumTree() { module_.reset(); }

    bool loaded() const { return loaded_; }
    Module* module() const { return module_.get(); }
    Settings& tree() const { return *module_->getSettings(); }
    ParameterEnum<int32_t>& choices(const std::string& name) const
    {
        return *dynamic_cast<ParameterEnum<int32_t>*>(tree().findParameter(name, 0));
    }

private:
    TestFolder folder_;
    std::unique_ptr<Settings> specification_;
    std::unique_ptr<Module> module_;
    bool loaded_ = false;
};

// Frame k of a strip is red 10 x (k + 1), stacked from the top; drawn, it may come out one lower.
inline uint32_t frameColour(int32_t k)
{
    return uint32_t(10 * (k + 1)) << 16;
}
inline int32_t frameRed(int32_t k)
{
    return 10 * (k + 1);
}

} // namespace zevo::test

namespace zevo::test
{

class EnumControlTest : public ControlTest
{
protected:
    struct Strip
    {
        std::string name;
        int32_t width;
        int32_t frameHeight;
        int32_t frames;
        std::string keys; // of its entry in Resources.xml
    };
    // Strips of frames each of one colour (frameColour), known to the resource cache.
    void installStrips(const std::vector<Strip>& strips)
    {
        std::string bitmaps;
        for (const Strip& strip : strips)
        {
            auto image = platform::Image::create(strip.width, strip.frameHeight * strip.frames,
                                                 platform::Image::Format::Alpha);
            image->beginAccess();
            for (int32_t y = 0; y < strip.frameHeight * strip.frames; ++y)
                for (int32_t x = 0; x < strip.width; ++x)
                {
                    uint8_t* p = image->row(y) + x * 4;
                    p[0] = 0;
                    p[1] = 0;
                    p[2] = uint8_t(frameColour(y / strip.frameHeight) >> 16);
                    p[3] = 255;
                }
            image->endAccess();
            const std::vector<uint8_t> bytes = platform::encodePng(*image);
            writeFile("Images/" + strip.name + ".png", std::string(bytes.begin(), bytes.end()));
            bitmaps += "<" + strip.name + "><filename value=\"" + strip.name + ".png\" />" + strip.keys + "</" +
                       strip.name + ">\n";
        }
        writeFile("Resources.xml", "<dict><file-format value=\"0.7\" /><bitmaps>\n" + bitmaps + "</bitmaps></dict>\n");
        const File file(product_.installFolder() + "/Resources.xml");
        ASSERT_TRUE(resources_->load(file).isSuccess());
    }

    // A control of the class read from the keys, then placed at the bounds unless they are all zero,
    // bound to the parameter, a child of the root of an editor open on the tree's module.
    template <class C>
    C* make(const Rect& bounds, const std::string& parameter, const std::string& keys = "")
    {
        if (!editor_)
            openEditor(Rect(0, 0, 300, 200), tree_.module());
        auto* control = new C(editor_.get(), Rect());
        root_->addChild(control);
        editor_->addControl(control);
        EXPECT_TRUE(control->read(entry(keys)));
        if (bounds.isNotNull())
            control->setBounds(bounds);
        if (!parameter.empty())
            control->setParameterName(parameter);
        return control;
    }

    // The red byte the window shows at the point.
    int32_t redAt(const Point& point) { return shownPixel(*editor_, point).red; }

    EnumTree tree_;
};

} // namespace zevo::test
