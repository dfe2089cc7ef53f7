/*
 * Checks how the reference count moves as objects are copied, assigned, released by hand and given
 * to a holding pointer. A new object starts at one, its copies share that count, and the release
 * that brings it to zero deletes a heap object. The last test works one count from several threads
 * at once.
 */
#include "foundation/SharedObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace
{

// Raises the caller's flag on destruction. It keeps only a reference, so the flag must outlive the
// object.
struct Tracked : zevo::SharedObject
{
    explicit Tracked(bool& flag) : gone(flag) {}
    ~Tracked() override { gone = true; }
    bool& gone;
};

TEST(SharedObject, CopiesShareOneCount)
{
    std::optional<zevo::SharedObject> first(std::in_place);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_FALSE(first->isShared());

    std::optional<zevo::SharedObject> second(*first);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_TRUE(first->isShared());
    EXPECT_TRUE(second->isShared());

    first.reset();
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_FALSE(second->isShared());
    second.reset(); // frees the counter; the leak checker sees it otherwise
}

TEST(SharedObject, AssignmentGivesUpTheOldCountAndSharesTheNew)
{
    zevo::SharedObject source;
    zevo::SharedObject lone;
    zevo::SharedObject sharedWith;
    // This brings sharedWith to 2, so its count of 1 further down shows that target gave up its
    // old share.
    zevo::SharedObject target(sharedWith);

    lone = source;
    EXPECT_EQ(source.getRefCount(), 2);
    target = source;
    EXPECT_EQ(source.getRefCount(), 3);
    EXPECT_EQ(sharedWith.getRefCount(), 1);
    const zevo::SharedObject& itself = target;
    target = itself;
    EXPECT_EQ(source.getRefCount(), 3);
}

TEST(SharedObject, LastReleaseDeletesAHeapObject)
{
    bool gone = false;
    auto* object = new Tracked(gone);
    EXPECT_EQ(object->addRef(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_FALSE(gone);
    // The object is deleted inside this call, so afterwards only the flag outside it may be read.
    EXPECT_EQ(object->release(), 0);
    EXPECT_TRUE(gone);
}

TEST(SharedObjectPtr, AdoptsWithoutAddingAndReleasesOnResetAndDestruction)
{
    bool firstGone = false;
    bool secondGone = false;
    {
        zevo::SharedObjectPtr<Tracked> holder(new Tracked(firstGone));
        EXPECT_EQ(holder->getRefCount(), 1);
        holder.reset(new Tracked(secondGone));
        EXPECT_TRUE(firstGone);
        EXPECT_FALSE(secondGone);

        // The share passes over without a new count, so leaving the block releases it once,
        // through moved.
        zevo::SharedObjectPtr<Tracked> moved(std::move(holder));
        EXPECT_FALSE(holder);
        EXPECT_FALSE(secondGone);
    }
    EXPECT_TRUE(secondGone);
}

TEST(SharedObject, CopiesGivenUpOnManyThreadsAtOnceLeaveOneCount)
{
    zevo::SharedObject original;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&original]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // With b copied from a copy, 8 threads make 8 * 2000 * 2 = 32,000 copies of
                    // one count, which must end at 1 again.
                    zevo::SharedObject a(original);
                    zevo::SharedObject b(a);
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(original.getRefCount(), 1);
}

} // namespace
