#pragma once

// What the value controls' tests share: a module whose tree holds parameters of each kind the value
// controls meet, a recorder of the values a parameter sends, and the window messages the editor hands
// a control.

#include "controls/Control.h"
#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/Message.h"
#include "foundation/Radio.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/PngEncode.h"
#include "editor/Window.h"
#include "plugin/Module.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/TestFolder.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zevo::test
{

// "Gain" (continuous, 0 to 1, default 0.2), "Stepped" (0 to 10 in five steps), "Choice" (an
// enumeration of four), "Fixed" (not automatable), "Level" (a meter's 0 to 2) and "Peak" (in dB).
class ValueTree
{
public:
    ValueTree()
    {
        const std::string path = folder_.str() + "/Settings.xml";
        std::ofstream(path) << R"(<dict><file-format value="0.7" /><parameters>
<Gain class="ParameterValue" type="float" name="Gain" minval="0" defval="0.2" maxval="1" value="0.5" automatable="true" scope="module" />
<Stepped class="ParameterValue" type="float" name="Stepped" minval="0" defval="0" maxval="10" value="5" automatable="true" scope="module"><steps value="5" mode="always" /></Stepped>
<Choice class="ParameterEnum" type="integer" name="Choice" automatable="true" scope="module"><values>
<choice value="0" display="A" /><choice value="1" display="B" /><choice value="2" display="C" /><choice value="3" display="D" />
</values></Choice>
<Fixed class="ParameterValue" type="float" name="Fixed" minval="0" defval="0" maxval="1" value="0.5" scope="module" />
<Level class="ParameterValue" type="float" name="Level" minval="0" defval="0" maxval="2" value="0" export="false" scope="module" />
<Peak class="ParameterValue" type="float" name="Peak" minval="-24" defval="0" maxval="0" value="-1" unit="dB" scope="module" />
</parameters></dict>)";
        specification_ = std::make_unique<Settings>(nullptr);
        File file(path);
        loaded_ = specification_->load(file).isSuccess();
        module_ = std::make_unique<Module>(nullptr, *specification_);
    }
    ~ValueTree() { module_.reset(); }

    bool loaded() const { return loaded_; }
    Module* module() const { return module_.get(); }
    Settings& tree() const { return *module_->getSettings(); }
    Parameter& parameter(const std::string& name) const { return *tree().findParameter(name, 0); }

private:
    TestFolder folder_;
    std::unique_ptr<Settings> specification_;
    std::unique_ptr<Module> module_;
    bool loaded_ = false;
};

// The value messages a parameter sends, with their origins.
class ValueRecorder : public Radio
{
public:
    struct Sent
    {
        float normalized;
        int32_t origin;
    };
    ~ValueRecorder() override { cutConnections(); }
    bool receive(Message& message) override
    {
        if (const auto* change = message.as<ParameterMessage>())
        {
            std::lock_guard<std::mutex> guard(mutex_);
            sent_.push_back({change->getNormalized(), change->getOrigin()});
        }
        return true;
    }
    std::vector<Sent> sent()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return sent_;
    }

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

// A key held for the scope of a test step.
class KeyHeld
{
public:
    explicit KeyHeld(int32_t key) : key_(key) { platform::setKeyDown(key_, true); }
    ~KeyHeld() { platform::setKeyDown(key_, false); }
    KeyHeld(const KeyHeld&) = delete;
    KeyHeld& operator=(const KeyHeld&) = delete;

private:
    int32_t key_;
};

