// The memory of a payload's edits goes back to its emulator when the payload is done with, and the
// emulator's next payload records into it: a flood's payloads neither regrow nor fault in fresh
// pages frame after frame.

#include "ScreenObjects/QVVTEditStorageRecycler.h"
#include "ScreenObjects/QVVTEmulatorPayload.h"
#include "TerminalEmulatorFixture.h"

#include <vector>

namespace
{
TArray<FQVVTEmulatorEdit> EditsWithRoom(int32 Room)
{
    TArray<FQVVTEmulatorEdit> Edits;
    Edits.Reserve(Room);
    Edits.AddDefaulted(FMath::Min(Room, 3));
    return Edits;
}
} // namespace

TEST(VTEditStorageRecycler, KeepsTheLargestArraysAndGivesThemBackEmptiedWithTheirRoom)
{
    struct FCase
    {
        const char* Name;
        std::vector<int32> Given;
        /** The room of the arrays taken back, in the order Take hands them out. */
        std::vector<int32> Taken;
    };
    constexpr int32 Max = FQVVTEditStorageRecycler::MaxKept;
    std::vector<int32> Many;
    std::vector<int32> LargestOfMany;
    for (int32 Room = 1; Room <= Max + 2; ++Room)
    {
        Many.push_back(Room * 10);
    }
    for (int32 Room = Max + 2; Room > 2; --Room)
    {
        LargestOfMany.push_back(Room * 10);
    }
    const std::vector<FCase> Cases = {
        {"largest first", {10, 50, 30}, {50, 30, 10}},
        {"beyond the count kept, the smallest go", Many, LargestOfMany},
        {"nothing to keep in an array without room", {0}, {}},
        {"an array beyond the room kept goes back to the heap", {FQVVTEditStorageRecycler::MaxKeptEdits + 1, 20}, {20}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQVVTEditStorageRecycler Recycler;
        for (const int32 Room : Case.Given)
        {
            Recycler.Give(EditsWithRoom(Room));
        }
        EXPECT_EQ(Recycler.NumKept(), static_cast<int32>(Case.Taken.size()));
        for (const int32 Room : Case.Taken)
        {
            TArray<FQVVTEmulatorEdit> Out;
            ASSERT_TRUE(Recycler.Take(Out));
            EXPECT_EQ(Out.Max(), Room);
            EXPECT_EQ(Out.Num(), 0);
        }
        TArray<FQVVTEmulatorEdit> Untouched = EditsWithRoom(7);
        EXPECT_FALSE(Recycler.Take(Untouched));
        EXPECT_EQ(Untouched.Num(), 3) << "Out is left as it was when none is kept";
    }
}

TEST_F(FQVTerminalEmulatorTest, TheNextPayloadRecordsIntoTheMemoryOfOneDoneWith)
{
    Emulator->Parse(FString(TEXT("first line\r\nsecond line")));
    ASSERT_TRUE(Emulator->GetPendingVTEmuPayload().IsValid());
    const FQVVTEmulatorEdit* Memory = Emulator->GetPendingVTEmuPayload()->Operations.GetEdits().GetData();
    const int32 Room = Emulator->GetPendingVTEmuPayload()->Operations.GetEdits().Max();

    // Dropped: the payload's memory goes back to the emulator, emptied.
    Emulator->ResetForTest();
    EXPECT_EQ(Emulator->EditRecycler->NumKept(), 1);
    Emulator->Parse(FString(TEXT("x")));
    const FQVVTEmulatorOperationList& Next = Emulator->GetPendingVTEmuPayload()->Operations;
    EXPECT_EQ(Next.GetEdits().GetData(), Memory);
    EXPECT_GE(Next.GetEdits().Max(), Room);
    ASSERT_EQ(Next.Num(), 1) << "nothing of the payload before stays";
    EXPECT_EQ(Next[0].Cell.Glyph, TEXT('x'));

    // A payload still held by someone (a worker replaying it) keeps its memory: the next records elsewhere.
    const TSharedPtr<FQVVTEmulatorPayload> Held = Emulator->GetPendingVTEmuPayload();
    Emulator->ResetForTest();
    EXPECT_EQ(Emulator->EditRecycler->NumKept(), 0);
    Emulator->Parse(FString(TEXT("y")));
    EXPECT_NE(Emulator->GetPendingVTEmuPayload()->Operations.GetEdits().GetData(), Memory);
    EXPECT_EQ(Held->Operations[0].Cell.Glyph, TEXT('x'));
}
