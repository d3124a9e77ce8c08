// Stock filters and gadgets driven by the real walks of a root screen: filters tick once a frame
// and a change rebuilds their owner's stack before it draws, gadgets tick in the tick walk and draw
// after their owner in the render walk, and a filter removed while its payloads wait on the worker
// leaves them their reveal.

#include "Filters/QVBlinkFilter.h"
#include "Filters/QVDrawDelayFilter.h"
#include "Gadgets/QVAddOffsetGadget.h"
#include "Gadgets/QVBounceGadget.h"
#include "Gadgets/QVRadialFadeGadget.h"
#include "ScreenObjectSceneFixture.h"

namespace
{
class FilterScene : public FQVSceneTest
{
protected:
    /** An object of Width x 1 cells at (0, Row) that draws "abcd..." as one payload. */
    UQVRecordingScreenObject* AddTyped(int32 Row, int32 Width)
    {
        UQVRecordingScreenObject* Object = AddChild(Screen, FString::Printf(TEXT("T%d"), Row), Row);
        Place(Object, 0, Row, Width, 1);
        Object->Draw = [Width](UQVRecordingScreenObject& Self) {
            TSharedRef<FQVSetCellsPayload> Payload = Self.MakePayload<FQVSetCellsPayload>(0, false);
            for (int32 X = 0; X < Width; ++X)
            {
                Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, 0), QVCellBufferTest::MakeCell('a' + X, FLinearColor::Red,
                                                                                               FLinearColor::White)));
            }
            Self.DispatchPayload(Payload);
        };
        return Object;
    }

    /** Row Y of the grid, without its end mark. */
    FString Line(int32 Y, int32 W = 6)
    {
        const FString All = Grid(W, Y + 1);
        return All.Mid(Y * (W + 1), W);
    }
};
} // namespace

TEST_F(FilterScene, FiltersAndGadgetsRunThroughTheTickAndRenderWalks)
{
    // Walk frames last 1/60 s.
    UQVRecordingScreenObject* Blinker = AddPainter(Screen, TEXT("B"), 'b', {FIntPoint(0, 0)}, 0);
    Place(Blinker, 0, 0, 1, 1);
    Blinker->AddNewFilter<UQVBlinkFilter>()->BlinkRate = 1.5f / 60.0f;

    UQVRecordingScreenObject* Typed = AddTyped(1, 4);
    UQVDrawDelayFilter* Delay = Typed->AddNewFilter<UQVDrawDelayFilter>();
    Delay->CellsPerSecond = 120;
    Delay->CursorBlinkRate = 0.0f;

    UQVRecordingScreenObject* Mover = AddPainter(Screen, TEXT("M"), 'm', {FIntPoint(0, 0)}, 2);
    Place(Mover, 0, 2, 1, 1);
    UQVAddOffsetGadget* Move = NewObject<UQVAddOffsetGadget>();
    Move->AddOffset = FIntPoint(4, 0);
    Move->MoveTime = 0.1f;
    Mover->AddGadget(Move);

    UQVRecordingScreenObject* Faded = AddChild(Screen, TEXT("F"), 3);
    Place(Faded, 0, 3, 5, 1);
    UQVRadialFadeGadget* Fade = NewObject<UQVRadialFadeGadget>();
    Fade->StartLocation = FIntPoint(2, 0);
    Fade->Dimensions = FIntPoint(3, 1);
    Fade->ExpansionSpeed = 2.0f / 60.0f;
    Fade->CellDurationRange = FVector2D(10.0, 10.0);
    Faded->AddGadget(Fade);

    // Frame 1: everything draws; the reveal has reached half of the typed payload, its last cell the
    // cursor (a space), the rest hidden; the fade has reached its centre.
    Frame();
    EXPECT_EQ(Line(0), TEXT("b....."));
    EXPECT_EQ(Line(1), TEXT("a ##.."));
    EXPECT_EQ(Line(3), TEXT("..#..."));

    // Frame 2: the blink filter reported a change, so its owner redrew through a fresh snapshot.
    Frame();
    EXPECT_EQ(Line(0), TEXT("......"));
    EXPECT_EQ(Line(1), TEXT("abc ..")) << "the whole payload revealed, the cursor on its last cell";

    for (int32 Index = 0; Index < 6; ++Index)
    {
        Frame();
    }
    EXPECT_FALSE(Delay->IsDrawing());
    EXPECT_EQ(Line(1), TEXT("abc .."));
    EXPECT_EQ(Line(2), TEXT("....m.")) << "moved by the gadget through the tick walk";
    EXPECT_FALSE(Mover->GetGadgets().Contains(Move));
    EXPECT_EQ(Line(3), TEXT(".###..")) << "drawn after its owner by the render walk";
}

TEST_F(FilterScene, AFilterRemovedWhileItsPayloadsWaitOnTheWorkerLeavesThemTheirReveal)
{
    UQVRecordingScreenObject* Typed = AddTyped(0, 4);
    TWeakObjectPtr<UQVDrawDelayFilter> Delay = Typed->AddNewFilter<UQVDrawDelayFilter>();
    Delay->CellsPerSecond = 120;

    Walk();
    Typed->RemoveFilter(Delay.Get());
    CollectGarbage();
    ASSERT_FALSE(Delay.IsValid());
    Submit();
    EXPECT_EQ(Line(0), TEXT("a ##.."));

    Frame();
    EXPECT_EQ(Line(0), TEXT("abcd..")) << "without the filter the next frame draws every cell";
}

TEST_F(FilterScene, AGadgetThatOrphansItsOwnerInTheTickWalkEndsTheOwnersFrameThere)
{
    UQVRecordingScreenObject* Owner = AddPainter(Screen, TEXT("O"), 'o', {FIntPoint(0, 0)});
    Frame();
    UQVBounceGadget* Bounce = NewObject<UQVBounceGadget>();
    Bounce->BounceTime = 0.001f;
    Bounce->bMakeOrphanWhenDone = true;
    Owner->AddGadget(Bounce);
    Log.Clear();
    Frame();
    ASSERT_TRUE(Owner->IsOrphan());
    const TArray<FString> Events = Log.Events;
    const int32 Orphaned = Events.IndexOfByKey(FString(TEXT("O.OnMadeOrphan")));
    ASSERT_NE(Orphaned, INDEX_NONE);
    EXPECT_EQ(Orphaned, Events.Num() - 1) << "nothing of the frame's tick runs on the orphan: " << FString::Join(Events, TEXT(", ")).ToUTF8();
    EXPECT_EQ(Line(0), TEXT("......"));

    // Put back, it is announced as added on its next tick.
    Log.Clear();
    Screen->AddScreenObject(Owner, 0);
    Frame();
    EXPECT_EQ(Log.EventsOf(TEXT("O.OnAddedToScreen")).Num(), 1);
    EXPECT_EQ(Line(0), TEXT("o....."));
}
