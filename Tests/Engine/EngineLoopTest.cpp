// The frame harness and the engine's on-screen debug messages.

#include "EngineLoop.h"

#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
    class EngineLoopTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Both PreInit and Init must return 0 before a test body runs; TearDown's Exit clears
            // GEngine again.
            ASSERT_EQ(Loop.PreInit(), 0);
            ASSERT_EQ(Loop.Init(), 0);
        }
        void TearDown() override { Loop.Exit(); }

        // Collects message texts in list order, so one check can compare the whole order.
        static TArray<FString> MessageTexts()
        {
            TArray<FString> Texts;
            for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
            {
                Texts.Add(Message.ScreenMessage);
            }
            return Texts;
        }

        FEngineLoop Loop;
    };
}

TEST_F(EngineLoopTest, TickRunsQueuedGameThreadTasksAndAdvancesTheFrame)
{
    const uint64 FrameBefore = GFrameCounter.load();
    EXPECT_GT(FrameBefore, 0u);

    int32 Runs = 0;
    AsyncTask(ENamedThreads::GameThread, [&Runs] { ++Runs; });
    EXPECT_EQ(Runs, 0); // queued, never inline

    // Tick drains the queued game-thread task and advances GFrameCounter by exactly one.
    Loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(GFrameCounter.load(), FrameBefore + 1);

    float HookDelta = 0.0f;
    // A hook added after the first tick sees only later ticks, and it receives the delta passed to
    // Tick.
    Loop.OnTick.AddLambda([&HookDelta](float DeltaSeconds) { HookDelta = DeltaSeconds; });
    Loop.Tick(0.25f);
    EXPECT_FLOAT_EQ(HookDelta, 0.25f);
    EXPECT_EQ(GFrameCounter.load(), FrameBefore + 2);
    // GetNumTicks counts this loop's two ticks, whereas GFrameCounter started from a nonzero base.
    EXPECT_EQ(Loop.GetNumTicks(), 2u);
}

// Garbage is collected when something made it due, not every frame: a still frame leaves an
// unreferenced object alone until its object is marked as garbage, enough objects were made, or
// the interval of frame time has passed.
TEST_F(EngineLoopTest, GarbageIsCollectedWhenObjectsAreMarkedMadeInNumbersOrTheIntervalPasses)
{
    enum class ECause { Marked, Budget, Interval };
    for (const ECause Cause : {ECause::Marked, ECause::Budget, ECause::Interval})
    {
        SCOPED_TRACE(static_cast<int>(Cause));
        // Settings are set again on each pass because the three cases share one loop.
        Loop.GarbageCollectionIntervalSeconds = 1.0;
        Loop.GarbageCollectionObjectBudget = 50;
        // A fresh schedule: what earlier code made or marked is collected now.
        CollectGarbage();
        Loop.Tick(0.0f);
        UObject* Object = NewObject<UObject>();
        const TWeakObjectPtr<UObject> Weak(Object);
        Loop.Tick(0.25f);
        Loop.Tick(0.25f);
        // Two quarter-second ticks make 0.5 s, under the 1.0 s interval, and one new object is
        // under the budget of 50.
        ASSERT_FALSE(Loop.IsGarbageCollectionDue());
        ASSERT_TRUE(Weak.IsValid()) << "a still frame collects nothing";
        switch (Cause)
        {
        case ECause::Marked:
            Object->MarkAsGarbage();
            break;
        case ECause::Budget:
            // Fifty more objects, on top of the first, reach the budget, so the next tick
            // collects.
            for (int32 Index = 0; Index < Loop.GarbageCollectionObjectBudget; ++Index)
            {
                NewObject<UObject>();
            }
            break;
        case ECause::Interval:
            // Brings frame time to 0.75 s, still short of the 1.0 s interval; the next 0.25 s tick
            // reaches it.
            Loop.Tick(0.25f);
            ASSERT_FALSE(Loop.IsGarbageCollectionDue());
            ASSERT_TRUE(Weak.IsValid());
            break;
        }
        // The collection happens inside the next Tick, not at the mark or the allocation.
        const int32 Collections = GetNumCollections();
        Loop.Tick(0.25f);
        EXPECT_FALSE(Weak.IsValid());
        EXPECT_EQ(GetNumCollections(), Collections + 1);
        EXPECT_TRUE(IsValid(GEngine)); // rooted by the loop
    }
}

