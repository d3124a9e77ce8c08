// The draw-delay filter: how far each dispatched payload is revealed, the cursor cell, the cycle
// from drawing to done, complete and looping, and the reveal each payload keeps for itself.

#include "FilterTestSupport.h"
#include "Filters/Payloads/QVDrawDelayFilterPayload.h"
#include "Filters/QVDrawDelayFilter.h"
#include "ScreenObjectTestFixture.h"

#include <thread>

using QVFilterTest::Tick;

namespace
{
// Red is used for every dispatched cell's colours. Green is set as the custom cursor colour in
// SetUp, so Row can tell the cursor cell (a space on a green background) from a drawn one.
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);

// Each test starts with one child "C" of the root, carrying a single draw-delay filter whose
// cursor is green. Payloads are dispatched through that child and read back by applying the logged
// payloads to a fresh buffer.
class FilterDrawDelay : public FQVScreenObjectTest
{
protected:
    virtual void SetUp() override
    {
        FQVScreenObjectTest::SetUp();
        Child = AddChild(Root, TEXT("C"));
        // The filter is attached before anything is dispatched, so every later dispatch from the
        // child passes through it.
        Filter = Child->AddNewFilter<UQVDrawDelayFilter>();
        Filter->bUseCustomCursorColor = true;
        Filter->CustomCursorColor = Green;
        // Drops whatever was logged while the fixture was built, so ApplyPayloads later sees only
        // the payloads a test dispatches.
        Log.Payloads.Empty();
    }

    /** A payload of Num cells 'a', 'b', ... from the start of Row, dispatched by the child. */
    TSharedRef<FQVSetCellsPayload> Dispatch(int32 Num, int32 Row = 0)
    {
        TSharedRef<FQVSetCellsPayload> Payload = Child->MakePayload<FQVSetCellsPayload>(0, false);
        for (int32 Index = 0; Index < Num; ++Index)
        {
            // Cells fill rows of Columns cells each: index Columns lands at (0, Row + 1). The
            // glyph runs 'a' to 'z' and then starts again at 'a'.
            Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(Index % Columns, Row + Index / Columns),
                                                QVCellBufferTest::MakeCell('a' + Index % 26, Red, Red)));
        }
        // The dispatch is where the child's snapshot hands the payload a reveal of its own. The
        // clipping test reads that reveal back from Payload->FilterPayloads.
        Child->DispatchPayload(Payload);
        return Payload;
    }

    /** One frame of the owner: the filter ticks, the stack is rebuilt when it reported a change. */
    bool Frame(float DeltaTime)
    {
        // The child's stack is rebuilt only on frames where the tick reported a change, as an
        // owner would do. A snapshot taken earlier therefore stays in use until the filter
        // changes.
        const bool bChanged = Tick(Filter, DeltaTime);
        if (bChanged)
        {
            Child->RebuildFilterStack();
        }
        return bChanged;
    }

    /** Row Y of the buffer as text: the glyph, '_' for the cursor cell, '.' for a hidden one. */
    static std::string Row(FQVScreenObjectBuffer& Cells, int32 Y, int32 Width)
    {
        std::string Text;
        for (int32 X = 0; X < Width; ++X)
        {
            const FQuorvinCell Cell = Cells.Buffer.GetTopCell(FIntPoint(X, Y), {});
            // The cursor check comes first, because the cursor cell is a space (glyph 32) that is
            // told apart only by its green background. Glyph 0 stands for a hidden cell.
            Text.push_back(Cell.Glyph == 32 && Cell.BGColor == Green ? '_' : Cell.Glyph == 0 ? '.' : char(Cell.Glyph));
        }
        return Text;
    }

    // Index 0 is the draw-delay filter's snapshot because it is the only filter the child carries.
    FQVDrawDelayFilterPayload* Snapshot() const
    {
        return static_cast<FQVDrawDelayFilterPayload*>(Child->SelfFilterPayloadStack[0].Get());
    }

    UQVRecordingScreenObject* Child = nullptr;
    UQVDrawDelayFilter* Filter = nullptr;
};
} // namespace

