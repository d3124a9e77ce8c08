// Whole frames: a root screen with its real (stepped) worker, children with stock filters and a
// gadget, payloads dispatched below the root, one worker step, and the colours read back from the
// flattened buffer of the frame result. Also the widget's registry finding every stock filter.

#include "CellBuffer/QVPixelBuffer.h"
#include "Debug/QVDebugStats.h"
#include "FilterTestSupport.h"
#include "Filters/QVBlinkColorsFilter.h"
#include "Filters/QVBlinkFilter.h"
#include "Filters/QVBlinkInvertFilter.h"
#include "Filters/QVColorOperationFilter.h"
#include "Filters/QVColorShiftFilter.h"
#include "Filters/QVColorStreakFilter.h"
#include "Filters/QVColorSweepFilter.h"
#include "Filters/QVDrawDelayFilter.h"
#include "Filters/QVFilterMath.h"
#include "Filters/QVInvertFilter.h"
#include "Filters/QVLayerColorSamplerFilter.h"
#include "Filters/QVRandomColorInGradientFilter.h"
#include "Filters/QVReplaceColorsFilter.h"
#include "Filters/QVScreenDoorFilter.h"
#include "Filters/QVStaticGradientFilter.h"
#include "Gadgets/QVRadialFadeGadget.h"
#include "ScreenObjectSceneFixture.h"

namespace
{
// The scene fixture supplies a root Screen and a stepped Worker. SetUp builds the widget's
// registries, which GetFilterClass needs. It also sizes the screen to the worker's full grid, so
// every child added below covers the whole frame.
class FilterFrame : public FQVSceneTest
{
protected:
    virtual void SetUp() override
    {
        FQVSceneTest::SetUp();
        Widget->BuildRegistries();
        Screen->UpdateScreenRect(FQVIntRect(0, 0, QVScreenWorkerTest::Columns, QVScreenWorkerTest::Rows), true);
    }

    /** A child of the root screen covering it, with its filter stack rebuilt. */
    UQVRecordingScreenObject* Child(const TCHAR* Label, int32 SubLayer)
    {
        // Each child is checked to cover the full screen rect, so its coordinates match the
        // flattened frame's.
        UQVRecordingScreenObject* Object = AddChild(Screen, Label, SubLayer);
        EXPECT_EQ(Object->GetDrawRect(), FQVIntRect(0, 0, QVScreenWorkerTest::Columns, QVScreenWorkerTest::Rows));
        return Object;
    }

    /** One payload of cells on row Y from X0 on, each with glyph 'A' and background BG. */
    static void Paint(UQuorvinScreenObject* Object, int32 X0, int32 Num, int32 Y, const FLinearColor& BG)
    {
        // Every cell is painted non-empty with a white glyph 'A', so a filter's effect shows on
        // the background colour, and on whether the glyph is there.
        TSharedRef<FQVSetCellsPayload> Payload = Object->MakePayload<FQVSetCellsPayload>(0, false);
        for (int32 X = X0; X < X0 + Num; ++X)
        {
            FQuorvinCell Cell;
            Cell.bEmpty = false;
            Cell.Glyph = 'A';
            Cell.BGColor = BG;
            Cell.FGColor = FLinearColor::White;
            Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, Y), Cell));
        }
        Object->DispatchPayload(Payload);
    }

    /** Submits the frame, runs one worker iteration and keeps its result. */
    void RunFrame()
    {
        // Exactly one worker iteration runs per frame. The old result is reset before
        // GetFrameResult, so a frame that produced nothing fails the validity check instead of
        // reusing the last one.
        Worker->SubmitFrame(QVScreenWorkerTest::Metrics(Worker->GetCellSize()));
        EXPECT_TRUE(Worker->Step());
        Result.Reset();
        Worker->GetFrameResult(Result);
        ASSERT_TRUE(Result.IsValid());
    }

    /** The flattened background at (X, Y). */
    FColor BG(int32 X, int32 Y) const { return QVCellBufferTest::ColorAt(*Result->BackgroundColors, X, Y); }

    std::string Row(int32 Y, int32 Width = 8) const { return QVScreenWorkerTest::Row(*Result, Y, Width); }

    // Allows one step per 8-bit channel, so a linear colour rounded either way when quantised
    // still matches.
    static bool Close(const FColor& A, const FColor& B)
    {
        return FMath::Abs(int32(A.R) - B.R) <= 1 && FMath::Abs(int32(A.G) - B.G) <= 1 && FMath::Abs(int32(A.B) - B.B) <= 1 &&
               FMath::Abs(int32(A.A) - B.A) <= 1;
    }

    TSharedPtr<FQVRenderData> Result;
};

