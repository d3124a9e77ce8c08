#include "Support/QVGatedNode.h"
#include "Utils/MathUtils.h"
#include "Utils/QVFrameDelayedActions.h"
#include "Utils/QVStackGate.h"
#include "Support/QVTestWorkers.h"

#include "CoreGlobals.h"
#include "FloatLerper/QVFloatLerperBlueprintInterface.h"
#include "TickCounter/QVTickCounterBlueprintInterface.h"
#include "HAL/PlatformProcess.h"

#include "Support/QVEngineFixture.h"

#include "Engine/Engine.h"
#include "HAL/PlatformTLS.h"
#include "Logging/LogCapture.h"
#include "Misc/SingleThreadRunnable.h"

#include <gtest/gtest.h>

namespace
{
int32 CountRefusals(const FLogCapture& Capture)
{
    return Capture.Count(TEXT("LogTemp: Error: STACK GATE PREVENTED INFINITE LOOP"));
}
} // namespace

using FQVStackGateTest = FQVEngineFixture;

TEST_F(FQVStackGateTest, CycleIsWalkedOnceAndRefusedOnEveryPass)
{
    FLogCapture Capture;
    FQVGatedNode Root, Child, Grandchild;
    Root.Children.Add(&Child);
    Child.Children.Add(&Grandchild);
    Grandchild.Children.Add(&Root); // Root is its own ancestor

    for (int32 Pass = 1; Pass <= 2; ++Pass)
    {
        EXPECT_EQ(Root.CountVisits(), 3);
        EXPECT_EQ(Root.Visits.load(), Pass);
        EXPECT_EQ(Grandchild.Visits.load(), Pass);
        EXPECT_EQ(CountRefusals(Capture), Pass);
    }
    // Every refusal adds a red line of its own for one second.
    ASSERT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 2);
    for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
    {
        EXPECT_EQ(Message.ScreenMessage, FString(TEXT("STACK GATE PREVENTED INFINITE LOOP")));
        EXPECT_EQ(Message.DisplayColor, FColor::Red);
        EXPECT_EQ(Message.TimeToDisplay, 1.0f);
    }
}

TEST(QVStackGateTest, ReentryOnTheSameObjectIsRefusedOthersPass)
{
    FLogCapture Capture;
    FQVGatedNode Node, Other;
    int32 SelfResult = -1;
    int32 OtherResult = -1;
    Node.OnVisit = [&](FQVGatedNode& Self)
    {
        SelfResult = Self.CountVisits();
        OtherResult = Other.CountVisits();
    };
    EXPECT_EQ(Node.CountVisits(), 1);
    EXPECT_EQ(SelfResult, 0);
    EXPECT_EQ(OtherResult, 1);
    EXPECT_EQ(CountRefusals(Capture), 1);

    // The first entry released normally: the next walk is allowed again.
    Node.OnVisit = nullptr;
    EXPECT_EQ(Node.CountVisits(), 1);
    EXPECT_EQ(CountRefusals(Capture), 1);
}

TEST(QVStackGateTest, RefusalDumpsTheCallStackAtVerbose)
{
    FLogCapture Capture;
    FQVGatedNode Node;
    Node.OnVisit = [](FQVGatedNode& Self) { Self.CountVisits(); };
    LogCore.SetVerbosity(ELogVerbosity::Verbose);
    Node.CountVisits();
    LogCore.ResetVerbosity();

    ASSERT_EQ(CountRefusals(Capture), 1);
    EXPECT_EQ(Capture.Count(TEXT("LogCore: Verbose: Stack trace:")), 1);
    // One numbered line per frame, from the refusal down through the walk and the test runner.
    // (Which functions show by name depends on inlining and on the symbols a module exports.)
    const int32 NumFrames = Capture.Count(TEXT("LogCore: Verbose:     #"));
    EXPECT_GE(NumFrames, 4);
    for (int32 Frame = 0; Frame < NumFrames; ++Frame)
    {
        EXPECT_TRUE(Capture.Contains(*FString::Printf(TEXT("LogCore: Verbose:     #%d "), Frame))) << Frame;
    }

    // At the default verbosity the refusal is still reported, without the dump.
    Capture.Clear();
    Node.CountVisits();
    EXPECT_EQ(CountRefusals(Capture), 1);
    EXPECT_EQ(Capture.Count(TEXT("Stack trace:")), 0);
}

