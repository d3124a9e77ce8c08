#include "Async/TaskGraphInterfaces.h"
#include "Support/QVRecordingScreenObject.h"
#include "Utils/QuorvinConsole.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Many threads asking for the hub at once all get the same one.
TEST(QuorvinConsoleThreaded, ConcurrentGetMakesOneInstance)
{
    FQuorvinConsole::Shutdown();
    std::atomic<int32> Ready{0};
    std::vector<FQuorvinConsole*> Seen(8, nullptr);
    std::vector<std::thread> Threads;
    for (int32 I = 0; I < 8; ++I)
    {
        Threads.emplace_back([I, &Ready, &Seen]()
        {
            ++Ready;
            while (Ready.load() < 8) {}
            Seen[static_cast<size_t>(I)] = FQuorvinConsole::Get().Get();
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    for (FQuorvinConsole* Console : Seen)
    {
        EXPECT_EQ(Console, Seen[0]);
    }
}

// A worker writes lines while the game thread hooks, unhooks and pumps: every delivered line
// reaches a hooked object, and all lines written while the object stays hooked arrive.
TEST(QuorvinConsoleThreaded, WorkerWritesWhileGameThreadHooksAndPumps)
{
    UQVRecordingScreenObject* Object = NewObject<UQVRecordingScreenObject>();
    Object->AddToRoot();
    Object->SetRootID(FQuorvinID(201));
    Object->HookIntoConsole();
    std::atomic<bool> bSawUnhookedDelivery{false};
    Object->OnReceive = [Object, &bSawUnhookedDelivery](const FQuorvinString&)
    {
        if (!Object->IsHookedIntoConsole())
        {
            bSawUnhookedDelivery = true;
        }
    };

    constexpr int32 NumLines = 2000;
    std::thread Worker([]()
    {
        TSharedPtr<FQuorvinConsole> Console = FQuorvinConsole::Get();
        for (int32 I = 0; I < NumLines; ++I)
        {
            Console->WriteLine(FQuorvinID(201), FString::Printf(TEXT("line %d"), I));
        }
    });
    for (int32 Round = 0; Round < 200; ++Round)
    {
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
    Worker.join();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    EXPECT_EQ(Object->Received.Num(), NumLines);
    EXPECT_FALSE(bSawUnhookedDelivery.load());

    // Now unhook while a second worker writes: lines are either delivered while hooked or dropped.
    std::thread SecondWorker([]()
    {
        TSharedPtr<FQuorvinConsole> Console = FQuorvinConsole::Get();
        for (int32 I = 0; I < NumLines; ++I)
        {
            Console->WriteLine(FQuorvinID(201), TEXT("late"));
        }
    });
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    Object->UnhookFromConsole();
    SecondWorker.join();
    const int32 ReceivedAtUnhook = Object->Received.Num();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    EXPECT_EQ(Object->Received.Num(), ReceivedAtUnhook);
    EXPECT_FALSE(bSawUnhookedDelivery.load());

    Object->RemoveFromRoot();
    CollectGarbage();
}
