#include "Support/QVGatedNode.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

// The same guarded function on the same object from two threads at once is not re-entry.
TEST(QVStackGateThreadTest, SameObjectOnTwoThreadsBothEnter)
{
    FLogCapture Capture;
    FQVGatedNode Node;
    std::promise<void> FirstInside;
    std::promise<void> SecondDone;
    std::shared_future<void> SecondDoneFuture = SecondDone.get_future().share();
    std::atomic<int32> Entered{0};

    Node.OnVisit = [&](FQVGatedNode&)
    {
        if (Entered.fetch_add(1) == 0)
        {
            // The first thread holds its entry until the second has been through.
            FirstInside.set_value();
            SecondDoneFuture.wait();
        }
    };

    int32 FirstResult = -1;
    std::thread First([&] { FirstResult = Node.CountVisits(); });
    FirstInside.get_future().wait();
    int32 SecondResult = -1;
    std::thread Second([&] { SecondResult = Node.CountVisits(); });
    Second.join();
    SecondDone.set_value();
    First.join();

    EXPECT_EQ(FirstResult, 1);
    EXPECT_EQ(SecondResult, 1);
    EXPECT_EQ(Entered.load(), 2);
    EXPECT_EQ(Capture.Count(TEXT("STACK GATE PREVENTED INFINITE LOOP")), 0);
}

// Many threads re-entering at once: each thread is refused exactly its own re-entry.
TEST(QVStackGateThreadTest, ConcurrentReentryIsRefusedPerThread)
{
    FLogCapture Capture;
    constexpr int32 Threads = 4;
    constexpr int32 Rounds = 50;
    FQVGatedNode Shared;
    std::atomic<int32> Refused{0};
    Shared.OnVisit = [&Refused](FQVGatedNode& Self) { Refused += Self.CountVisits() == 0 ? 1 : 0; };

    std::atomic<int32> Entered{0};
    std::vector<std::thread> Workers;
    for (int32 Index = 0; Index < Threads; ++Index)
    {
        Workers.emplace_back([&]
        {
            for (int32 Round = 0; Round < Rounds; ++Round)
            {
                Entered += Shared.CountVisits();
            }
        });
    }
    for (std::thread& Worker : Workers)
    {
        Worker.join();
    }
    EXPECT_EQ(Entered.load(), Threads * Rounds);
    EXPECT_EQ(Refused.load(), Threads * Rounds);
    EXPECT_EQ(Capture.Count(TEXT("STACK GATE PREVENTED INFINITE LOOP")), Threads * Rounds);
}