TEST(QVStackGateTest, DifferentGuardedFunctionsNestOnOneObject)
{
    FLogCapture Capture;
    FQVGatedNode Node, Child;
    Node.Children.Add(&Child);
    bool bInner = false;
    Node.OnVisit = [&](FQVGatedNode& Self)
    {
        Self.OnVisit = nullptr;
        bInner = Self.AnyChildren();
    };
    EXPECT_EQ(Node.CountVisits(), 2);
    EXPECT_TRUE(bInner);
    EXPECT_EQ(CountRefusals(Capture), 0);
}

TEST(QVStackGateTest, TableKeepsEntriesOnlyWhileHeld)
{
    FQVStackGateTable Table;
    int Object = 0;
    {
        const FQVStackGate Outer(Table, &Object);
        EXPECT_TRUE(Outer.IsAcquired());
        {
            const FQVStackGate Inner(Table, &Object);
            EXPECT_FALSE(Inner.IsAcquired());
        }
        // The refused gate released nothing.
        ASSERT_EQ(Table.EntriesByThread.Num(), 1);
        EXPECT_TRUE(Table.EntriesByThread.Find(FPlatformTLS::GetCurrentThreadId())->Contains(&Object));
    }
    EXPECT_EQ(Table.EntriesByThread.Num(), 0);
}

TEST(QuorvinMathUtilsTest, RandomSignIsOneOrMinusOneAboutEvenly)
{
    int32 Positive = 0;
    constexpr int32 Draws = 4000;
    for (int32 Draw = 0; Draw < Draws; ++Draw)
    {
        const int32 Sign = UQuorvinMathUtils::GetRandomSign();
        ASSERT_TRUE(Sign == 1 || Sign == -1);
        Positive += Sign == 1 ? 1 : 0;
    }
    // Far outside five standard deviations (about 158) of a fair coin only when broken.
    EXPECT_NEAR(Positive, Draws / 2, 400);
}

namespace
{
// Drops the last reference to a worker from inside its own step.
void ReleaseLastReferenceOnTheWorkerThread()
{
    TSharedPtr<FQVCountingWorker> Holder = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true);
    QVWaitFor([&] { return Holder->IsWaiting(); });
    FQVCountingWorker* Raw = Holder.Get();
    TSharedPtr<FQVCountingWorker> Kept = Holder;
    Holder.Reset();
    // Set while the thread is blocked; the wake below publishes it to the thread.
    Raw->OnStep = [&Kept] { Kept.Reset(); };
    Raw->Wake();
    // The failed check ends the process from the worker thread while this one sleeps; the sleep
    // only keeps a worker that never fails from hanging the run.
    FPlatformProcess::Sleep(120.0f);
}
} // namespace

TEST(QVBaseWorkerDeathTest, ReleasingTheLastReferenceOnTheWorkerThreadFailsACheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ReleaseLastReferenceOnTheWorkerThread(), "cannot shut itself down");
}

TEST(QVBaseWorkerTest, SingleThreadInterfaceRunsOneStepPerTickUnlessPaused)
{
    // Never started: the ticks are the only way its steps run.
    TSharedPtr<FQVCountingWorker> Worker = MakeShared<FQVCountingWorker>();
    FSingleThreadRunnable* Runnable = Worker->GetSingleThreadInterface();
    ASSERT_NE(Runnable, nullptr);
    EXPECT_EQ(Worker->GetSingleThreadInterface(), Runnable);
    EXPECT_EQ(static_cast<FRunnable&>(*Worker).GetSingleThreadInterface(), Runnable);

    Runnable->Tick();
    Runnable->Tick();
    EXPECT_EQ(Worker->Steps.load(), 2);

    Worker->Pause();
    Runnable->Tick();
    EXPECT_EQ(Worker->Steps.load(), 2);
    Worker->Wake();
    Runnable->Tick();
    EXPECT_EQ(Worker->Steps.load(), 3);
    // A step ticked from here is not on the worker thread.
    EXPECT_TRUE(Worker->bStepOutsideWorkerThread.load());
}