TEST_F(EngineLoopTest, ACollectionElsewhereRestartsTheInterval)
{
    Loop.GarbageCollectionIntervalSeconds = 1.0;
    // A budget this large keeps object counts from causing a collection, leaving only the
    // interval.
    Loop.GarbageCollectionObjectBudget = 1000000;
    CollectGarbage();
    Loop.Tick(0.75f);
    // This outside collection restarts the count. The next 0.5 s tick leaves it at half the
    // interval, and the one after reaches 1.0 s.
    CollectGarbage();
    const int32 Collections = GetNumCollections();
    Loop.Tick(0.5f);
    EXPECT_EQ(GetNumCollections(), Collections) << "half an interval since the last collection";
    Loop.Tick(0.5f);
    EXPECT_EQ(GetNumCollections(), Collections + 1);
}

TEST_F(EngineLoopTest, EveryWorldTakesTheFramesDeltaTime)
{
    UWorld* First = UWorld::CreateWorld(EWorldType::Game);
    UWorld* Second = UWorld::CreateWorld(EWorldType::Game);
    EXPECT_EQ(First->GetDeltaSeconds(), 0.0f);
    Loop.Tick(0.125f);
    EXPECT_FLOAT_EQ(First->GetDeltaSeconds(), 0.125f);
    EXPECT_FLOAT_EQ(Second->GetDeltaSeconds(), 0.125f);
    First->DestroyWorld();
    Second->DestroyWorld();
}

TEST_F(EngineLoopTest, KeyedMessagesReplaceAndUnkeyedOnesAccumulate)
{
    GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, TEXT("first"));
    GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, TEXT("second"));
    // A second message with key 7 replaces the first in place, taking its text and colour.
    GEngine->AddOnScreenDebugMessage(7, 5.0f, FColor::Green, TEXT("keyed"));
    GEngine->AddOnScreenDebugMessage(7, 5.0f, FColor::Blue, TEXT("keyed again"));
    // bNewerOnTop false appends at the bottom instead of the top.
    GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, TEXT("bottom"), /*bNewerOnTop*/ false, FVector2D(2.0, 2.0));

    // Newest messages sit on top; the keyed one, added after first and second, leads.
    EXPECT_EQ(MessageTexts(), (TArray<FString>{TEXT("keyed again"), TEXT("second"), TEXT("first"), TEXT("bottom")}));
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].DisplayColor, FColor::Blue);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Last().TextScale, FVector2D(2.0, 2.0));
    EXPECT_TRUE(GEngine->OnScreenDebugMessageExists(7));

    GEngine->RemoveOnScreenDebugMessage(7);
    EXPECT_FALSE(GEngine->OnScreenDebugMessageExists(7));
    GEngine->ClearOnScreenDebugMessages();
    EXPECT_TRUE(GEngine->GetOnScreenDebugMessages().IsEmpty());
}