// At 10 cells per second, 0.5 s gives 5 cells. Each 10-cell payload counts its own 5: four
// letters, then the cursor in the fifth cell, then hidden cells. The progress is 5 of 10, which is
// 0.5.
TEST_F(FilterDrawDelay, TwoPayloadsOfOneOwnerEachRevealTheirOwnShare)
{
    Filter->CellsPerSecond = 10;
    EXPECT_TRUE(Frame(0.5f));
    Dispatch(10, 0);
    Dispatch(10, 1);
    EXPECT_FLOAT_EQ(Filter->GetDrawProgress(), 0.5f);

    FQVScreenObjectBuffer Cells(Root->GetID().GetID());
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Row(Cells, 0, 10), "abcd_.....");
    EXPECT_EQ(Row(Cells, 1, 10), "abcd_.....");

    // The owner's snapshot was never counted down; each payload carried a reveal of its own that
    // holds no link to the filter.
    ASSERT_NE(Snapshot(), nullptr);
    // Only the payloads' own reveals counted down. The shared snapshot stays a non-reveal with
    // nothing to draw, and it still links to the filter.
    EXPECT_FALSE(Snapshot()->IsReveal());
    EXPECT_EQ(Snapshot()->CellsToDraw, 0);
    EXPECT_TRUE(Snapshot()->Filter.IsValid());
}

// Four frames of 0.25 s make one second, so index 4 is where progress is checked. At 300 cells per
// second, 600 cells take 2 s: progress is 0.5 after one second and drawing ends on frame 9. A
// fixed time of 0.5 s counts as 1 s, so it ends on frame 5. A fixed time of 2.9 s counts as 2 s,
// like the first case.
TEST_F(FilterDrawDelay, RevealTimeFollowsTheSpeedModeWithFixedTimesInWholeSeconds)
{
    struct FCase
    {
        EQuorvinSpeedMode Mode;
        float FixedDrawTime;
        float ProgressAfterOneSecond;
        int32 DoneOnFrame;
    };
    const FCase Cases[] = {
        {EQuorvinSpeedMode::CellsPerSecond, 1.0f, 0.5f, 9}, // 300 cells per second, 600 cells: 2 s
        {EQuorvinSpeedMode::FixedTime, 0.5f, 1.0f, 5},      // 0.5 s counts as 1 s
        {EQuorvinSpeedMode::FixedTime, 2.9f, 0.5f, 9},      // 2.9 s counts as 2 s
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << int32(Case.Mode) << " time " << Case.FixedDrawTime);
        Filter->SpeedMode = Case.Mode;
        Filter->FixedDrawTime = Case.FixedDrawTime;
        Filter->CellsPerSecond = 300;
        // One filter runs all three cases, so each case restarts the draw from nothing.
        Filter->StartRedraw();
        int32 DoneOnFrame = 0;
        for (int32 Index = 1; Index <= 12 && DoneOnFrame == 0; ++Index)
        {
            EXPECT_TRUE(Frame(0.25f)) << "drawing reports a change every frame";
            if (!Filter->IsDrawing())
            {
                DoneOnFrame = Index;
                break;
            }
            // A 600-cell payload is dispatched on every frame that is still drawing. The progress
            // read at index 4 is therefore the share revealed of that frame's 600 cells.
            Dispatch(600);
            if (Index == 4)
            {
                EXPECT_FLOAT_EQ(Filter->GetDrawProgress(), Case.ProgressAfterOneSecond);
            }
        }
        EXPECT_EQ(DoneOnFrame, Case.DoneOnFrame);
    }
}

// With a 0.5 s start delay, the first 0.25 s frame only waits and reports no change. The second
// frame reaches the delay and reports one. A dispatch of zero cells then puts the progress back to
// 0.
TEST_F(FilterDrawDelay, StartDelayWaitsAndAnEmptyPayloadResetsTheProgress)
{
    Filter->StartDelay = 0.5f;
    Filter->CellsPerSecond = 1;
    EXPECT_FALSE(Frame(0.25f));
    EXPECT_TRUE(Frame(0.25f));
    Dispatch(1);
    EXPECT_FLOAT_EQ(Filter->GetDrawProgress(), 0.25f);
    Dispatch(0);
    EXPECT_FLOAT_EQ(Filter->GetDrawProgress(), 0.0f);
}