// On failure, prints both colours as text.
#define EXPECT_PIXEL(Actual, Expected) \
    EXPECT_TRUE(Close((Actual), (Expected))) << TCHAR_TO_UTF8(*(Actual).ToString()) << " vs " << TCHAR_TO_UTF8(*(Expected).ToString())
} // namespace

// The keys are spelled in mixed case on purpose, since FName comparison ignores case. The loop
// also expects every stock filter's default object to return the base class description.
TEST_F(FilterFrame, TheRegistryFindsEveryStockFilterByItsParameterName)
{
    const TPair<const TCHAR*, UClass*> Names[] = {
        {TEXT("BLINK"), UQVBlinkFilter::StaticClass()},
        {TEXT("blinkcolors"), UQVBlinkColorsFilter::StaticClass()},
        {TEXT("blinkinvert"), UQVBlinkInvertFilter::StaticClass()},
        {TEXT("invert"), UQVInvertFilter::StaticClass()},
        {TEXT("coloroperation"), UQVColorOperationFilter::StaticClass()},
        {TEXT("colorshift"), UQVColorShiftFilter::StaticClass()},
        {TEXT("ReplaceColors"), UQVReplaceColorsFilter::StaticClass()},
        {TEXT("screendoor"), UQVScreenDoorFilter::StaticClass()},
        {TEXT("layercolorsample"), UQVLayerColorSamplerFilter::StaticClass()},
        {TEXT("colorsweep"), UQVColorSweepFilter::StaticClass()},
        {TEXT("colorstreak"), UQVColorStreakFilter::StaticClass()},
        {TEXT("staticgradient"), UQVStaticGradientFilter::StaticClass()},
        {TEXT("RandomColorInGradient"), UQVRandomColorInGradientFilter::StaticClass()},
        {TEXT("drawdelay"), UQVDrawDelayFilter::StaticClass()},
    };
    for (const TPair<const TCHAR*, UClass*>& Name : Names)
    {
        EXPECT_EQ(Widget->GetFilterClass(FName(Name.Key)), Name.Value) << TCHAR_TO_UTF8(Name.Key);
        const UQuorvinFilter* Default = static_cast<const UQuorvinFilter*>(Name.Value->GetDefaultObject());
        EXPECT_EQ(Default->GetFilterDescription(), TEXT("Base Quorvin filter class. Don't instantiate."));
    }
}

