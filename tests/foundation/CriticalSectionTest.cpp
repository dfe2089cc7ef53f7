/*
 * Checks that a zevo::CriticalSection lets its owner in repeatedly, stays held for the scope of a
 * Guard, and passes no ownership on when copied or assigned. The tests hold a section on their own
 * thread and probe it from a second one, because the owner's tryEnter succeeds anyway and so
 * proves nothing about exclusion.
 */
#include "foundation/CriticalSection.h"

#include <gtest/gtest.h>

#include <future>

namespace
{

// Asks from another thread whether the section is free, leaving it again when it got it.
bool freeForOtherThread(zevo::CriticalSection& section)
{
    // Forcing std::launch::async matters: a deferred call would run inside get() on the calling
    // thread, which may own the section.
    return std::async(std::launch::async,
                      [&]
                      {
                          if (!section.tryEnter())
                              return false;
                          section.leave();
                          return true;
                      })
        .get();
}

TEST(CriticalSection, NestedEntriesMustAllBeLeftBeforeAnotherThreadGetsIn)
{
    zevo::CriticalSection section;
    section.enter();
    EXPECT_TRUE(section.tryEnter()); // the owner gets in again
    EXPECT_FALSE(freeForOtherThread(section));
    section.leave();
    EXPECT_FALSE(freeForOtherThread(section));
    section.leave();
    EXPECT_TRUE(freeForOtherThread(section));
}

TEST(CriticalSection, GuardHoldsForItsScope)
{
    zevo::CriticalSection section;
    {
        zevo::CriticalSection::Guard guard(section);
        EXPECT_FALSE(freeForOtherThread(section));
    }
    EXPECT_TRUE(freeForOtherThread(section));
}

TEST(CriticalSection, CopiesAndAssignmentShareNothing)
{
    zevo::CriticalSection original;
    original.enter();
    zevo::CriticalSection copy(original);
    EXPECT_TRUE(freeForOtherThread(copy));
    zevo::CriticalSection assigned;
    assigned = original;
    EXPECT_TRUE(freeForOtherThread(assigned));
    original.leave();
}

} // namespace
