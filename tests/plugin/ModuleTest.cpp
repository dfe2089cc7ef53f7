/*
 * Follows a module through its life without a plug-in around it: its own parameter tree from
 * construction, an engine from init, then processing and scratch buffers until release. The
 * modules are built from a specification that the fixture loads from the installed Settings.xml.
 * Their engine comes from the test product's description, so the latency and the output sums can
 * be predicted. Modules are made with new and ended by release(), never by delete.
 */
#include "plugin/Module.h"

#include "documents/Settings.h"
#include "plugin/Plugin.h"
#include "plugin/audio/Engine.h"
#include "tests/plugin/PluginFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{

using namespace zevo;
using namespace zevo::test;

class ModuleTest : public PluginTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because it copies Settings.xml into the install folder that
        // is read here. A failed load is fatal and keeps the test body from running with an empty
        // specification.
        PluginTest::SetUp();
        specification_ = std::make_unique<Settings>(nullptr);
        File file(installFile("Settings.xml"));
        ASSERT_TRUE(specification_->load(file).isSuccess());
    }

    // Modules share parameters with this tree, so it has to outlive them. Each test releases its
    // module before the fixture goes.
    std::unique_ptr<Settings> specification_;
};

TEST_F(ModuleTest, ANewModuleHasItsOwnTreeAndNoEngineUntilInit)
{
    Module* module = new Module(nullptr, *specification_);
    module->setName("A");
    EXPECT_EQ(module->getName(), "A");
    EXPECT_TRUE(module->isEnabled());
    EXPECT_EQ(module->getGain(), 1.0f);
    EXPECT_EQ(module->getEngine(), nullptr);
    // Without an engine there is nothing to ask, so the latency is 0. After init it is the 7 that
    // the test engine reports.
    EXPECT_EQ(module->getLatency(), 0);
    // A module is its own parent, which is why its parameters name the module and not a plug-in as
    // theirs.
    EXPECT_EQ(module->getParent(), module);
    EXPECT_EQ(module->getSettings()->getOwner(), module);
    EXPECT_EQ(static_cast<const Radio*>(module)->getSettings(), module->getSettings());
    // Module parameters are the module's own; the others are shared with the plug-in's tree.
    EXPECT_NE(module->getSettings()->findParameter("Gain", 0), specification_->findParameter("Gain", 0));
    EXPECT_EQ(module->getSettings()->findParameter("Master", 0), specification_->findParameter("Master", 0));
    EXPECT_EQ(module->getSettings()->findParameter("Gain", 0)->getParent(), module);

    module->init();
    EXPECT_NE(module->getEngine(), nullptr);
    EXPECT_EQ(module->getLatency(), 7);
    module->exit();
    module->release();
}

TEST_F(ModuleTest, TemporaryBuffersComeFromAPoolThatGrowsWhenAllAreInUse)
{
    Module* module = new Module(nullptr, *specification_);
    module->init();
    // Capturing starts after init, so the log holds just what the buffer requests write.
    const LogCapture log;
    // The set drops duplicates, so its size of 32 proves that no buffer was handed out twice while
    // in use.
    std::set<IOChannel<float>*> channels;
    for (int32_t i = 0; i < Module::initialTempBuffers; ++i)
    {
        IOChannel<float>* channel = module->getTempBuffer();
        EXPECT_GE(channel->getCapacity(), Module::tempBufferSamples);
        channels.insert(channel);
    }
    EXPECT_EQ(channels.size(), 32u);
    EXPECT_EQ(loggedText(log), "");

    IOChannel<float>* thirtyThird = module->getTempBuffer();
    EXPECT_FALSE(channels.count(thirtyThird));
    EXPECT_EQ(loggedText(log), "Module temporary buffers increased to 33\n");
    // The pool must keep growing correctly after its first growth: this buffer differs from the
    // one before and from the first 32.
    IOChannel<float>* thirtyFourth = module->getTempBuffer();
    EXPECT_NE(thirtyFourth, thirtyThird);
    EXPECT_FALSE(channels.count(thirtyFourth));

    // Which buffer this is depends on the order of the addresses and does not matter. With all the
    // others in use, the released one is the one that can come back.
    IOChannel<float>* fifth = *std::next(channels.begin(), 4);
    module->releaseTempBuffer(fifth);
    EXPECT_EQ(module->getTempBuffer(), fifth);

    // A channel that the pool did not create is refused with a log entry. If it were taken in, a
    // later request could hand out this local object after its end.
    IOChannel<float> foreign;
    module->releaseTempBuffer(&foreign);
    EXPECT_NE(loggedText(log).find(": failed to release temporary buffer"), std::string::npos);
    EXPECT_NE(module->getTempBuffer(), &foreign);
    module->release();
}

TEST_F(ModuleTest, ADisabledModuleLeavesTheOutputsAlone)
{
    Module* module = new Module(nullptr, *specification_);
    module->init();
    IOConfig config(2, 2);
    for (int32_t c = 0; c < 2; ++c)
    {
        config.getInputs().getChannel(c)->allocate(16);
        config.getOutputs().getChannel(c)->allocate(16);
        std::fill_n(config.getInputs().getChannel(c)->getData(), 16, 1.0f);
        // A value other than 0 tells an untouched output from a cleared one.
        std::fill_n(config.getOutputs().getChannel(c)->getData(), 16, 0.5f);
    }
    module->setEnabled(false);
    module->process(config.getInputs(), config.getOutputs(), 16);
    EXPECT_EQ(dynamic_cast<TestEngine*>(module->getEngine())->renders.load(), 0);
    EXPECT_EQ(config.getOutputs().getChannel(0)->getData()[0], 0.5f);
    module->setEnabled(true);
    module->process(config.getInputs(), config.getOutputs(), 16);
    // The engine adds the input to what is there: 0.5 + 1 * 1.0 = 1.5, with a weight of 1 from
    // module index 0 and an engine gain of 0.
    EXPECT_EQ(config.getOutputs().getChannel(0)->getData()[0], 1.5f);
    module->release();
}

} // namespace
