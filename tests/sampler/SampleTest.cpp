/*
 * Exercises Sample without any audio file: samples are built from float arrays, changed through
 * setters and edits, and read back. Frame data carries one extra guard frame that repeats the
 * first, so linear interpolation can read past the last frame, and each edit has to keep it in
 * step. Positions are inclusive frame indices, and play range and loop both work with a minimum
 * distance of 512 frames. Edits are recorded as flags and undone by applying a different set,
 * which is why several tests compare the values before and after a round trip.
 */
#include "sampler/Sample.h"

#include "foundation/File.h"
#include "plugin/audio/FrequencySource.h"
#include "plugin/audio/Tuning.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace
{

using namespace zevo;

// A mono sample of the values, loop and play range as a file load leaves them.
SharedObjectPtr<Sample> monoSample(std::vector<float> values)
{
    SampleDescriptor descriptor;
    descriptor.channels = 1;
    descriptor.frames = static_cast<int32_t>(values.size());
    // The pointer refers to this function's own parameter. That is enough because the Sample
    // constructor copies the frames before the function returns.
    descriptor.data = values.data();
    return SharedObjectPtr<Sample>(new Sample(nullptr, descriptor));
}

// Frame i holds the value i, so a moved or mirrored frame can be told from its value.
SharedObjectPtr<Sample> rampSample(int32_t frames)
{
    std::vector<float> values(static_cast<size_t>(frames));
    std::iota(values.begin(), values.end(), 0.0f);
    return monoSample(std::move(values));
}

// Reads frames times channels values in storage order and leaves the guard frame out.
std::vector<float> valuesOf(const Sample& sample)
{
    const size_t count = static_cast<size_t>(sample.getFrameCount()) * static_cast<size_t>(sample.getChannels());
    return std::vector<float>(sample.getData(), sample.getData() + count);
}

// The guard frame (one past the last) repeats the first frame.
void expectGuard(const Sample& sample)
{
    const int32_t frames = sample.getFrameCount();
    // Has to stop here on an empty sample, whose data pointer is null and would be read by the
    // loop below.
    ASSERT_GT(frames, 0);
    for (int32_t c = 0; c < sample.getChannels(); ++c)
        EXPECT_EQ(sample.getData()[static_cast<size_t>(frames * sample.getChannels() + c)], sample.getData()[c]);
}

// Builds the dictionary that applyEdits reads. All three keys are set even when false, though
// applyEdits treats an absent key the same way.
Dictionary edits(bool normalize, bool reverse, bool invert)
{
    Dictionary wanted;
    wanted.set("SampleNormalize", normalize);
    wanted.set("SampleReverse", reverse);
    wanted.set("SampleInvertPhase", invert);
    return wanted;
}

TEST(Sample, StartsEmptyWithTheDefaults)
{
    const SharedObjectPtr<Sample> sample(new Sample(nullptr));
    EXPECT_EQ(sample->getFrameCount(), 0);
    EXPECT_EQ(sample->getData(), nullptr);
    EXPECT_EQ(sample->getSampleRate(), 44100);
    EXPECT_EQ(sample->getRootKey(), 60);
    EXPECT_EQ(sample->getDetune(), 0);
    EXPECT_EQ(sample->getGain(), 1.0f);
    // Testing with every bit set returns all flags that are on, so this also shows that no flag
    // other than flagExport starts set.
    EXPECT_EQ(sample->testFlags(~0u), Sample::flagExport);
    EXPECT_EQ(sample->getInterpolation(), Sample::interpolationLinear);
    EXPECT_EQ(sample->getLayout(), SampleDescriptor::layoutPlanar);
    EXPECT_EQ(sample->getBitDepth(), 0);
    EXPECT_FALSE(sample->hasEdits());
    // Without data both lookups return zero instead of reading through the null pointer.
    EXPECT_EQ(sample->findZeroCrossing(10), 0);
    EXPECT_EQ(sample->getInterpolated(0, 0.0f), 0.0f);
}

TEST(Sample, FromADescriptorTakesACopyWithAGuardFrame)
{
    std::vector<float> values = {0.25f, -0.5f, 0.75f, 1.0f, -1.0f, 0.0f};
    SampleDescriptor descriptor;
    descriptor.layout = SampleDescriptor::layoutInterleaved;
    descriptor.channels = 2;
    descriptor.frames = 3;
    descriptor.bitDepth = 24;
    descriptor.sampleRate = 48000;
    descriptor.rootKey = 48;
    descriptor.detune = -7;
    descriptor.data = values.data();
    descriptor.name = "kick";
    const SharedObjectPtr<Sample> sample(new Sample(nullptr, descriptor));
    // Overwriting the source after construction would show up in the checks below if the sample
    // still pointed at it.
    values.assign(values.size(), 9.0f);

    EXPECT_NE(sample->getData(), descriptor.data);
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{0.25f, -0.5f, 0.75f, 1.0f, -1.0f, 0.0f}));
    expectGuard(*sample);
    EXPECT_EQ(sample->getEnd(), 2);
    EXPECT_EQ(sample->getBitDepth(), 24);
    EXPECT_EQ(sample->getSampleRate(), 48000);
    EXPECT_EQ(sample->getRootKey(), 48);
    EXPECT_EQ(sample->getDetune(), -7);
    EXPECT_EQ(sample->getName(), "kick");
    // The arguments are channel, then frame. In interleaved storage that is frame * 2 + channel,
    // so (1, 2) reads index 5 and (0, 1) reads index 2. Frame 3 is the guard and still readable;
    // frame 4 is out of range and gives 0.
    EXPECT_EQ(sample->getValue(1, 2), 0.0f);
    EXPECT_EQ(sample->getValue(0, 1), 0.75f);
    EXPECT_EQ(sample->getValue(2, 0), 0.0f) << "no third channel";
    EXPECT_EQ(sample->getValue(0, 3), 0.25f) << "the guard frame";
    EXPECT_EQ(sample->getValue(0, 4), 0.0f);
}