// A burst of messages (a program's output full of unsupported sequences) must not make each new
// message cost more than the last: the list keeps a fixed number, dropping the oldest first.
TEST_F(EngineLoopTest, ABurstOfMessagesKeepsABoundedListOfTheNewest)
{
    constexpr int32 Max = UEngine::MaxOnScreenDebugMessages;
    GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::White, TEXT("bottom"), /*bNewerOnTop*/ false);
    // Key 3 goes in early, so the burst pushes it out as one of the oldest.
    GEngine->AddOnScreenDebugMessage(3, 5.0f, FColor::White, TEXT("keyed"));
    for (int32 Index = 0; Index < 100000; ++Index)
    {
        GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Yellow, FString::FromInt(Index));
    }
    TArray<FString> Texts = MessageTexts();
    ASSERT_EQ(Texts.Num(), Max);
    EXPECT_EQ(Texts[0], TEXT("99999"));
    // Only the newest Max of the 100000 remain, so the last kept index is 100000 - Max, and the
    // earlier bottom and keyed messages are gone.
    EXPECT_EQ(Texts.Last(), FString::FromInt(100000 - Max));
    EXPECT_FALSE(GEngine->OnScreenDebugMessageExists(3));

    // A keyed message rewritten in place counts as new: older messages go before it, and it
    // keeps its place.
    GEngine->AddOnScreenDebugMessage(7, 5.0f, FColor::Green, TEXT("count 1"));
    for (int32 Index = 0; Index < Max - 1; ++Index)
    {
        GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Yellow, TEXT("newer"));
    }
    // Rewriting key 7 renews its age. When "newest" needs room, the oldest "newer" goes instead,
    // and "count 2" keeps key 7's place at the bottom.
    GEngine->AddOnScreenDebugMessage(7, 5.0f, FColor::Green, TEXT("count 2"));
    GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Yellow, TEXT("newest"));
    Texts = MessageTexts();
    ASSERT_EQ(Texts.Num(), Max);
    EXPECT_EQ(Texts[0], TEXT("newest"));
    EXPECT_EQ(Texts.Last(), TEXT("count 2"));
}

TEST_F(EngineLoopTest, MessagesExpireAsFramesAdvance)
{
    GEngine->AddOnScreenDebugMessage(-1, 1.0f, FColor::White, TEXT("short"));
    GEngine->AddOnScreenDebugMessage(-1, 2.5f, FColor::White, TEXT("long"));
    // A zero duration lasts one frame, so the first tick removes it.
    GEngine->AddOnScreenDebugMessage(-1, 0.0f, FColor::White, TEXT("one frame"));

    Loop.Tick(0.5f);
    EXPECT_EQ(MessageTexts(), (TArray<FString>{TEXT("long"), TEXT("short")}));
    Loop.Tick(0.5f);
    // At 1.0 s the 1.0 s message expires.
    EXPECT_EQ(MessageTexts(), (TArray<FString>{TEXT("long")}));
    Loop.Tick(1.0f);
    // At 2.0 s the 2.5 s message still remains; it is gone by 3.0 s.
    EXPECT_EQ(MessageTexts().Num(), 1);
    Loop.Tick(1.0f);
    EXPECT_TRUE(MessageTexts().IsEmpty());
}

TEST(EngineLoopLifecycleTest, StartAndStopAreLoggedAndClearGEngine)
{
    FLogCapture Capture;
    {
        FEngineLoop Loop;
        // Arguments given to PreInit appear in its log line, checked below.
        EXPECT_EQ(Loop.PreInit(TEXT("-offscreen")), 0);
        EXPECT_EQ(Loop.Init(), 0);
        EXPECT_NE(GEngine, nullptr);
        const TWeakObjectPtr<UEngine> Engine(GEngine);
        Loop.Tick(0.1f);
        Loop.Exit();
        EXPECT_EQ(GEngine, nullptr);
        EXPECT_FALSE(Engine.IsValid()); // collected once the loop let go
    }
    EXPECT_TRUE(Capture.Contains(TEXT("LogEngineLoop: Display: PreInit")));
    EXPECT_TRUE(Capture.Contains(TEXT("-offscreen")));
    EXPECT_TRUE(Capture.Contains(TEXT("Init: engine Engine started")));
    // The count is 1 because this loop ticked once before Exit.
    EXPECT_TRUE(Capture.Contains(TEXT("Exit: engine stopped after 1 frames")));

    FEngineLoop Refused;
    Refused.PreInit();
    Capture.Clear();
    // Init refuses a class that is not a child of the engine class, returns 1 and leaves GEngine
    // null.
    EXPECT_EQ(Refused.Init(UObject::StaticClass()), 1);
    EXPECT_EQ(GEngine, nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("not a child")));
}
