/*
 * Checks how the plug-in's description in BindingInfo becomes the group of effect types shown to
 * the host. The first tests read group_ as it stands; two others change BindingInfo and then build
 * a new group with RTASGroup::create before looking at it. The last test needs no group and calls
 * the static mappings for categories and stem formats directly.
 */
#include "plugin/host/RTASGroup.h"

#include "foundation/FourCC.h"
#include "platform/CEffectType.h"
#include "tests/plugin/host/BindingFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::CEffectType;
using platform::EffectFormat;

using RTASGroupTest = BindingTest;

// The cast is unchecked, so the type passed in must really be a CEffectType.
std::vector<int32_t> optionsOf(platform::HostedEffectType* type)
{
    return static_cast<CEffectType*>(type)->getOptions();
}

TEST_F(RTASGroupTest, TheGroupCarriesTheProductsIdentity)
{
    EXPECT_EQ(group_->getPluginName(), "Vantrel Limiter");
    EXPECT_EQ(group_->getVersion(), 16777216u);
    EXPECT_EQ(group_->getMakerName(), "Kelto");
    EXPECT_EQ(group_->getMakerCode(), fourCC("Kelt"));
    EXPECT_TRUE(group_->hasGroupOption(25));
}

// Each configuration gives a real-time and an offline type, with the three real-time ones first.
// Type i has the maker's code plus i, so the offline stereo/stereo type at index 5 gets the code
// plus 5.
TEST_F(RTASGroupTest, SixTypesForTheThreeConfigurations)
{
    // A wrong count ends the test here, before the loop asks for six types by index.
    ASSERT_EQ(group_->getEffectTypeCount(), 6);
    const char* names[] = {"Vantrel Limiter",
                           "Vantrel Limiter",
                           "Vantrel Limiter",
                           "Vantrel Limiter (mono/mono)",
                           "Vantrel Limiter (mono/stereo)",
                           "Vantrel Limiter (stereo/stereo)"};
    const int32_t stems[][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 6; ++i)
    {
        platform::HostedEffectType* type = group_->getEffectType(i);
        EXPECT_EQ(type->getFormat(), i < 3 ? EffectFormat::realTime : EffectFormat::offline);
        EXPECT_EQ(type->getName(), names[i]);
        EXPECT_EQ(type->getTypeCode(), fourCC("Kelt") + uint32_t(i));
        EXPECT_EQ(type->getProductCode(), fourCC("RQ47"));
        EXPECT_EQ(type->getCategory(), 2);
        EXPECT_EQ(type->getInputStem(), stems[i][0]);
        EXPECT_EQ(type->getOutputStem(), stems[i][1]);
        EXPECT_EQ(static_cast<CEffectType*>(type)->getTypeValue(), 6);
        EXPECT_EQ(static_cast<CEffectType*>(type)->getValue(), 1);
        // The lists differ only in 54, which the offline types lack.
        const std::vector<int32_t> realTime = {8, 48, 54, 53, 55, 45, 46};
        const std::vector<int32_t> offline = {8, 48, 53, 55, 45, 46};
        EXPECT_EQ(optionsOf(type), i < 3 ? realTime : offline);
    }
}

// Codes follow the position in configs, not the position in the group. With IOConfig(6, 6) at
// position 1 left out, the real-time types get offsets 0 and 2, the offline ones 3 + 0 and 3 + 2.
TEST_F(RTASGroupTest, AConfigurationWithoutStemsIsSkippedButUsesItsCode)
{
    BindingInfo::configs = {IOConfig(1, 1), IOConfig(6, 6), IOConfig(2, 2)};
    group_ = RTASGroup::create();
    ASSERT_EQ(group_->getEffectTypeCount(), 4);
    EXPECT_EQ(group_->getEffectType(0)->getTypeCode(), fourCC("Kelt"));
    EXPECT_EQ(group_->getEffectType(1)->getTypeCode(), fourCC("Kelt") + 2);
    EXPECT_EQ(group_->getEffectType(2)->getTypeCode(), fourCC("Kelt") + 3);
    EXPECT_EQ(group_->getEffectType(3)->getTypeCode(), fourCC("Kelt") + 5);
    EXPECT_EQ(group_->getEffectType(3)->getName(), "Vantrel Limiter (stereo/stereo)");
}

// Option 8 depends on the bypass name, for real-time and offline types alike.
TEST_F(RTASGroupTest, NoBypassNameNoBypassOption)
{
    BindingInfo::bypassName = "";
    group_ = RTASGroup::create();
    for (int32_t i = 0; i < group_->getEffectTypeCount(); ++i)
        EXPECT_FALSE(group_->getEffectType(i)->hasOption(8));
}

TEST(RTASGroup, CategoriesAndStems)
{
    // Several categories share a host value: 7 and 8 give 4, 10 and 12 give 2048, and 14 and -1
    // give the same 8192 as 3.
    const std::vector<std::pair<int32_t, int32_t>> categories = {
        {0, 16}, {1, 256}, {2, 2},    {3, 8192}, {4, 1},   {5, 32},    {6, 128},   {7, 4},
        {8, 4},  {9, 8},   {10, 2048}, {11, 512}, {12, 2048}, {13, 0}, {14, 8192}, {-1, 8192}};
    for (const auto& [category, host] : categories)
        EXPECT_EQ(RTASGroup::hostCategory(category), host) << category;
    EXPECT_EQ(RTASGroup::stemFormat(IOPinConfig(1, 1)), platform::stemFormatMono);
    EXPECT_EQ(RTASGroup::stemFormat(IOPinConfig(2, 1)), platform::stemFormatStereo);
    EXPECT_EQ(RTASGroup::stemFormat(IOPinConfig(1, 2)), platform::stemFormatStereo); // two mono pins
    // A pin configuration without a stem format is reported by an exception, not by a special
    // return value.
    EXPECT_THROW(RTASGroup::stemFormat(IOPinConfig(6, 1)), platform::EPlugIn_StemFormat);
    EXPECT_THROW(RTASGroup::stemFormat(IOPinConfig()), platform::EPlugIn_StemFormat);
}

} // namespace