TEST(Sample, ACopyHasItsOwnCountAndData)
{
    const SharedObjectPtr<Sample> original = monoSample({0.5f, -0.25f, 0.125f});
    original->setLoop(Sample::loopInRelease, 0, 2);
    original->setRegions({SampleRegion(0, 1), SampleRegion(1, 2)});
    original->setFlags(Sample::flagResident);
    // Reversing before the clone means that the copy must take over edited frames together with
    // the edit flag. If only one of them came along, a later undo on the copy would turn the wrong
    // data around.
    original->applyEdits(edits(false, true, false));

    // A new object starts with a count of 1, and the smart pointer takes over that share without
    // adding another. The clone therefore has to start its own count and not copy the original's.
    SharedObjectPtr<Sample> copy(original->clone());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(original->getRefCount(), 1);
    EXPECT_NE(copy->getData(), original->getData());
    EXPECT_EQ(valuesOf(*copy), valuesOf(*original));
    expectGuard(*copy);
    EXPECT_EQ(copy->getRegions().size(), 2u);
    EXPECT_EQ(copy->getLoopMode(), Sample::loopInRelease);
    EXPECT_TRUE(copy->hasEdits());
    EXPECT_TRUE(copy->testFlags(Sample::flagResident));

    // Either one may go first; each frees its own data.
    copy.reset();
    EXPECT_EQ(valuesOf(*original), (std::vector<float>{0.125f, -0.25f, 0.5f}));

    const Sample empty(nullptr);
    const Sample emptyCopy(empty);
    EXPECT_EQ(emptyCopy.getData(), nullptr);
    EXPECT_EQ(emptyCopy.getFrameCount(), 0);
}

