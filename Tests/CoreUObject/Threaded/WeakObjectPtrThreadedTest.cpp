// Weak object pointers are read from worker threads while the game thread makes objects, marks
// them as garbage and collects them: readers see the object or null, never a torn state. External
// referencers are dropped between collections (on the game thread, as they must be) while the
// readers keep reading.

#include "../Support/GarbageTestObjects.h"

#include "UObject/GCObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST(WeakObjectPtrThreadedTest, WorkersReadWeakPointersWhileTheGameThreadCollects)
{
    constexpr int32 NumObjects = 64;
    std::vector<TWeakObjectPtr<UQvGcTracked>> Weak(NumObjects);
    UQvGcHolder* Holder = NewObject<UQvGcHolder>();
    Holder->AddToRoot();
    for (int32 Index = 0; Index < NumObjects; ++Index)
    {
        UQvGcTracked* Object = NewObject<UQvGcTracked>();
        Holder->ArrayRefs.Add(Object);
        Weak[Index] = Object;
    }

    std::atomic<bool> bStop{false};
    std::atomic<int64> ValidReads{0};
    std::atomic<int32> ReadersReady{0};
    std::vector<std::unique_ptr<FQvTestReferencer>> Referencers;
    std::vector<TWeakObjectPtr<UQvGcTracked>> WeakReferenced;
    for (int32 Thread = 0; Thread < 3; ++Thread)
    {
        Referencers.push_back(std::make_unique<FQvTestReferencer>());
        UQvGcTracked* Referenced = NewObject<UQvGcTracked>();
        Referencers.back()->Held = Referenced;
        WeakReferenced.push_back(Referenced);
    }
    std::vector<std::thread> Readers;
    for (int32 Thread = 0; Thread < 3; ++Thread)
    {
        Readers.emplace_back([&, Thread]
        {
            bool bFirstPass = true;
            while (!bStop.load())
            {
                for (const TWeakObjectPtr<UQvGcTracked>& Ptr : Weak)
                {
                    ValidReads += Ptr.IsValid() ? 1 : 0;
                }
                if (bFirstPass)
                {
                    ++ReadersReady;
                    bFirstPass = false;
                }
            }
        });
    }

    while (ReadersReady.load() < 3)
    {
        std::this_thread::yield();
    }
    // The game thread drops and marks objects, collects, and reuses the freed slots.
    for (int32 Round = 0; Round < 8; ++Round)
    {
        for (int32 Index = Round; Index < NumObjects; Index += 8)
        {
            if (UQvGcTracked* Object = Weak[Index].Get())
            {
                Object->MarkAsGarbage();
            }
        }
        CollectGarbage();
        if (Round < static_cast<int32>(Referencers.size()))
        {
            // Kept alive by its referencer alone until the referencer goes.
            EXPECT_TRUE(WeakReferenced[static_cast<size_t>(Round)].IsValid());
            Referencers[static_cast<size_t>(Round)].reset();
        }
        for (int32 Index = 0; Index < 8; ++Index)
        {
            Holder->ArrayRefs.Add(NewObject<UQvGcTracked>());
        }
    }
    bStop = true;
    for (std::thread& Reader : Readers)
    {
        Reader.join();
    }

    for (const TWeakObjectPtr<UQvGcTracked>& Ptr : Weak)
    {
        EXPECT_FALSE(Ptr.IsValid());
    }
    EXPECT_GT(ValidReads.load(), 0);
    // Every referencer is gone by now; drop the vector's empty slots.
    for (std::unique_ptr<FQvTestReferencer>& Referencer : Referencers)
    {
        Referencer.reset();
    }
    CollectGarbage();
    for (const TWeakObjectPtr<UQvGcTracked>& Ptr : WeakReferenced)
    {
        EXPECT_FALSE(Ptr.IsValid());
    }
    Holder->RemoveFromRoot();
    CollectGarbage();
}
