/*
 * Checks the mixing arithmetic at two levels: single channels, where the mode and softness decide
 * how source and destination combine, and whole pins, where the channel layouts and the pan choose
 * the route and its weights. Each case starts from a fresh Mixer with constant signals, so one
 * sample stands for the block. Mixing and copying share their routing, and from a silent
 * destination they must give the same result.
 */
#include "plugin/audio/Mixer.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
using test::Channel;
using test::holding;

TEST(Mixer, ChannelKernelsByMode)
{
    struct Case
    {
        int32_t mode;
        float softness, destination, source, gain, expected;
    };
    // The expected values follow from d, s, gain g and softness k. Mode 0 gives d + s*g and
    // ignores k. Mode 1 gives (d + s - k*d*s)*g, so gain 0 silences the destination too. Mode 2
    // gives d + s*g*(1 - k*|d|): for d = -0.9 and s = 0.5 that is -0.9 + 0.5*0.1 = -0.85. Modes 3
    // and -1 leave the samples as they were.
    const Case cases[] = {
        {0, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f},  {0, 1.0f, 0.5f, 0.5f, 0.5f, 0.75f},
        {1, 1.0f, 0.5f, 0.5f, 1.0f, 0.75f}, {1, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f},
        {1, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f},  {2, 1.0f, 0.9f, 0.5f, 1.0f, 0.95f},
        {2, 0.0f, 0.9f, 0.5f, 0.5f, 1.15f}, {2, 1.0f, -0.9f, 0.5f, 1.0f, -0.85f},
        {3, 1.0f, 0.9f, 0.5f, 1.0f, 0.9f},  {-1, 1.0f, 0.9f, 0.5f, 1.0f, 0.9f},
    };
    for (const Case& c : cases)
    {
        Mixer mixer;
        mixer.setMixMode(c.mode);
        mixer.setSoftness(c.softness);
        Channel destination = holding(std::vector<float>(5, c.destination), 16);
        // Shortened to 2 of the 5 filled samples, so the mix has to extend the length to the
        // source's 5. The samples behind the old length keep their value and take part in the
        // result.
        destination.setLength(2);
        mixer.mixChannel(destination, holding(std::vector<float>(5, c.source)), c.gain);
        EXPECT_EQ(destination.getLength(), 5) << "mode " << c.mode;
        for (float sample : test::valid(destination))
            EXPECT_FLOAT_EQ(sample, c.expected) << "mode " << c.mode;
    }
}

TEST(Mixer, LengthGrowsToTheSourceWithinTheSize)
{
    Mixer mixer;
    Channel destination = holding(std::vector<float>(32, 0.0f), 128);
    mixer.mixChannel(destination, holding(std::vector<float>(64, 1.0f)), 1.0f);
    EXPECT_EQ(destination.getLength(), 64);

    // Made with room for its 16 samples, so the 40 of the source are cut off there instead of
    // being written past the end.
    Channel small = holding(std::vector<float>(16, 0.0f));
    mixer.copyChannel(small, holding(std::vector<float>(40, 1.0f)), 0.5f);
    EXPECT_EQ(small.getLength(), 16);
    EXPECT_EQ(small.getData()[15], 0.5f);
}

TEST(Mixer, PanLaws)
{
    struct Case
    {
        int32_t law;
        float gain;
    };
    // The gains are the square root of one half, 2 minus the square root of 2, and one half. An
    // unknown law such as 9 falls back to law 1, which is also the default.
    for (const Case& c : {Case{0, 0.70710677f}, Case{1, 0.58578646f}, Case{2, 0.5f}, Case{9, 0.58578646f}})
    {
        Mixer mixer;
        mixer.setPanLaw(c.law);
        EXPECT_EQ(mixer.getPanGain(), c.gain) << c.law;
    }
    EXPECT_EQ(Mixer().getPanGain(), 0.58578646f);
}

TEST(Mixer, RoutingByPinTypesAsABalance)
{
    struct Case
    {
        int32_t to, from;
        float pan;
        std::vector<float> expected; // per destination channel; the left source holds 1, the right 2
    };
    const float law = 0.58578646f;
    // With gain 2 the stereo sides are 2 and 4 at the centre. Pan lowers just the side it moves
    // away from: at 0.25 the right side is halved, 4 * 0.5 = 2, and the left stays whole. The pan
    // law counts where mono and stereo meet, mono to mono ignores the pan, and between the
    // six-channel layout and stereo nothing is routed.
    const Case cases[] = {
        {2, 2, 0.5f, {2.0f, 4.0f}}, {2, 2, 0.0f, {2.0f, 0.0f}},       {2, 2, 0.25f, {2.0f, 2.0f}},
        {2, 2, 1.0f, {0.0f, 4.0f}}, {2, 1, 0.5f, {2 * law, 2 * law}}, {1, 2, 0.5f, {2 * law + 4 * law}},
        {1, 1, 0.0f, {2.0f}},       {3, 2, 0.5f, {0, 0, 0, 0, 0, 0}}, {2, 3, 0.5f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        for (bool copying : {false, true})
        {
            Mixer mixer;
            const auto to = makeIOPin(c.to);
            const auto from = makeIOPin(c.from);
            // Starting from silence makes the results of mix and copy comparable with one expected
            // value.
            test::fill(*to, 4, 0.0f);
            test::fill(*from, 4, 1.0f);
            if (from->getChannelCount() > 1)
                std::fill_n(from->getChannel(1)->getData(), 4, 2.0f); // the right side holds 2
            if (copying)
                mixer.copy(*to, *from, 2.0f, c.pan);
            else
                mixer.mix(*to, *from, 2.0f, c.pan);
            for (int32_t i = 0; i < to->getChannelCount(); ++i)
                EXPECT_FLOAT_EQ(to->getChannel(i)->getData()[3], c.expected[i])
                    << c.to << " <- " << c.from << " pan " << c.pan << (copying ? " copy" : " mix");
        }
    }
}

TEST(Mixer, CopyIntoMonoAddsTheRightSideWhateverTheMode)
{
    Mixer mixer;
    // Mode 3 mixes nothing, so a right side added through the mode would be lost and leave
    // 0.58578646. The expected sum of both sides also shows that the old 9 was overwritten.
    mixer.setMixMode(3);
    IOPinMono to;
    IOPinStereo from;
    test::fill(to, 4, 9.0f);
    test::fill(from, 4, 1.0f);
    mixer.copy(to, from, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(to.getChannel(0)->getData()[0], 2 * 0.58578646f);
}

} // namespace
