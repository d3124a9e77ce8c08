/*
 * Tests for the shared console, which delivers lines written under an ID to the screen objects
 * hooked under that ID. A write queues its delivery on the game thread instead of calling the
 * objects at once, so each test calls Pump to drain that queue before it checks what a recording
 * object received. The fixture roots every object it makes so that collection between steps cannot
 * remove it. TearDown pumps first, so queued deliveries run while their targets are still rooted,
 * and only then unroots the objects and collects.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Support/QVRecordingScreenObject.h"
#include "Utils/QuorvinConsole.h"

#include <gtest/gtest.h>

namespace
{
void Pump()
{
    // Runs every task queued for the game thread until none remain. Lines from WriteLine only
    // reach hooked objects when this runs.
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}

class QuorvinConsole : public ::testing::Test
{
protected:
    // Creates a recording object that is rooted against collection, sets its root ID, and keeps it
    // in Objects so TearDown can unroot it. Several objects may share one Root.
    UQVRecordingScreenObject* MakeObject(int32 Root)
    {
        UQVRecordingScreenObject* Object = NewObject<UQVRecordingScreenObject>();
        Object->AddToRoot();
        Object->SetRootID(FQuorvinID(Root));
        Objects.Add(Object);
        return Object;
    }
    void TearDown() override
    {
        // Pumping before unrooting lets pending deliveries run against live objects, before
        // CollectGarbage can destroy them.
        Pump();
        for (UQVRecordingScreenObject* Object : Objects)
        {
            Object->RemoveFromRoot();
        }
        CollectGarbage();
    }
    TArray<UQVRecordingScreenObject*> Objects;
    // Each fixture keeps a shared reference to the console instance that Get hands out.
    TSharedPtr<FQuorvinConsole> Console = FQuorvinConsole::Get();
};
}

TEST_F(QuorvinConsole, GetReturnsOneInstance)
{
    EXPECT_EQ(FQuorvinConsole::Get().Get(), Console.Get());
}

// Expects nothing to arrive during WriteLine itself. A plain line then arrives in the default
// style, and an error line switches on custom colors with the console's ErrorColor.
TEST_F(QuorvinConsole, LinesArriveOnPumpNotInsideTheWrite)
{
    UQVRecordingScreenObject* Object = MakeObject(101);
    Object->HookIntoConsole();
    Console->WriteLine(FQuorvinID(101), TEXT("hello"));
    EXPECT_EQ(Object->Received.Num(), 0);
    Pump();
    ASSERT_EQ(Object->Received.Num(), 1);
    const FQuorvinString& Line = Object->Received[0];
    EXPECT_TRUE(Line.String.Equals(TEXT("hello")));
    EXPECT_FALSE(Line.Style.bUseCustomColors);
    EXPECT_EQ(Line.Style.ForegroundColor, FLinearColor::White);
    EXPECT_EQ(Line.Style.BackgroundColor, FLinearColor::Transparent);
    EXPECT_EQ(Line.Style.FontName, FName(TEXT("DEFAULT")));
    EXPECT_EQ(Line.Style.Brightness, 1.0f);

    Console->WriteErrorLine(FQuorvinID(101), TEXT("bad"));
    Pump();
    ASSERT_EQ(Object->Received.Num(), 2);
    EXPECT_TRUE(Object->Received[1].Style.bUseCustomColors);
    EXPECT_EQ(Object->Received[1].Style.ForegroundColor, Console->ErrorColor);
}

TEST_F(QuorvinConsole, DoubleHookDeliversOnceAndOneUnhookRemoves)
{
    UQVRecordingScreenObject* Object = MakeObject(102);
    // Hooking the same object twice under 102 must keep a single entry, so one write is received
    // once and one Unhook empties the list.
    Console->Hook(FQuorvinID(102), Object);
    Console->Hook(FQuorvinID(102), Object);
    EXPECT_EQ(Console->GetHookedObjects(FQuorvinID(102)).Num(), 1);
    Console->WriteLine(FQuorvinID(102), TEXT("once"));
    Pump();
    EXPECT_EQ(Object->Received.Num(), 1);

    Console->Unhook(FQuorvinID(102), Object);
    EXPECT_EQ(Console->GetHookedObjects(FQuorvinID(102)).Num(), 0);
    Console->WriteLine(FQuorvinID(102), TEXT("dropped"));
    Pump();
    EXPECT_EQ(Object->Received.Num(), 1);
}

TEST_F(QuorvinConsole, DroppedLines)
{
    UQVRecordingScreenObject* Object = MakeObject(103);
    Object->HookIntoConsole();
    // Comparing the game-thread queue length before and after shows that these three writes are
    // dropped before any delivery task is queued.
    const int32 QueuedBefore = FTaskGraphInterface::Get().GetNumQueuedTasks(ENamedThreads::GameThread);
    Console->WriteLine(FQuorvinID(103), TEXT(""));        // empty text
    Console->WriteLine(FQuorvinID(-1), TEXT("nobody"));   // no identifier
    Console->WriteLine(FQuorvinID(104), TEXT("nobody"));  // nobody hooked
    EXPECT_EQ(FTaskGraphInterface::Get().GetNumQueuedTasks(ENamedThreads::GameThread), QueuedBefore);
    Pump();
    EXPECT_EQ(Object->Received.Num(), 0);

    // Hooking under -1 or hooking null does nothing.
    Console->Hook(FQuorvinID(-1), Object);
    Console->Hook(FQuorvinID(105), nullptr);
    EXPECT_EQ(Console->GetHookedObjects(FQuorvinID(-1)).Num(), 0);
    EXPECT_EQ(Console->GetHookedObjects(FQuorvinID(105)).Num(), 0);
}

// Both objects share ID 106 and are hooked Second first, so the order recorded by OnReceive must
// follow hook order. SetRootID then moves Second to 107, so it gets only the line written under
// 107.
TEST_F(QuorvinConsole, DeliveryFollowsHookOrderAndSetRootID)
{
    UQVRecordingScreenObject* First = MakeObject(106);
    UQVRecordingScreenObject* Second = MakeObject(106);
    TArray<FString> Order;
    First->OnReceive = [&Order](const FQuorvinString&) { Order.Add(TEXT("first")); };
    Second->OnReceive = [&Order](const FQuorvinString&) { Order.Add(TEXT("second")); };
    Second->HookIntoConsole();
    First->HookIntoConsole();
    Console->WriteLine(FQuorvinID(106), TEXT("a"));
    Pump();
    ASSERT_EQ(Order.Num(), 2);
    EXPECT_TRUE(Order[0].Equals(TEXT("second")));

    Second->SetRootID(FQuorvinID(107));
    Console->WriteLine(FQuorvinID(106), TEXT("old root"));
    Console->WriteLine(FQuorvinID(107), TEXT("new root"));
    Pump();
    // Second holds "a" then "new root", and First holds "a" then "old root", so each has two lines
    // with its own root's line last.
    ASSERT_EQ(Second->Received.Num(), 2);
    EXPECT_TRUE(Second->Received[1].String.Equals(TEXT("new root")));
    ASSERT_EQ(First->Received.Num(), 2);
    EXPECT_TRUE(First->Received[1].String.Equals(TEXT("old root")));
}

TEST_F(QuorvinConsole, HandlersMayWriteAndUnhook)
{
    UQVRecordingScreenObject* Object = MakeObject(108);
    Object->HookIntoConsole();
    // The handler writes again and unhooks while a line is being delivered. The queued second line
    // must then find no hooked object.
    Object->OnReceive = [this, Object](const FQuorvinString& Line)
    {
        if (Line.String.Equals(TEXT("first")))
        {
            Console->WriteLine(FQuorvinID(108), TEXT("second"));
            Object->UnhookFromConsole();
        }
    };
    Console->WriteLine(FQuorvinID(108), TEXT("first"));
    Pump();
    // The second line was written while the object was still hooked, then the object left:
    // the line finds nobody when it is delivered.
    EXPECT_EQ(Object->Received.Num(), 1);
    EXPECT_FALSE(Object->IsHookedIntoConsole());
}

TEST_F(QuorvinConsole, GarbageAndDestroyedObjectsAreSkipped)
{
    UQVRecordingScreenObject* Garbage = MakeObject(109);
    UQVRecordingScreenObject* Live = MakeObject(109);
    Garbage->HookIntoConsole();
    Live->HookIntoConsole();
    Console->WriteLine(FQuorvinID(109), TEXT("x"));
    // The object is marked after the write but before the pump, so the garbage check has to take
    // place at delivery time, not when the line is written.
    Garbage->MarkAsGarbage();
    Pump();
    EXPECT_EQ(Garbage->Received.Num(), 0);
    EXPECT_EQ(Live->Received.Num(), 1);

    // A collected object unhooks itself as it is destroyed.
    Garbage->RemoveFromRoot();
    Objects.Remove(Garbage);
    CollectGarbage();
    // After Garbage is collected, only Live remains hooked under 109.
    EXPECT_EQ(Console->GetHookedObjects(FQuorvinID(109)).Num(), 1);
}
