/*
 * Checks the cache that turns the bitmaps section of a resource file into images. A test writes
 * its pictures and a Resources.xml to disk, loads that file and asks for bitmaps by name; a
 * picture is read at its first request and shared afterwards. The tests then look at frame
 * cutting, drawing keys, the file names that are refused, and a change of skin, which refills the
 * same Bitmap objects. Pictures must be on disk before the request or skin change that reads them.
 */
#include "editor/Bitmap.h"
#include "editor/Resources.h"

#include "foundation/Message.h"
#include "foundation/Radio.h"
#include "tests/editor/ResourcesFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

// The caller supplies only the inner elements; the tag of each is the name later passed to
// getBitmap().
std::string resourcesWith(const std::string& bitmaps)
{
    return "<?xml version=\"1.0\" ?>\n<dict>\n<file-format value=\"0.7\" />\n<bitmaps>\n" + bitmaps +
           "</bitmaps>\n</dict>\n";
}

// The first pixel as 0xRRGGBB, each channel rounded to a multiple of 16 (the reader's premultiplication
// may take one off).
uint32_t pixelOf(const Bitmap& bitmap)
{
    // The bytes lie blue, green, red in memory, hence p[2] for the top channel. A red of 47
    // instead of 48 still gives (47 + 8) / 16 * 16 = 48. Values from 248 up would round to 256 and
    // leave their channel, so the colours compared here stay below that.
    const platform::Image* image = bitmap.getHandle();
    image->beginAccess();
    const uint8_t* p = image->row(0);
    const auto level = [](uint8_t value) { return uint32_t((value + 8) / 16 * 16); };
    return level(p[2]) << 16 | level(p[1]) << 8 | level(p[0]);
}

class ResourceImages : public ResourcesTest
{
protected:
    void load(const std::string& bitmaps)
    {
        writeFile("Resources.xml", resourcesWith(bitmaps));
        resources_ = std::make_unique<Resources>();
        ASSERT_TRUE(resources_->load(File(installed("Resources.xml"))).isSuccess());
    }

    std::unique_ptr<Resources> resources_;
};

TEST_F(ResourceImages, AnImageAskedTwiceIsLoadedOnce)
{
    writePng("Images/knob.png", 150, 30, 0x306090);
    load("<knob><filename value=\"knob.png\" /></knob>\n<lost><filename value=\"none.png\" /></lost>\n");
    // Started after load(), so only the messages of the requests below are captured.
    LogCapture log(0);

    const std::shared_ptr<Bitmap> first = resources_->getBitmap("knob");
    const std::shared_ptr<Bitmap> second = resources_->getBitmap("knob");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(pixelOf(*first), 0x306090u);
    EXPECT_FALSE(resources_->getBitmap("unknown"));
    EXPECT_FALSE(resources_->getBitmap("lost"));
    EXPECT_FALSE(resources_->getBitmap(""));

    // The second request for knob adds no line, which shows that it came from the cache; the empty
    // name adds none either. The images path is reported once, ahead of the first request.
    const std::vector<std::string> expected{
        "Resources::bitmapsPath = " + installed("Images"),
        "loading on demand: knob",
        "  filename: " + installed("Images/knob.png"),
        "loading on demand: unknown",
        "  bitmap not found unknown",
        "loading on demand: lost",
        "  filename: " + installed("Images/none.png"),
        "  failed to load bitmap lost",
    };
    std::vector<std::string> texts = log.texts();
    texts.erase(std::remove(texts.begin(), texts.end(), "Bitmap::loadFile"), texts.end());
    EXPECT_EQ(texts, expected);
}