TEST(Sample, ARateCopyKeepsItsFramesAndLowersTheEffectiveRate)
{
    // Flipping sign on each frame is the fastest change the rate can hold, so any smoothing is
    // bound to alter these values.
    std::vector<float> alternating(100);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 == 0 ? 1.0f : -1.0f;
    const SharedObjectPtr<Sample> original = monoSample(alternating);
    original->setRootKey(50);
    // With 100 frames the 512-frame minimum cannot be met, so the loop becomes 0 to 99. That is
    // why the copy is compared with the original's loop end and not with 90.
    original->setLoop(Sample::loopInRelease, 10, 90);

    // Without a plug-in the host rate is 44100: the same rate changes nothing.
    const SharedObjectPtr<Sample> same(new Sample(*original, 44100));
    EXPECT_EQ(valuesOf(*same), alternating);

    // 11025 is a quarter of 44100, yet the copy keeps 100 frames and the 44100 rate. Only the
    // content is smoothed, so positions such as the loop and the root key stay valid without
    // scaling.
    const SharedObjectPtr<Sample> quarter(new Sample(*original, 11025));
    EXPECT_EQ(quarter->getRefCount(), 1);
    ASSERT_EQ(quarter->getFrameCount(), 100);
    EXPECT_EQ(quarter->getRootKey(), 50);
    EXPECT_EQ(quarter->getLoopEnd(), original->getLoopEnd());
    EXPECT_EQ(quarter->getSampleRate(), 44100) << "the rate it is played at";
    const std::vector<float> smoothed = valuesOf(*quarter);
    EXPECT_NE(smoothed, alternating);
    for (const float value : smoothed)
        EXPECT_LE(std::abs(value), 1.0f);
    expectGuard(*quarter);
    EXPECT_EQ(valuesOf(*original), alternating);

    test::LogCapture log;
    // A rate of 0 cannot be used as a divisor or a ratio, so the frames are copied unchanged. A
    // sample without frames must also get through the rate constructor.
    const SharedObjectPtr<Sample> unusable(new Sample(*original, 0));
    EXPECT_EQ(valuesOf(*unusable), alternating);
    const SharedObjectPtr<Sample> empty(new Sample(Sample(nullptr), 22050));
    EXPECT_EQ(empty->getFrameCount(), 0);
}

TEST(Sample, TheBaseLoadsAndSavesNoFile)
{
    test::LogCapture log;
    const File file("/nowhere/a.wav");
    const SharedObjectPtr<Sample> sample(new Sample(nullptr, file, true));
    EXPECT_EQ(sample->getFrameCount(), 0);
    // Checked before the explicit load below, so the single line comes from the constructor. A
    // constructor has no return value for the error, which leaves the log and the zero frame count
    // as its signs of failure.
    EXPECT_EQ(log.texts(), std::vector<std::string>{" Sample::load"});
    const Error loaded = sample->load(file, true);
    EXPECT_EQ(loaded.getCode(), "EIFL");
    EXPECT_EQ(loaded.getMessage(), "Failed to import file /nowhere/a.wav");
    EXPECT_EQ(sample->save(file).getCode(), "EXFL");
}

TEST(Sample, PlayRangeKeepsItsMinimumLength)
{
    struct Case
    {
        const char* what;
        bool isStart;
        int32_t position, start, end;
    };
    // The last frame is 9999 and the minimum distance is 512, so 9999 - 512 = 9487 is the highest
    // start accepted and 9488 is not. For the end, 0 + 512 is the lowest accepted and 511 is not.
    for (const Case& c : {Case{"start inside", true, 1000, 1000, 9999}, Case{"start at end - 512", true, 9487, 9487, 9999},
                          Case{"start too close to the end", true, 9488, 0, 9999},
                          Case{"negative start", true, -1, 0, 9999}, Case{"end inside", false, 5000, 0, 5000},
                          Case{"end at start + 512", false, 512, 0, 512},
                          Case{"end too close to the start", false, 511, 0, 9999},
                          Case{"end past the last frame", false, 20000, 0, 9999}})
    {
        // Start and end limit each other, so each case needs a fresh sample with the full range 0
        // to 9999.
        const SharedObjectPtr<Sample> sample = rampSample(10000);
        if (c.isStart)
            sample->setStart(c.position);
        else
            sample->setEnd(c.position);
        EXPECT_EQ(sample->getStart(), c.start) << c.what;
        EXPECT_EQ(sample->getEnd(), c.end) << c.what;
    }
}

