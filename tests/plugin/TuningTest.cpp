/*
 * Checks how a tuning turns a key and cents into hertz, and how it is saved and loaded. The
 * distance from the anchor key is divided, rounding down, by the number of factors: the remainder
 * picks a factor and the quotient is the power of the last factor. The anchor frequency times
 * both, times 2^(cents / 1200), is the result. The loading tests build small documents and check
 * which fields are replaced, kept or put back to defaults.
 */
#include "plugin/audio/Tuning.h"

#include "documents/Dictionary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

using zevo::Dictionary;
using zevo::Tuning;

// The reset is needed: a tuning starts without factors and answers 0 Hz for the keys tested until
// it has some.
Tuning equalTemperament()
{
    Tuning tuning;
    tuning.reset();
    return tuning;
}

// A document in the plain form (every document we write carries the file format).
Dictionary document(const std::string& entries)
{
    Dictionary entry;
    // EXPECT is used because ASSERT returns without a value and so can't stand in a function that
    // returns one. A failed parse is reported and the test goes on.
    EXPECT_TRUE(entry.parse("<dict><file-format value=\"0.7\" />" + entries + "</dict>")) << entries;
    return entry;
}

void expectNear(double actual, double expected, const std::string& what)
{
    // The tolerance is relative, as the frequencies span several orders of magnitude: 440 Hz may
    // be off by 4.4e-10. An expected value of 0 would leave no tolerance at all.
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-12) << what;
}

TEST(Tuning, StartsWithoutFactorsAndResetsToTwelveSteps)
{
    Tuning tuning;
    EXPECT_EQ(tuning.getName(), "Equal Temperament");
    EXPECT_EQ(tuning.getAnchorKey(), 0);
    EXPECT_EQ(tuning.getAnchorFrequency(), 6.875);
    EXPECT_TRUE(tuning.getFactors().empty());
    for (const int32_t key : {INT_MIN, -1, 0, 60, INT_MAX})
        EXPECT_EQ(tuning.getFrequency(key, 0.0), 0.0) << key;

    tuning.reset();
    // This must stop the test on failure, since front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(tuning.getFactors().size(), 12u);
    // The list starts one step above the anchor, without a 1.0, and ends with the ratio at which
    // the scale repeats.
    EXPECT_EQ(tuning.getFactors().front(), std::pow(2.0, 1.0 / 12.0));
    EXPECT_EQ(tuning.getFactors().back(), 2.0);
}

TEST(Tuning, EqualTemperamentFrequencies)
{
    struct Case
    {
        int32_t key;
        double cents, hertz;
    };
    const Tuning tuning = equalTemperament();
    // Key 71 is 5 * 12 + 11, so it takes the last factor, 2.0, and five octaves: 6.875 * 2 * 32 =
    // 440. Key -1 rounds down to octave -1 with remainder 11, and 6.875 * 2 / 2 gives the anchor
    // frequency.
    for (const Case& c : {Case{0, 0, 7.283808773720155}, Case{1, 0, 7.7169265821269395},
                          Case{12, 0, 14.56761754744031}, Case{-1, 0, 6.875}, Case{-12, 0, 3.6419043868600776},
                          Case{59, 0, 220.0}, Case{60, 0, 233.08188075904496}, Case{69, 0, 391.99543598174927},
                          Case{71, 0, 440.0}, Case{127, 0, 11175.303405856124}, Case{0, 1200, 14.56761754744031},
                          Case{0, 100, 7.7169265821269395}, Case{71, -1200, 220.0}})
        expectNear(tuning.getFrequency(c.key, c.cents), c.hertz,
                   "key " + std::to_string(c.key) + " cents " + std::to_string(c.cents));
    expectNear(tuning.getFrequency(12, 0), 2 * tuning.getFrequency(0, 0), "octave");
    expectNear(tuning.getFrequency(0, 1200), tuning.getFrequency(12, 0), "1200 cents");
}

TEST(Tuning, TheFirstFactorAppliesAtTheAnchorOfACustomScale)
{
    Tuning just;
    just.setAnchor(60, 261.6255653);
    just.setFactors({9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8, 2.0});
    struct Case
    {
        int32_t key;
        double hertz;
    };
    // Seven factors make a period of seven keys. Key 60 already takes 9/8, giving 294.33 Hz; key
    // 67 is one period up, so twice that; key 59 is remainder 6 of the period below, so 2 / 2
    // times the anchor frequency.
    for (const Case& c : {Case{59, 261.6255653}, Case{60, 294.3287609625}, Case{66, 523.2511306},
                          Case{67, 588.657521925}, Case{53, 147.16438048125}})
        expectNear(just.getFrequency(c.key, 0), c.hertz, "key " + std::to_string(c.key));
}