TEST_F(ResourceImages, FrameDescriptions)
{
    writePng("Images/strip.png", 150, 30, 0x808080);
    struct Case
    {
        std::string keys;
        Rect frame;
        Rect third;
        int32_t count;
        Point origin;
    };
    const Rect whole(0, 0, 150, 30);
    // Every case cuts the same 150 × 30 picture. Without horizontal the frames are stacked, 30 / 3
    // = 10 high. "5x3" is a grid of 30 × 10 frames, 15 in all, while "5 by 3" counts as 5 both
    // ways: 30 × 6, 25 frames. Zero, negative and overflowing counts give one whole frame. left
    // alone shifts the third rectangle to 10 up to 160, keeping its width. nrframes replaces the
    // count but not the frame size.
    const std::vector<Case> cases{
        {"", whole, whole, 1, {}},
        {"<frames value=\"5\" /><horizontal value=\"true\" />", Rect(0, 0, 30, 30), Rect(0, 0, 30, 30), 5, {}},
        {"<frames value=\"3\" />", Rect(0, 0, 150, 10), Rect(0, 0, 150, 10), 3, {}},
        {"<frames value=\"5\" /><horizontal value=\"true\" /><left value=\"10\" />", Rect(0, 0, 30, 30),
         Rect(Point(10, 0), Point(160, 30)), 5, {}},
        {"<left value=\"10\" /><top value=\"5\" /><right value=\"40\" /><bottom value=\"25\" />",
         Rect(Point(10, 5), Point(40, 25)), Rect(Point(10, 5), Point(40, 25)), 5, {}},
        {"<frames value=\"5x3\" />", Rect(0, 0, 30, 10), Rect(0, 0, 30, 10), 15, {}},
        {"<frames value=\"5 by 3\" />", Rect(0, 0, 30, 6), Rect(0, 0, 30, 6), 25, {}},
        {"<frames value=\"0\" />", whole, whole, 1, {}},
        {"<frames value=\"0x2\" />", whole, whole, 1, {}},
        {"<frames value=\"-3\" />", whole, whole, 1, {}},
        {"<frames value=\"99999999999\" />", whole, whole, 1, {}},
        {"<frames value=\"5\" /><horizontal value=\"true\" /><nrframes value=\"4\" /><xorigin value=\"3\" />"
         "<yorigin value=\"-2\" />",
         Rect(0, 0, 30, 30), Rect(0, 0, 30, 30), 4, {3, -2}},
    };
    std::string bitmaps;
    // The names become s0, s1 and so on, because an XML tag must not begin with a digit.
    for (size_t i = 0; i < cases.size(); ++i)
        bitmaps += "<s" + std::to_string(i) + "><filename value=\"strip.png\" />" + cases[i].keys + "</s" +
                   std::to_string(i) + ">\n";
    load(bitmaps);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].keys);
        const std::shared_ptr<Bitmap> bitmap = resources_->getBitmap("s" + std::to_string(i));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->getFrameRect(), cases[i].frame);
        EXPECT_EQ(bitmap->getThirdRect(), cases[i].third);
        EXPECT_EQ(bitmap->getFrameCount(), cases[i].count);
        EXPECT_EQ(bitmap->getOrigin(), cases[i].origin);
    }
}