TEST(Sample, LoopStretchesToItsMinimumLengthWithinTheData)
{
    struct Case
    {
        int32_t frames, loopStart, loopEnd, expectedStart, expectedEnd;
    };
    // A short loop first grows at its end: 800 + 512 = 1312. From 9800 that would be 10312, beyond
    // frame 9999, so the end becomes 9999 and the start moves back to 9999 - 512 = 9487. With 300
    // frames the start would turn negative and stops at 0.
    for (const Case& c : {Case{10000, 800, 1000, 800, 1312}, Case{10000, 0, 5000, 0, 5000},
                          // Stretching would pass the last frame: the loop ends there instead.
                          Case{10000, 9800, 9900, 9487, 9999}, Case{300, 10, 20, 0, 299},
                          Case{10000, 9900, 9999, 9487, 9999},
                          // Past the last frame the end stays and the start keeps its distance.
                          Case{10000, 9900, 12000, 9900, 12000}, Case{10000, 11800, 12000, 11488, 12000},
                          Case{10000, 0, 9999, 0, 9999}})
    {
        const SharedObjectPtr<Sample> sample = rampSample(c.frames);
        sample->setLoop(Sample::loopUntilRelease, c.loopStart, c.loopEnd);
        EXPECT_EQ(sample->getLoopStart(), c.expectedStart) << c.frames << " " << c.loopStart << " " << c.loopEnd;
        EXPECT_EQ(sample->getLoopEnd(), c.expectedEnd) << c.frames << " " << c.loopStart << " " << c.loopEnd;
        EXPECT_EQ(sample->getLoopMode(), Sample::loopUntilRelease);
        // Whether there is a loop depends on start and end being different, not on the mode alone.
        EXPECT_EQ(sample->hasLoop(), c.expectedStart != c.expectedEnd);
    }
}

TEST(Sample, RegionsTheirNeighboursAndLookups)
{
    const SharedObjectPtr<Sample> sample = rampSample(1000);
    EXPECT_FALSE(sample->hasRegions());
    sample->setRegions({SampleRegion(0, 99), SampleRegion(100, 199), SampleRegion(200, 999)});
    EXPECT_TRUE(sample->hasRegions());
    SampleRegion middle(150, 250);
    middle.name = "snare";
    // Changing a region also moves the borders of its neighbours so that they still meet: region 0
    // now ends at 150 and region 2 starts at 250.
    sample->setRegion(1, middle);
    EXPECT_EQ(sample->getRegion(0).end, 150);
    EXPECT_EQ(sample->getRegion(1).name, "snare");
    EXPECT_EQ(sample->getRegion(2).start, 250);
    // Index 3 equals the count, so the call is ignored and does not append a region.
    sample->setRegion(3, SampleRegion(1, 2));
    EXPECT_EQ(sample->getRegionCount(), 3);

    const SampleRegion past = sample->getRegion(3);
    EXPECT_EQ(past.start, 0);
    EXPECT_EQ(past.end, 0);
    EXPECT_TRUE(past.name.empty());
    EXPECT_TRUE(past.isEmpty());
    EXPECT_EQ(sample->findRegion("snare")->start, 150);
    EXPECT_FALSE(sample->findRegion("kick"));

    // Both positions are multiplied, 150 * 1.5 = 225 and 250 * 1.5 = 375, and the name is not
    // carried over.
    const SampleRegion doubled = sample->getRegion(1).scaled(1.5);
    EXPECT_EQ(doubled.start, 225);
    EXPECT_EQ(doubled.end, 375);
    EXPECT_TRUE(doubled.name.empty());
}

TEST(Sample, ZeroCrossingLooksLeftFirst)
{
    struct Case
    {
        std::vector<float> values;
        int32_t position, expected;
    };
    // The result is the frame just past the sign change in the direction of the search. From 4 to
    // the left the values are 0.3, 0.2, -0.1, which gives 2. From 0 nothing lies to the left, so
    // the search goes right over 0.5, 0.4, -0.1 and also gives 2. Position 99 is brought back into
    // the data, a frame that is zero itself counts at once, and 0 is returned when nothing is
    // found.
    for (const Case& c : {Case{{0.5f, 0.4f, -0.1f, 0.2f, 0.3f}, 4, 2}, Case{{0.5f, 0.4f, -0.1f, 0.2f, 0.3f}, 0, 2},
                          Case{{0.5f, 0.4f, -0.1f, 0.2f, 0.3f}, 99, 2}, Case{{0.5f, 0.0f, 0.2f}, 1, 1},
                          Case{{0.5f, 0.4f, 0.3f, 0.2f, -0.3f}, 1, 0} /* the last frame is never tried */,
                          Case{{0.5f, 0.4f, 0.3f}, 2, 0}, Case{{-0.5f, 0.4f, -0.3f}, 2, 1}})
    {
        const SharedObjectPtr<Sample> sample = monoSample(c.values);
        EXPECT_EQ(sample->findZeroCrossing(c.position), c.expected) << c.position;
    }
}