// Two colours (0xRRGGBB) alike within the rounding of drawing an image (2 in each component).
inline bool alike(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

inline WindowMessage mouse(int32_t id, const Point& point, int64_t value = 0)
{
    return WindowMessage(nullptr, id, nullptr, point, MessageValue::fromInt64(value));
}

// A value control's surroundings: the tree above as the editor's module.
class ValueControlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(tree_.loaded());
        openEditor(Rect(0, 0, 300, 200), tree_.module());
    }
    void TearDown() override
    {
        platform::releaseAllKeys();
        ControlTest::TearDown();
    }

    // The control, a child of the root, bound to the parameter when one is named, then reading the keys
    // (with the parameter's).
    template <class C>
    C* place(C* control, const std::string& parameter, const std::string& keys = "")
    {
        root_->addChild(control);
        editor_->addControl(control);
        if (!parameter.empty())
            control->setParameterName(parameter);
        // An entry that names no parameter unbinds the control.
        if (!keys.empty())
            control->read(entry((parameter.empty() ? "" : "<parameter value=\"" + parameter + "\" />") + keys));
        return control;
    }

    // A press at the point, moves to each of the others and the release at the last.
    static void dragThrough(Control& control, const std::vector<Point>& points)
    {
        WindowMessage press = mouse(WindowMessage::idLeftDown, points.front());
        control.receive(press);
        for (const Point& point : points)
        {
            WindowMessage move = mouse(Control::idDragStep, point);
            control.receive(move);
        }
        WindowMessage release = mouse(WindowMessage::idLeftUp, points.back());
        control.receive(release);
    }

    // Film strips in the skin, each frame of one colour (0xRRGGBB), the frames row by row over the
    // columns (one below the other by default), known to the resource cache under their names.
    struct Strip
    {
        std::string name;
        int32_t width; // of a frame
        int32_t height;
        std::vector<uint32_t> colours;
        int32_t columns = 1;
    };
    void installStrips(const std::vector<Strip>& strips)
    {
        std::string bitmaps;
        for (const Strip& strip : strips)
        {
            const int32_t frames = int32_t(strip.colours.size());
            const int32_t rows = (frames + strip.columns - 1) / strip.columns;
            auto image = platform::Image::create(strip.width * strip.columns, strip.height * rows,
                                                 platform::Image::Format::Alpha);
            image->beginAccess();
            for (int32_t y = 0; y < strip.height * rows; ++y)
                for (int32_t x = 0; x < strip.width * strip.columns; ++x)
                {
                    const size_t frame = size_t((y / strip.height) * strip.columns + x / strip.width);
                    const uint32_t colour = frame < strip.colours.size() ? strip.colours[frame] : 0;
                    uint8_t* p = image->row(y) + x * 4;
                    p[0] = uint8_t(colour & 0xFF);
                    p[1] = uint8_t((colour >> 8) & 0xFF);
                    p[2] = uint8_t((colour >> 16) & 0xFF);
                    p[3] = 255;
                }
            image->endAccess();
            const std::vector<uint8_t> bytes = platform::encodePng(*image);
            writeFile("Images/" + strip.name + ".png", std::string(bytes.begin(), bytes.end()));
            const std::string grid =
                strip.columns == 1 ? std::to_string(frames) : std::to_string(strip.columns) + "x" + std::to_string(rows);
            bitmaps += "<" + strip.name + "><filename value=\"" + strip.name + ".png\" /><frames value=\"" + grid +
                       "\" /></" + strip.name + ">\n";
        }
        writeFile("Resources.xml", "<dict><file-format value=\"0.7\" /><bitmaps>\n" + bitmaps + "</bitmaps></dict>\n");
        const File file(product_.installFolder() + "/Resources.xml");
        ASSERT_TRUE(resources_->load(file).isSuccess());
    }

    // The editor painted, then the colour (0xRRGGBB) its window shows at the point.
    uint32_t pixelAfterPaint(const Point& point)
    {
        editor_->invalidateAll();
        editor_->idle();
        return pixel(point);
    }
    uint32_t pixel(const Point& point) const
    {
        const auto* window = dynamic_cast<const platform::HeadlessWindow*>(editor_->getWindow()->getNative());
        const platform::Image& image = *window->image();
        image.beginAccess();
        const uint8_t* p = image.row(point.y) + point.x * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    ValueTree tree_;
};

} // namespace zevo::test