TEST(Tuning, KeysFarFromTheAnchorNeedNoLoop)
{
    // Keys from stored fields can be anything; the step is found by division, at once.
    const Tuning tuning = equalTemperament();
    EXPECT_EQ(tuning.getFrequency(INT_MIN, 0), 0.0); // 2^-178956971 underflows
    // Here the exponent is +178956970, which overflows to infinity instead of failing.
    EXPECT_EQ(tuning.getFrequency(INT_MAX, 0), std::numeric_limits<double>::infinity());
    // -1200 divides evenly into octave -100 with remainder 0, so the first factor still applies.
    expectNear(tuning.getFrequency(-1200, 0), 6.875 * std::pow(2.0, 1.0 / 12.0) * std::pow(2.0, -100.0),
               "key -1200");
}

TEST(Tuning, NamesCompareExactly)
{
    const Tuning tuning;
    EXPECT_TRUE(tuning.hasName("Equal Temperament"));
    EXPECT_FALSE(tuning.hasName("equal temperament"));
    Tuning other;
    EXPECT_TRUE(tuning.hasName(other));
    other.setName("Just");
    EXPECT_FALSE(tuning.hasName(other));
}

TEST(Tuning, SaveThenLoadRestoresEveryField)
{
    Tuning saved;
    saved.setName("Just intonation");
    saved.setAnchor(60, 261.6255653);
    saved.setFactors({9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8, 2.0});
    Dictionary entry;
    EXPECT_TRUE(saved.save(entry));
    EXPECT_EQ(entry.countChildren("factor"), 7u);

    Dictionary reread;
    // The saved entry is nested in an outer dict, so the inner one is loaded after a trip through
    // text.
    ASSERT_TRUE(reread.parse("<dict><file-format value=\"0.7\" />" + entry.toString() + "</dict>"));
    Dictionary::View savedEntry = reread.getElement("dict");
    Tuning loaded;
    // Starting from twelve factors shows that loading replaces the list: seven must remain, not
    // nineteen.
    loaded.reset();
    ASSERT_TRUE(savedEntry);
    EXPECT_TRUE(loaded.load(*savedEntry));
    EXPECT_EQ(loaded.getName(), "Just intonation");
    EXPECT_EQ(loaded.getAnchorKey(), 60);
    // Compared exactly, so the text form must carry enough digits to restore the same double.
    EXPECT_EQ(loaded.getAnchorFrequency(), 261.6255653);
    EXPECT_EQ(loaded.getFactors(), saved.getFactors());
}

TEST(Tuning, AbsentValuesKeepTheirFields)
{
    Tuning tuning;
    tuning.setName("Mine");
    tuning.setAnchor(9, 13.75);
    // Neither a name nor an anchor is given, so those fields must survive. The factors must arrive
    // in document order.
    const Dictionary entry = document("<factor value=\"1.5\" /><factor clone=\"1\" value=\"2\" />");
    EXPECT_TRUE(tuning.load(entry));
    EXPECT_EQ(tuning.getName(), "Mine");
    EXPECT_EQ(tuning.getAnchorKey(), 9);
    EXPECT_EQ(tuning.getAnchorFrequency(), 13.75);
    EXPECT_EQ(tuning.getFactors(), (std::vector<double>{1.5, 2.0}));
}

TEST(Tuning, AScaleWithoutUsableFrequenciesFallsBackToEqualTemperament)
{
    const std::vector<double> twelve = equalTemperament().getFactors();
    struct Case
    {
        const char* text;
        std::vector<double> factors;
    };
    // One zero, negative or NaN factor discards the whole list, even with a good 2 beside it. An
    // unusable frequency is replaced by 6.875 on its own: the case with frequency 0 keeps its
    // single factor.
    for (const Case& c :
         {Case{"<description value=\"current\" />", twelve},
          Case{"<factor value=\"0\" /><factor clone=\"1\" value=\"2\" />", twelve},
          Case{"<factor value=\"-1\" />", twelve},
          Case{"<factor value=\"nan\" /><factor clone=\"1\" value=\"2\" />", twelve},
          Case{"<frequency value=\"0\" /><factor value=\"2\" />", {2.0}},
          Case{"<frequency value=\"-3\" />", twelve}})
    {
        const Dictionary entry = document(c.text);
        // A new tuning has no factors, so the twelve can come from nowhere but the load.
        Tuning tuning;
        EXPECT_TRUE(tuning.load(entry));
        EXPECT_EQ(tuning.getFactors(), c.factors) << c.text;
        EXPECT_EQ(tuning.getAnchorFrequency(), 6.875) << c.text;
        EXPECT_GT(tuning.getFrequency(60, 0), 0.0) << c.text;
    }
}

TEST(PitchRatio, SemitonesAndCents)
{
    EXPECT_EQ(zevo::getPitchRatio(12, 0), 2.0);
    EXPECT_EQ(zevo::getPitchRatio(0, 0), 1.0);
    EXPECT_EQ(zevo::getPitchRatio(-12, 0), 0.5);
    EXPECT_NEAR(zevo::getPitchRatio(0, 100), std::pow(2.0, 1.0 / 12.0), 1e-7);
    // Cents are hundredths of a semitone and may be negative: 7 semitones less 50 cents are 6.5
    // semitones.
    EXPECT_NEAR(zevo::getPitchRatio(7, -50), std::pow(2.0, 6.5 / 12.0), 1e-6);
}

} // namespace