TEST(Sample, EditsKeepTheGuardAndUndoThemselves)
{
    const SharedObjectPtr<Sample> sample = monoSample({0.25f, -0.5f, 0.125f, 0.0f});
    sample->normalize();
    // The gain is 1 / peak, here 1 / 0.5 = 2. Being a power of two, it scales and divides back
    // without rounding, which allows exact comparison.
    EXPECT_EQ(sample->getGain(), 2.0f);
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{0.5f, -1.0f, 0.25f, 0.0f}));
    expectGuard(*sample);
    sample->denormalize();
    EXPECT_EQ(sample->getGain(), 1.0f);
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{0.25f, -0.5f, 0.125f, 0.0f}));

    sample->invertPhase();
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{-0.25f, 0.5f, -0.125f, -0.0f}));
    expectGuard(*sample);
    sample->invertPhase();

    sample->reverse();
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{0.0f, 0.125f, -0.5f, 0.25f}));
    // The first frame is now 0, so the guard must have been written again after the reversal.
    expectGuard(*sample);
}

TEST(Sample, NormalizingSilenceLeavesTheData)
{
    const SharedObjectPtr<Sample> sample = monoSample({0.0f, 0.0f, -0.0f});
    sample->applyEdits(edits(true, false, false));
    EXPECT_EQ(sample->getGain(), 1.0f);
    for (const float value : valuesOf(*sample))
        EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(sample->hasEdits()) << "the flag is still recorded";

    // The smallest positive float is not silent, but its reciprocal is infinite. Normalizing has
    // to leave gain and data alone, or the frames would become infinite and could not be scaled
    // back.
    const SharedObjectPtr<Sample> tiny = monoSample({std::numeric_limits<float>::denorm_min(), 0.0f});
    tiny->normalize();
    EXPECT_EQ(tiny->getGain(), 1.0f) << "1 / peak overflows";
    EXPECT_EQ(valuesOf(*tiny)[0], std::numeric_limits<float>::denorm_min());
}

TEST(Sample, ReversingMirrorsThePositionsAndTwiceRestoresThem)
{
    const SharedObjectPtr<Sample> sample = rampSample(1000);
    // With 1000 frames a position p mirrors to 999 - p, and start and end swap roles. The loop 200
    // to 999 thus becomes 999 - 999 = 0 to 999 - 200 = 799.
    sample->setLoop(Sample::loopOff, 200, 999);
    sample->reverse();
    EXPECT_EQ(sample->getStart(), 0);
    EXPECT_EQ(sample->getEnd(), 999);
    EXPECT_EQ(sample->getLoopStart(), 0);
    EXPECT_EQ(sample->getLoopEnd(), 799);

    const SharedObjectPtr<Sample> twice = rampSample(1000);
    twice->setEnd(800);
    twice->setStart(100);
    twice->setLoop(Sample::loopOff, 200, 750);
    const std::vector<float> before = valuesOf(*twice);
    // The play range 100 to 800 mirrors to 199 to 899, and the loop 200 to 750 to 249 to 799. The
    // second reversal applies the same formula and returns to the start.
    twice->reverse();
    EXPECT_EQ(twice->getStart(), 199);
    EXPECT_EQ(twice->getEnd(), 899);
    EXPECT_EQ(twice->getLoopStart(), 249);
    EXPECT_EQ(twice->getLoopEnd(), 799);
    twice->reverse();
    EXPECT_EQ(valuesOf(*twice), before);
    EXPECT_EQ(twice->getStart(), 100);
    EXPECT_EQ(twice->getEnd(), 800);
    EXPECT_EQ(twice->getLoopStart(), 200);
    EXPECT_EQ(twice->getLoopEnd(), 750);
}

TEST(Sample, ApplyingEditsFollowsTheWantedFlags)
{
    const SharedObjectPtr<Sample> sample = monoSample({0.25f, -0.5f, 0.125f});
    const std::vector<float> original = valuesOf(*sample);

    sample->applyEdits(edits(false, true, false));
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{0.125f, -0.5f, 0.25f}));
    EXPECT_TRUE(sample->hasEdits());
    // The wanted flags are compared with those already applied, and only differences are carried
    // out. Otherwise this second call would reverse the frames back.
    sample->applyEdits(edits(false, true, false));
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{0.125f, -0.5f, 0.25f})) << "the same call changes nothing";
    sample->applyEdits(edits(false, false, false));
    EXPECT_EQ(valuesOf(*sample), original);
    EXPECT_FALSE(sample->hasEdits());

    sample->applyEdits(edits(true, true, true));
    // Step by step: the gain of 2 gives 0.5, -1, 0.25, reversing gives 0.25, -1, 0.5, and
    // inverting flips the signs.
    EXPECT_EQ(valuesOf(*sample), (std::vector<float>{-0.25f, 1.0f, -0.5f}));
    const Dictionary none;
    sample->applyEdits(none);
    EXPECT_EQ(valuesOf(*sample), original) << "absent flags count as false";

    sample->applyEdits(edits(false, false, true));
    // The invert flag is still recorded when the data is gone, so reapplying has work to do but no
    // frames and must not touch the null pointer.
    sample->freeData();
    sample->reapplyEdits();
    EXPECT_EQ(sample->getFrameCount(), 0);
}