// Three cases are checked over four frames after the draw is done. Without the cursor, all three
// letters show. With a steady cursor, the last cell is the cursor. With a 0.5 s blink and 0.25 s
// frames, the cursor shows for two frames and is then off for two.
TEST_F(FilterDrawDelay, CursorWhenDoneIsShownBlinkingOrHidden)
{
    struct FCase
    {
        bool bShowCursorWhenDone;
        float BlinkRate;
        const char* Rows[4]; // the finished draw over four frames after it was done
    };
    const FCase Cases[] = {
        {false, 0.0f, {"abc", "abc", "abc", "abc"}},
        {true, 0.0f, {"ab_", "ab_", "ab_", "ab_"}},
        {true, 0.5f, {"ab_", "ab_", "abc", "abc"}}, // each blink restarts the count
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.bShowCursorWhenDone << " " << Case.BlinkRate);
        Filter->bShowCursorWhenDone = Case.bShowCursorWhenDone;
        Filter->CursorBlinkRate = Case.BlinkRate;
        Filter->CellsPerSecond = 100;
        Filter->StartRedraw();
        // The first frame starts the draw. Three cells at 100 cells per second are revealed within
        // the next frame, so drawing is over before the cursor checks begin.
        Frame(0.25f);
        Dispatch(3);
        Frame(0.25f);
        ASSERT_FALSE(Filter->IsDrawing());
        for (const char* Expected : Case.Rows)
        {
            // The stack is rebuilt and the log cleared on each round, so the buffer holds only
            // this round's three cells, seen through a fresh snapshot.
            Child->RebuildFilterStack();
            Log.Payloads.Empty();
            Dispatch(3);
            FQVScreenObjectBuffer Cells(Root->GetID().GetID());
            ApplyPayloads(Cells.Buffer);
            EXPECT_EQ(Row(Cells, 0, 3), Expected);
            Frame(0.25f);
        }
    }
}