namespace
{
// Frames for the frame-delayed actions come from the engine loop.
class FQVFrameDelayedActionsTest : public FQVEngineFixture
{
protected:
    void AdvanceFrame() { Loop.Tick(1.0f / 60.0f); }
};
} // namespace

TEST_F(FQVFrameDelayedActionsTest, DelayZeroRunsInTheNextTickedFrame)
{
    FQVFrameDelayedActions Actions;
    int32 Runs = 0;
    Actions.Add(0, [&Runs] { ++Runs; });
    EXPECT_TRUE(Actions.Tick());
    EXPECT_EQ(Runs, 0);
    AdvanceFrame();
    Actions.Tick();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Actions.Num(), 0);
    AdvanceFrame();
    Actions.Tick();
    EXPECT_EQ(Runs, 1);
}

TEST_F(FQVFrameDelayedActionsTest, ActionRunsDelayFramesLaterCountingOneTickPerFrame)
{
    FQVFrameDelayedActions Actions;
    const uint64 AddedIn = GFrameCounter.load();
    uint64 RanIn = 0;
    Actions.Add(3, [&RanIn] { RanIn = GFrameCounter.load(); });
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        Actions.Tick();
        Actions.Tick(); // a second tick in the same frame counts nothing
        AdvanceFrame();
    }
    EXPECT_EQ(RanIn, AddedIn + 3);
}

TEST_F(FQVFrameDelayedActionsTest, ActionAddedDuringATickWaitsItsOwnFrames)
{
    FQVFrameDelayedActions Actions;
    TArray<FString> Order;
    Actions.Add(1, [&]
    {
        Order.Add(TEXT("first"));
        Actions.Add(1, [&Order] { Order.Add(TEXT("second")); });
    });
    AdvanceFrame();
    Actions.Tick();
    EXPECT_EQ(Order, TArray<FString>({TEXT("first")}));
    EXPECT_EQ(Actions.Num(), 1);
    AdvanceFrame();
    Actions.Tick();
    EXPECT_EQ(Order, TArray<FString>({TEXT("first"), TEXT("second")}));
    EXPECT_EQ(Actions.Num(), 0);
}

// The timing tools as their owners drive them: once per engine frame with that frame's delta.
TEST_F(FQVFrameDelayedActionsTest, CountersAndLerpersFollowTheFrames)
{
    FQVTickCounter Counter;
    UQVTickCounterBlueprintInterface::SetTime(Counter, 0.5f);
    FQVFloatLerper Lerper;
    int32 CounterDone = 0;
    int32 LerperLegs = 0;
    Loop.OnTick.AddLambda([&](float DeltaSeconds)
    {
        CounterDone += UQVTickCounterBlueprintInterface::Tick(Counter, DeltaSeconds, true) ? 1 : 0;
        LerperLegs += UQVFloatLerperBlueprintInterface::Tick(Lerper, DeltaSeconds, false, true) ? 1 : 0;
    });
    for (int32 Frame = 0; Frame < 8; ++Frame)
    {
        Loop.Tick(0.25f);
    }
    // 2 s of frames: the 0.5 s budget filled four times, the 1 s lerper went to B and back.
    EXPECT_EQ(CounterDone, 4);
    EXPECT_EQ(LerperLegs, 2);
    EXPECT_EQ(UQVFloatLerperBlueprintInterface::GetVal(Lerper), 0.0f);
    EXPECT_FALSE(Lerper.bLerpToA);
}