TEST(Sample, InterpolationStaysWithinTheData)
{
    struct Case
    {
        int32_t mode;
        float position, expected;
    };
    // Values 0, 1, 0.5 and the guard 0.
    for (const Case& c : {Case{2, 1.25f, 0.875f}, Case{2, 2.5f, 0.25f}, Case{2, 0.0f, 0.0f}, Case{2, 2.0f, 0.5f},
                          Case{2, 3.0f, 0.0f}, Case{2, 7.0f, 0.0f}, Case{2, -4.0f, 0.0f},
                          Case{0, 0.0f, 0.0f}, Case{0, 1.5f, 1.0f}, Case{0, 1.99f, 1.0f}, Case{0, -1.0f, 0.0f},
                          Case{0, 99.0f, 0.5f}, Case{1, 0.49f, 0.0f}, Case{1, 0.5f, 1.0f}, Case{1, 1.6f, 0.5f},
                          Case{1, 2.9f, 0.5f}, Case{1, -0.7f, 0.0f}})
    {
        const SharedObjectPtr<Sample> sample = monoSample({0.0f, 1.0f, 0.5f});
        sample->setInterpolation(c.mode);
        EXPECT_FLOAT_EQ(sample->getInterpolated(0, c.position), c.expected) << c.mode << " at " << c.position;
    }
    const SharedObjectPtr<Sample> sample = monoSample({0.0f, 1.0f});
    EXPECT_EQ(sample->getInterpolated(1, 0.5f), 0.0f) << "no such channel";
    // NaN fails every ordered comparison, so plain range checks can let it through, and converting
    // it to an integer index is undefined in C++.
    EXPECT_EQ(sample->getInterpolated(0, std::nanf("")), 0.0f);
}

