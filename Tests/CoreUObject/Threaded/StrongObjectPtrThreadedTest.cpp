// Strong object pointers are made, copied and dropped on worker threads while the game thread
// collects: an object held by a worker survives every collection and its members stay readable
// there; an object a worker lets go is collected.

#include "../Support/GarbageTestObjects.h"

#include "UObject/StrongObjectPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(StrongObjectPtrThreadedTest, WorkersHoldAndDropObjectsWhileTheGameThreadCollects)
{
    constexpr int32 NumWorkers = 3;
    constexpr int32 NumPerWorker = 16;
    constexpr int32 SharedValue = 7;

    // Read by every worker from start to end, held by nothing but strong pointers.
    UQvGcTracked* Shared = NewObject<UQvGcTracked>();
    Shared->LastValue = SharedValue;
    TStrongObjectPtr<UQvGcTracked> SharedPtr(Shared);
    const TWeakObjectPtr<UQvGcTracked> WeakShared(Shared);

    // Each worker holds its own objects for a few collections, then drops them.
    std::vector<std::vector<TStrongObjectPtr<UQvGcTracked>>> Handed(NumWorkers);
    std::vector<TWeakObjectPtr<UQvGcTracked>> WeakHanded;
    for (int32 Worker = 0; Worker < NumWorkers; ++Worker)
    {
        for (int32 Index = 0; Index < NumPerWorker; ++Index)
        {
            UQvGcTracked* Object = NewObject<UQvGcTracked>();
            Object->LastValue = Index;
            Handed[static_cast<size_t>(Worker)].emplace_back(Object);
            WeakHanded.push_back(Object);
        }
    }

    std::atomic<int32> NumCollections{0};
    std::atomic<int32> NumDropped{0};
    std::atomic<int32> NumBadReads{0};
    std::atomic<int64> NumSeenCollecting{0};
    std::atomic<bool> bStop{false};
    std::vector<std::thread> Workers;
    for (int32 Worker = 0; Worker < NumWorkers; ++Worker)
    {
        Workers.emplace_back([&, Mine = std::move(Handed[static_cast<size_t>(Worker)]), Held = SharedPtr]() mutable
        {
            while (!bStop.load())
            {
                // Made, copied, moved and dropped here while the game thread collects.
                TStrongObjectPtr<UQvGcTracked> Copy(Held);
                TStrongObjectPtr<UQvGcTracked> FromRaw(Copy.Get());
                TStrongObjectPtr<UQvGcTracked> Moved(std::move(Copy));
                NumBadReads += FromRaw->LastValue == SharedValue && !Copy ? 0 : 1;
                for (int32 Index = 0; Index < static_cast<int32>(Mine.size()); ++Index)
                {
                    const TStrongObjectPtr<UQvGcTracked> Own(Mine[static_cast<size_t>(Index)]);
                    NumBadReads += Own->LastValue == Index ? 0 : 1;
                }
                // Read from any thread: the sanitizer checks that the flag is not a plain bool.
                NumSeenCollecting += IsGarbageCollecting() ? 1 : 0;
                if (!Mine.empty() && NumCollections.load() >= 3)
                {
                    Mine.clear();
                    ++NumDropped;
                }
            }
        });
    }

    // Collect until every worker has dropped its objects, and a few times more.
    for (int32 After = 0; After < 3;)
    {
        CollectGarbage();
        ++NumCollections;
        EXPECT_TRUE(WeakShared.IsValid());
        After += NumDropped.load() == NumWorkers ? 1 : 0;
    }
    bStop = true;
    for (std::thread& Worker : Workers)
    {
        Worker.join();
    }

    EXPECT_EQ(NumBadReads.load(), 0);
    for (const TWeakObjectPtr<UQvGcTracked>& Weak : WeakHanded)
    {
        EXPECT_FALSE(Weak.IsValid());
    }
    ASSERT_TRUE(WeakShared.IsValid());
    EXPECT_EQ(Shared->LastValue, SharedValue);
    SharedPtr.Reset();
    CollectGarbage();
    EXPECT_FALSE(WeakShared.IsValid());
}