TEST_F(ResourceImages, DrawingKeys)
{
    writePng("Images/font.png", 80, 10, 0xFFFFFF);
    load("<font><filename value=\"font.png\" /><alphabet value=\"0123456789\" /><usealpha value=\"false\" />"
         "<transparency value=\"0.5\" /><flicker value=\"0.25\" /></font>\n"
         "<plain><filename value=\"font.png\" /></plain>\n");
    const std::shared_ptr<Bitmap> font = resources_->getBitmap("font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getAlphabet(), "0123456789");
    EXPECT_FALSE(font->getUseAlpha());
    EXPECT_FLOAT_EQ(font->getTransparency(), 0.5f);
    EXPECT_FLOAT_EQ(font->getFlicker(), 0.25f);
    const std::shared_ptr<Bitmap> plain = resources_->getBitmap("plain");
    EXPECT_TRUE(plain->getUseAlpha());
    EXPECT_FLOAT_EQ(plain->getTransparency(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getFlicker(), 0.0f);
}

TEST_F(ResourceImages, NamesThatLeadOutsideTheSkinAreNotOpened)
{
    writePng("Images/knob.png", 10, 10, 0x112233);
    writePng("secret.png", 10, 10, 0x445566);
    std::filesystem::create_directories(installed("Images/pipe"));
    // secret.png exists on disk and pipe is a real folder, so the null results do not come from
    // missing paths. The last name is written to the XML as .\knob.png, and its backslash is taken
    // as a separator.
    load("<up><filename value=\"../secret.png\" /></up>\n"
         "<absolute><filename value=\"" + installed("secret.png") + "\" /></absolute>\n"
         "<folder><filename value=\"pipe\" /></folder>\n"
         "<fine><filename value=\".\\knob.png\" /></fine>\n");
    EXPECT_FALSE(resources_->getBitmap("up"));
    EXPECT_FALSE(resources_->getBitmap("absolute"));
    EXPECT_FALSE(resources_->getBitmap("folder"));
    EXPECT_TRUE(resources_->getBitmap("fine"));
    EXPECT_EQ(resources_->resolveImageFile(File("../secret.png"), "default").path(), "");
}

// Hears the cache's messages.
class ResourceListener : public Radio
{
public:
    bool receive(Message& message) override
    {
        // Messages of other kinds are passed over. The note is id, colon, name, so "1:" means id 1
        // with an empty name.
        if (const ResourceMessage* resource = message.as<ResourceMessage>())
            heard.push_back(std::to_string(resource->getId()) + ":" + resource->getName());
        return true;
    }
    std::vector<std::string> heard;
};

TEST_F(ResourceImages, ASkinSwitchReloadsEveryLoadedImageInPlace)
{
    writePng("Images/knob.png", 150, 30, 0x101010);
    writePng("Images/back.png", 20, 20, 0x202020);
    writePng("Images/later.png", 20, 20, 0x333333);
    writePng("Skins/Dark/Images/knob.png", 200, 40, 0xB00000);
    writePng("Skins/Dark/Images/later.png", 20, 20, 0xC00000);
    load("<knob><filename value=\"knob.png\" /><frames value=\"5\" /><horizontal value=\"true\" /></knob>\n"
         "<back><filename value=\"back.png\" /></back>\n"
         "<later><filename value=\"later.png\" /></later>\n");
    ResourceListener listener;
    resources_->addListener(&listener);

    const std::shared_ptr<Bitmap> knob = resources_->getBitmap("knob");
    const std::shared_ptr<Bitmap> back = resources_->getBitmap("back");
    // knob and back have been loaded by now, later has not. Callers hold on to their pointers, so
    // the new pixels must go into the existing Bitmap objects.
    resources_->setSkin("Dark");
    EXPECT_EQ(resources_->getSkinName(), "Dark");
    EXPECT_EQ(resources_->getBitmap("knob"), knob);
    // The description of 5 horizontal frames outlives the switch, and the rectangle is worked out
    // again from the new picture: 200 / 5 = 40 wide and 40 high.
    EXPECT_EQ(pixelOf(*knob), 0xb00000u);
    EXPECT_EQ(knob->getFrameRect(), Rect(0, 0, 40, 40)) << "cut by the new image's size";
    EXPECT_EQ(pixelOf(*back), 0x202020u) << "the skin has none: the default skin's";
    EXPECT_EQ(pixelOf(*resources_->getBitmap("later")), 0xc00000u) << "loaded from the current skin";
    std::string stored;
    EXPECT_TRUE(userValues_->getString("DefaultSkin", stored));
    EXPECT_EQ(stored, "Dark");

    // Setting the current skin again sends nothing: three calls in this test, two messages.
    resources_->setSkin("Dark");
    resources_->setSkin("default");
    EXPECT_EQ(pixelOf(*knob), 0x101010u);
    EXPECT_EQ(knob->getFrameRect(), Rect(0, 0, 30, 30));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"1:", "1:"}));
    // The listener is a local and is destroyed before the cache, so it has to be taken off first.
    resources_->removeListener(&listener);
}

TEST_F(ResourceImages, AnImageWhoseNewFileDoesNotLoadKeepsItsPixels)
{
    writePng("Images/knob.png", 10, 10, 0x101010);
    writeFile("Skins/Dark/Images/knob.png", "not a picture");
    load("<knob><filename value=\"knob.png\" /></knob>\n");
    const std::shared_ptr<Bitmap> knob = resources_->getBitmap("knob");
    // The Dark file is there but is no picture. The skin changes all the same, and the bitmap
    // keeps the default skin's pixels instead of becoming empty.
    resources_->setSkin("Dark");
    EXPECT_EQ(resources_->getSkinName(), "Dark");
    EXPECT_EQ(pixelOf(*knob), 0x101010u);
}

} // namespace
