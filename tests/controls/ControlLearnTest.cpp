#include "controls/Control.h"

#include "documents/Parameter.h"
#include "foundation/Message.h"
#include "plugin/MidiMapper.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;

// "Learn..." arms the mapper's time-out, a timer of the timer queue's thread.
class LearningControl : public test::PlainControl
{
public:
    LearningControl() : PlainControl(nullptr, Rect(0, 0, 10, 10)), mapper_(nullptr) {}
    MidiMapper<Parameter*>* getMidiMapper() const override { return &mapper_; }
    MidiMapper<Parameter*>& mapper() { return mapper_; }

private:
    mutable MidiMapper<Parameter*> mapper_;
};

TEST(ControlLearn, LearnMakesTheBoundParameterWaitForTheNextController)
{
    test::ModuleTree modules(R"(<Drive class="ParameterValue" type="float" name="Drive" automatable="true" scope="module" />)");
    ASSERT_TRUE(modules.loaded());
    LearningControl control;
    control.setSettings(&modules.tree());
    control.setParameterName("Drive");
    ASSERT_TRUE(control.getParameter());
    ControlMessage learn(nullptr, Control::idMenuCommand, Point(), MessageValue::fromInt64(Control::menuLearn));
    EXPECT_TRUE(control.receive(learn));
    EXPECT_EQ(control.mapper().getLearnTarget(), modules.find("Drive"));
    EXPECT_TRUE(control.mapper().getLearnTimer().isRunning());
    control.setSettings(nullptr);
}

} // namespace