TEST(Sample, MixingToMonoAndDeinterleaving)
{
    std::vector<float> interleaved = {1.0f, 0.0f, 0.5f, -0.5f, 0.25f, 0.75f};
    SampleDescriptor descriptor;
    descriptor.channels = 3;
    descriptor.frames = 2;
    descriptor.data = interleaved.data();

    descriptor.layout = SampleDescriptor::layoutInterleaved;
    const SharedObjectPtr<Sample> mixed(new Sample(nullptr, descriptor));
    mixed->mixToMono();
    EXPECT_EQ(mixed->getChannels(), 1);
    // Frame 0 holds 1, 0 and 0.5, with the mean 0.5; frame 1 holds -0.5, 0.25 and 0.75, with the
    // mean 0.5 / 3.
    EXPECT_FLOAT_EQ(mixed->getValue(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(mixed->getValue(0, 1), 0.5f / 3.0f);
    expectGuard(*mixed);

    const SharedObjectPtr<Sample> planar(new Sample(nullptr, descriptor));
    planar->deinterleave();
    EXPECT_EQ(planar->getLayout(), SampleDescriptor::layoutPlanar);
    EXPECT_EQ(valuesOf(*planar), (std::vector<float>{1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 0.75f}));
    // The layout was switched to planar by the first call, and that is what stops a second one
    // from shuffling the values again.
    planar->deinterleave();
    EXPECT_EQ(valuesOf(*planar), (std::vector<float>{1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 0.75f})) << "once only";
    // The same means are expected as for interleaved data, so mixing has to pick its stride from
    // the layout.
    planar->mixToMono();
    EXPECT_FLOAT_EQ(planar->getValue(0, 0), 0.5f) << "read channel after channel";
    EXPECT_FLOAT_EQ(planar->getValue(0, 1), 0.5f / 3.0f);

    const SharedObjectPtr<Sample> mono = monoSample({0.5f});
    mono->mixToMono();
    mono->deinterleave();
    EXPECT_EQ(valuesOf(*mono), std::vector<float>{0.5f});
}

// Stands in for a module that is both a Radio and a FrequencySource, and records each question it
// gets. The counters are mutable because getFrequency is const.
class FakeModule : public Radio, public FrequencySource
{
public:
    double getFrequency(int32_t key, double cents) const override
    {
        ++asked;
        lastKey = key;
        lastCents = cents;
        return tuning.getFrequency(key, cents);
    }

    Tuning tuning;
    mutable int asked = 0;
    mutable int32_t lastKey = 0;
    mutable double lastCents = 0;
};

TEST(Sample, RootFrequencyIsAskedOfTheModuleOnce)
{
    FakeModule module;
    module.tuning.reset();
    const SharedObjectPtr<Sample> sample = rampSample(10);
    sample->setRootKey(71);
    sample->setDetune(-1200);
    // The detune reaches the module with its sign flipped, -1200 becoming +1200 cents. Key 71 is
    // 440 Hz in this tuning, and an octave up makes 880; key 59, twelve keys lower and without
    // detune, gives 220 further down.
    EXPECT_NEAR(sample->getRootFrequency(&module), 880.0f, 1e-3f);
    EXPECT_EQ(module.lastKey, 71);
    EXPECT_EQ(module.lastCents, 1200.0);
    EXPECT_NEAR(sample->getRootFrequency(&module), 880.0f, 1e-3f);
    // Still one question after two calls, because the answer is cached until the root key or
    // detune changes.
    EXPECT_EQ(module.asked, 1);
    sample->setRootKey(59);
    sample->setDetune(0);
    EXPECT_NEAR(sample->getRootFrequency(&module), 220.0f, 1e-3f) << "a new root key is asked again";

    // A tuning that answers below 1 Hz is asked once per call, never in a loop.
    FakeModule silent;
    // The original has 220 Hz cached, so neither it nor the clone asks the silent module. Its
    // count of 1 below therefore belongs to the fresh sample alone.
    const SharedObjectPtr<Sample> copy(sample->clone());
    EXPECT_EQ(copy->getRootFrequency(&silent), sample->getRootFrequency(&silent)) << "the copy keeps the cache";
    const SharedObjectPtr<Sample> fresh = rampSample(10);
    EXPECT_EQ(fresh->getRootFrequency(&silent), 0.0f);
    EXPECT_EQ(silent.asked, 1);
    // A Radio that is no FrequencySource, like a null pointer, gives 0 Hz.
    Radio notAModule;
    EXPECT_EQ(fresh->getRootFrequency(&notAModule), 0.0f);
    EXPECT_EQ(fresh->getRootFrequency(nullptr), 0.0f);
}

TEST(Sample, FileTypesByExtension)
{
    const Sample sample(nullptr);
    EXPECT_EQ(sample.getFileFilter(), "*.aif;*.aifc;*.aiff;*.au;*.snd;*.wav;");
    struct Case
    {
        const char* name;
        bool supported;
    };
    // The extension must match a whole entry of the filter, ignoring case. "if" is only part of
    // "aif", "wav;x" contains the separator, and an empty extension must not match the end of the
    // list. A dot in the folder name does not count.
    for (const Case& c : {Case{"a.WAV", true}, Case{"a.aiff", true}, Case{"a.AifC", true}, Case{"a.snd", true},
                          Case{"a.mp3", false}, Case{"a", false}, Case{"a.", false}, Case{"a.if", false},
                          Case{"a.wav;x", false}, Case{"dir.wav/a.txt", false}})
        EXPECT_EQ(sample.isSupportedFile(File(c.name)), c.supported) << c.name;
}

TEST(Sample, FreeingTheDataLeavesNoFrames)
{
    const SharedObjectPtr<Sample> sample = rampSample(4);
    sample->freeData();
    EXPECT_EQ(sample->getData(), nullptr);
    EXPECT_EQ(sample->getFrameCount(), 0);
    // Each edit must return early on a sample without frames: there is no peak to find, no frame
    // to swap and no guard to write.
    sample->normalize();
    sample->reverse();
    sample->invertPhase();
    sample->mixToMono();
    EXPECT_EQ(sample->getData(), nullptr);
}

} // namespace