// Row 0 is checked with two children. Red at x 0 under the invert filter becomes cyan. The door
// child paints yellow over x 2 to 5: its screen door blanks x 3 and x 5, and its tint multiplies
// the background's green channel by 0, so yellow becomes red.
TEST_F(FilterFrame, ColourAndMaskFiltersRecolourAndBlankCellsInTheFlattenedFrame)
{
    UQVRecordingScreenObject* Inverted = Child(TEXT("I"), 1);
    // The filter is added by its registry name. A null return would mean the name did not resolve.
    ASSERT_NE(Inverted->AddNewFilter(FName(TEXT("invert"))), nullptr);
    Inverted->RebuildFilterStack();
    UQVRecordingScreenObject* Door = Child(TEXT("D"), 2);
    Door->AddNewFilter<UQVScreenDoorFilter>();
    UQVColorOperationFilter* Tint = Door->AddNewFilter<UQVColorOperationFilter>();
    Tint->Operation = EQuorvinColorOperation::Multiply;
    Tint->ColorChannel = EQuorvinColorChannel::G;
    Tint->Color = FLinearColor(1.0f, 0.0f, 1.0f, 1.0f);
    Tint->GroundPlane = EQuorvinGroundPlane::Background;
    Door->RebuildFilterStack();

    // NextFrame runs before painting, so the payloads below belong to the frame the worker steps
    // next.
    QVScreenWorkerTest::NextFrame();
    Paint(Inverted, 0, 1, 0, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    Paint(Door, 2, 4, 0, FLinearColor(1.0f, 1.0f, 0.0f, 1.0f));
    RunFrame();
    EXPECT_EQ(Row(0), "#.#.#...");
    EXPECT_PIXEL(BG(0, 0), FColor(0, 255, 255, 255)) << "inverse video of red";
    EXPECT_PIXEL(BG(2, 0), FColor(255, 0, 0, 255)) << "yellow with its green multiplied away";
    EXPECT_PIXEL(BG(4, 0), FColor(255, 0, 0, 255));
}

// The gradient child spans 20 cells on row 5, from red at x 0 to the halfway blend at x 10. The
// draw-delay child runs at 4 cells per second for 0.5 s, which gives 2 cells per payload: a white
// cell, then the green cursor.
TEST_F(FilterFrame, GradientAndDrawDelayFiltersShapeTheFlattenedFrame)
{
    const FLinearColor Start(1.0f, 0.0f, 0.0f, 1.0f);
    const FLinearColor End(0.0f, 0.0f, 1.0f, 1.0f);
    UQVRecordingScreenObject* Graded = Child(TEXT("G"), 1);
    UQVStaticGradientFilter* Gradient = Graded->AddNewFilter<UQVStaticGradientFilter>();
    Gradient->StartColor = Start;
    Gradient->EndColor = End;
    Graded->RebuildFilterStack();

    UQVRecordingScreenObject* Typed = Child(TEXT("T"), 2);
    UQVDrawDelayFilter* Delay = Typed->AddNewFilter<UQVDrawDelayFilter>();
    Delay->CellsPerSecond = 4;
    Delay->bUseCustomCursorColor = true;
    Delay->CustomCursorColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    // The filter is ticked before the stack is rebuilt, so the snapshot the payloads meet already
    // holds the 0.5 s of progress.
    EXPECT_TRUE(QVFilterTest::Tick(Delay, 0.5f));
    Typed->RebuildFilterStack();

    QVScreenWorkerTest::NextFrame();
    Paint(Graded, 0, 20, 5, FLinearColor::White);
    Paint(Typed, 0, 4, 1, FLinearColor::White);
    Paint(Typed, 0, 4, 2, FLinearColor::White);
    RunFrame();
    EXPECT_PIXEL(BG(0, 5), FColor(255, 0, 0, 255));
    EXPECT_PIXEL(BG(10, 5), QVFilterMath::GradientColor(EQuorvinColorGradient::BlendColors, Start, End, 0.5f).QuantizeRound());
    // Each of the owner's two payloads shows half its cells, the last of them as the cursor.
    for (const int32 Y : {1, 2})
    {
        EXPECT_EQ(Row(Y, 4), "##..");
        EXPECT_PIXEL(BG(0, Y), FColor(255, 255, 255, 255));
        EXPECT_PIXEL(BG(1, Y), FColor(0, 255, 0, 255));
    }
}

// The fade starts at (2, 0) in a 3-by-1 area and expands one cell per second. After 0.5 s only the
// start cell is drawn; after 1 s its neighbours are drawn too. A twentieth faded gives 255 × 0.95,
// about 242.
TEST_F(FilterFrame, ARadialFadeDrawsItsFadingCellsIntoTheFlattenedFrame)
{
    UQVRecordingScreenObject* Faded = Child(TEXT("F"), 1);
    UQVRadialFadeGadget* Gadget = NewObject<UQVRadialFadeGadget>();
    Gadget->StartLocation = FIntPoint(2, 0);
    Gadget->Dimensions = FIntPoint(3, 1);
    Gadget->ExpansionSpeed = 1.0f;
    Gadget->CellDurationRange = FVector2D(10.0, 10.0);
    Gadget->EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Faded->AddGadget(Gadget);

    EXPECT_TRUE(QVFilterTest::Tick(Gadget, 0.5f));
    // GadgetRender runs after each tick, so the gadget's cells are dispatched before the frame is
    // stepped.
    Gadget->GadgetRender();
    RunFrame();
    EXPECT_EQ(Row(0), "..#.....");

    EXPECT_TRUE(QVFilterTest::Tick(Gadget, 0.5f));
    Gadget->GadgetRender();
    RunFrame();
    EXPECT_EQ(Row(0), ".###....");
    // Reached at the end of the expansion: blue, a twentieth of the way faded (stored premultiplied).
    EXPECT_PIXEL(BG(1, 0), FColor(0, 0, 242, 242));
}
