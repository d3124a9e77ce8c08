/*
 * Stresses the thread-safe reference counts of shared and weak pointers. Eight threads repeatedly
 * copy, weaken and pin one object, after which the count must drop back to a single owner with no
 * destruction. Then, over 200 rounds, pinners race the last owner's release and must see either a
 * live object or null. The object must be destroyed exactly once per round.
 */
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct FCountedObject
    {
        // The counter is shared by both tests, so each test resets it before use.
        static inline std::atomic<int32> Destroyed{0};
        int32 Payload = 42;
        ~FCountedObject() { Destroyed.fetch_add(1); }
    };
}

TEST(SharedPointerThreadedTest, CopiesOnManyThreadsKeepTheCountExact)
{
    FCountedObject::Destroyed = 0;
    TSharedRef<FCountedObject> Shared = MakeShared<FCountedObject>();
    std::vector<std::thread> Threads;
    for (int32 T = 0; T < 8; ++T)
    {
        // Each lambda holds its own copy of Shared. That copy is released only after its thread
        // finishes, and joining comes first, so IsUnique can hold afterwards.
        Threads.emplace_back([Shared] {
            for (int32 I = 0; I < 20000; ++I)
            {
                // Each pass adds and drops one shared reference and one weak reference. A lost
                // update would leave the count above one or destroy the object early.
                TSharedPtr<FCountedObject> Copy = Shared;
                TWeakPtr<FCountedObject> Weak = Copy;
                TSharedPtr<FCountedObject> Pinned = Weak.Pin();
                ASSERT_EQ(Pinned->Payload, 42);
            }
        });
    }
    for (std::thread& Thread : Threads) { Thread.join(); }
    EXPECT_TRUE(Shared.IsUnique());
    EXPECT_EQ(FCountedObject::Destroyed.load(), 0);
}

TEST(SharedPointerThreadedTest, PinRacingTheLastReleaseSeesAliveOrNull)
{
    for (int32 Round = 0; Round < 200; ++Round)
    {
        FCountedObject::Destroyed = 0;
        TSharedPtr<FCountedObject> Owner = MakeShared<FCountedObject>();
        TWeakPtr<FCountedObject> Weak = Owner;
        std::atomic<bool> bGo{false};
        std::vector<std::thread> Pinners;
        for (int32 T = 0; T < 3; ++T)
        {
            Pinners.emplace_back([&Weak, &bGo] {
                while (!bGo.load()) { std::this_thread::yield(); }
                for (int32 I = 0; I < 200; ++I)
                {
                    // Either a live object (kept alive by the pin) or nothing.
                    if (TSharedPtr<FCountedObject> Pinned = Weak.Pin()) { ASSERT_EQ(Pinned->Payload, 42); }
                }
            });
        }
        bGo.store(true);
        // Reset races the pinners: any Pin before it keeps the object alive, and any Pin after the
        // last release returns null.
        Owner.Reset();
        for (std::thread& Thread : Pinners) { Thread.join(); }
        EXPECT_FALSE(Weak.IsValid());
        // Exactly one destruction per round, whichever thread dropped the last reference.
        EXPECT_EQ(FCountedObject::Destroyed.load(), 1);
    }
}