// At 1000 cells per second each 10-cell payload is fully drawn in one frame. The end delay and the
// loop delay are two frames each. DrawComplete is true only on the frame the end delay runs out,
// and it is false again once the loop starts a new draw.
TEST_F(FilterDrawDelay, CompletionDelegateRunsOncePerDrawAndAgainAfterEachLoop)
{
    Filter->CellsPerSecond = 1000;
    Filter->EndDelay = 0.5f;
    Filter->bLoops = true;
    Filter->LoopDelay = 0.5f;
    // OnDelegate records a "C.Delegate" event, and Calls counts those events after each frame.
    Filter->DrawCompleteDelegate.BindDynamic(Child, &UQVRecordingScreenObject::OnDelegate);
    TArray<int32> Calls;
    TArray<bool> Complete;
    for (int32 Index = 0; Index < 10; ++Index)
    {
        Frame(0.25f);
        Dispatch(10);
        Calls.Add(Log.EventsOf(TEXT("C.Delegate")).Num());
        Complete.Add(Filter->DrawComplete());
    }
    // Drawn on frame 1, done on 2, complete after the end delay on 4, looped after the loop delay on 5;
    // the second round runs the same way from frame 5.
    EXPECT_EQ(Calls, TArray<int32>({0, 0, 0, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(Complete, TArray<bool>({false, false, false, true, false, false, false, false, true, false}));
}

// With a 10 s end delay the filter is still waiting when StartRedraw is called. The restart
// returns it to drawing with no progress, so all four cells read as hidden.
TEST_F(FilterDrawDelay, StartRedrawDuringTheEndDelayRestartsFromNothing)
{
    Filter->CellsPerSecond = 1000;
    Filter->EndDelay = 10.0f;
    Frame(0.25f);
    Dispatch(4);
    Frame(0.25f);
    Frame(0.25f);
    ASSERT_FALSE(Filter->IsDrawing());
    Filter->StartRedraw();
    EXPECT_TRUE(Filter->IsDrawing());
    EXPECT_FALSE(Filter->DrawComplete());
    // The stack is rebuilt so that this dispatch goes through a snapshot taken after the restart,
    // not the one from before it.
    Child->RebuildFilterStack();
    Log.Payloads.Empty();
    Dispatch(4);
    EXPECT_FLOAT_EQ(Filter->GetDrawProgress(), 0.0f);
    FQVScreenObjectBuffer Cells(Root->GetID().GetID());
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Row(Cells, 0, 4), "....");
}

// At 10 cells per second, 0.5 s gives the reveal 5 cells. The reveal has no link to the filter, so
// counting it down changes no filter state.
TEST_F(FilterDrawDelay, ClippedCellsUseUpTheRevealAndAnUndispatchedSnapshotShowsNothing)
{
    Filter->CellsPerSecond = 10;
    Frame(0.5f);
    TSharedRef<FQVSetCellsPayload> Payload = Dispatch(10);
    ASSERT_EQ(Payload->FilterPayloads.Num(), 1);
    FQVDrawDelayFilterPayload* Reveal = static_cast<FQVDrawDelayFilterPayload*>(Payload->FilterPayloads[0].Get());
    ASSERT_TRUE(Reveal->IsReveal());
    EXPECT_FALSE(Reveal->Filter.IsValid());
    EXPECT_EQ(Reveal->CellsToDraw, 5);

    const FQuorvinCell Drawn = QVCellBufferTest::MakeCell('x', Red, Red);
    // Each clipped cell uses up one of the 5. That leaves two drawn cells, then the cursor as the
    // fifth, then hidden cells: "xx_..".
    Reveal->OnCellClipped(nullptr, Drawn, FQVCoord(0, 0));
    Reveal->OnCellClipped(nullptr, Drawn, FQVCoord(1, 0));
    std::string Seen;
    for (int32 Index = 0; Index < 5; ++Index)
    {
        FQuorvinCell Cell = Drawn;
        Reveal->FilterCell(nullptr, Cell, FQVCoord(Index, 0));
        // Here the cursor is recognised by glyph 32 alone, because the payload is checked directly
        // without the Row helper.
        Seen.push_back(Cell.Glyph == 32 ? '_' : Cell.Glyph == 0 ? '.' : char(Cell.Glyph));
    }
    EXPECT_EQ(Seen, "xx_..");

    // The shared snapshot, reaching a buffer without a dispatch, hides every cell and stays as it was.
    FQuorvinCell Cell = Drawn;
    // A snapshot that was never dispatched hides the cell: glyph 0 and a fully transparent
    // background, while bEmpty stays false. A clip does not change its count.
    Snapshot()->FilterCell(nullptr, Cell, FQVCoord(0, 0));
    Snapshot()->OnCellClipped(nullptr, Drawn, FQVCoord(0, 0));
    EXPECT_EQ(Cell.Glyph, 0);
    EXPECT_EQ(Cell.BGColor, FLinearColor(0, 0, 0, 0));
    EXPECT_FALSE(Cell.bEmpty);
    EXPECT_EQ(Snapshot()->CellsToDraw, 0);
}

// A dispatch from another thread keeps the shared snapshot on the payload instead of a reveal, and
// leaves the progress at 0. Once the snapshot's link to the filter is reset, a dispatch on the
// test's own thread does the same.
TEST_F(FilterDrawDelay, DispatchesOffTheGameThreadOrAfterTheFilterIsGoneChangeNothing)
{
    Filter->CellsPerSecond = 10;
    Frame(0.5f);
    TSharedRef<FQVSetCellsPayload> Payload = Child->MakePayload<FQVSetCellsPayload>(0, false);
    Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(0, 0), QVCellBufferTest::MakeCell('x', Red, Red)));
    std::thread Other([&] { Snapshot()->OnDispatch(&Payload.Get()); });
    // The thread is joined before the checks, so its OnDispatch has run when the payload is read.
    Other.join();
    EXPECT_EQ(Payload->FilterPayloads[0].Get(), Snapshot());
    EXPECT_FLOAT_EQ(Filter->GetDrawProgress(), 0.0f);

    Snapshot()->Filter.Reset();
    Child->DispatchPayload(Payload);
    EXPECT_EQ(Payload->FilterPayloads[0].Get(), Snapshot());
}

TEST_F(FilterDrawDelay, TheCursorTakesTheThemesColourUnlessACustomOneIsAsked)
{
    const FLinearColor Custom(0.1f, 0.2f, 0.3f, 1.0f);
    Filter->CustomCursorColor = Custom;
    const FQuorvinTheme* Theme = Child->GetTermTheme();
    ASSERT_NE(Theme, nullptr);
    ASSERT_NE(Theme->CursorColor, Custom);

    // Reads the cursor colour from the payload GetPayload returns, so each change to the flag
    // shows on the next call.
    const auto CursorColor = [](const UQVDrawDelayFilter* Of) {
        return static_cast<FQVDrawDelayFilterPayload*>(Of->GetPayload().Get())->CursorColor;
    };
    Filter->bUseCustomCursorColor = false;
    EXPECT_EQ(CursorColor(Filter), Theme->CursorColor);
    Filter->bUseCustomCursorColor = true;
    EXPECT_EQ(CursorColor(Filter), Custom);

    // Without an owner there is no theme to ask.
    UQVDrawDelayFilter* Unowned = NewObject<UQVDrawDelayFilter>();
    Unowned->CustomCursorColor = Custom;
    EXPECT_EQ(CursorColor(Unowned), Custom);
}
