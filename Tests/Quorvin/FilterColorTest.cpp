// The filters whose transforms do not depend on where a cell lies: blink, colour operation,
// inverse video, hue shift, colour replacement, screen door and the layer colour sampler, as
// tables of input cells and rectangles to output, plus their ticks over frames.

#include "FilterTestSupport.h"
#include "Filters/Payloads/QVColorOperationFilterPayload.h"
#include "Filters/Payloads/QVColorShiftFilterPayload.h"
#include "Filters/Payloads/QVInvertFilterPayload.h"
#include "Filters/Payloads/QVLayerColorSamplerFilterPayload.h"
#include "Filters/Payloads/QVReplaceColorsFilterPayload.h"
#include "Filters/Payloads/QVScreenDoorFilterPayload.h"
#include "Filters/QVBlinkColorsFilter.h"
#include "Filters/QVBlinkFilter.h"
#include "Filters/QVBlinkInvertFilter.h"
#include "Filters/QVColorShiftFilter.h"
#include "Support/CellBufferTestSupport.h"
#include "UObject/UObjectGlobals.h"

#include <limits>

using QVFilterTest::MakeCell;
using QVFilterTest::Tick;

namespace
{
// Opaque colours shared by the tables below.
const FLinearColor Black(0.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
// A ground plane outside the enum, made by a cast, to show what each payload does with a plane it
// does not know.
const EQuorvinGroundPlane OutOfRange = static_cast<EQuorvinGroundPlane>(7);

/** Which of the two colours came out changed. */
struct FChanged
{
    bool bBackground;
    bool bForeground;
};

/** Runs Payload over a cell with Glyph (black on white) and a rectangle of the same colours. */
void RunPayload(FQVFilterPayload& Payload, int32 Glyph, FChanged& OutCell, FChanged& OutRect, const FLinearColor& Marker)
{
    // MakeCell takes the background before the foreground, as the Background cases show, so this
    // cell has a black background and a white foreground.
    FQuorvinCell Cell = MakeCell(Glyph, Black, White);
    Payload.FilterCell(nullptr, Cell, FQVCoord(0, 0));
    // A colour counts as changed only when it has become the marker, so the marker must be neither
    // black nor white.
    OutCell = {Cell.BGColor == Marker, Cell.FGColor == Marker};
    FQVIntRect Rect(0, 0, 2, 2);
    FLinearColor FG = White;
    FLinearColor BG = Black;
    // The rectangle carries the same two colours, with no glyph.
    Payload.FilterRectangle(nullptr, Rect, FG, BG);
    OutRect = {BG == Marker, FG == Marker};
}
} // namespace

TEST(FilterColor, GroundPlanesChooseTheColoursOfColorOperationAndReplaceColors)
{
    struct FCase
    {
        EQuorvinGroundPlane Plane;
        int32 Glyph;
        FChanged OperationCell;
        FChanged OperationRect;
        FChanged Replace;
    };
    // For example, with plane Foreground and glyph 0, Color Operation leaves the cell's foreground
    // alone but still colours the rectangle's, while Replace Colors changes the foreground in
    // both.
    const FCase Cases[] = {
        {EQuorvinGroundPlane::Background, 'A', {true, false}, {true, false}, {true, false}},
        {EQuorvinGroundPlane::Foreground, 'A', {false, true}, {false, true}, {false, true}},
        // A cell without a glyph keeps its foreground under Color Operation; a rectangle has no glyph to ask.
        {EQuorvinGroundPlane::Foreground, 0, {false, false}, {false, true}, {false, true}},
        {EQuorvinGroundPlane::BackgroundAndForeground, 'A', {true, true}, {true, true}, {true, true}},
        {EQuorvinGroundPlane::BackgroundAndForeground, 0, {true, false}, {true, true}, {true, true}},
        // Outside the enum: Color Operation changes the background, Replace Colors both.
        {OutOfRange, 'A', {true, false}, {true, false}, {true, true}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "plane " << int32(Case.Plane) << " glyph " << Case.Glyph);
        FQVColorOperationFilterPayload Operation;
        Operation.GroundPlane = Case.Plane;
        Operation.Color = Green;
        FChanged Cell, Rect;
        RunPayload(Operation, Case.Glyph, Cell, Rect, Green);
        EXPECT_EQ(Cell.bBackground, Case.OperationCell.bBackground);
        EXPECT_EQ(Cell.bForeground, Case.OperationCell.bForeground);
        EXPECT_EQ(Rect.bBackground, Case.OperationRect.bBackground);
        EXPECT_EQ(Rect.bForeground, Case.OperationRect.bForeground);

        FQVReplaceColorsFilterPayload Replace;
        Replace.GroundPlane = Case.Plane;
        // Both of the cell's colours map to Green, so any colour the plane lets Replace Colors
        // touch comes out as the marker.
        Replace.ColorMap.Add(Black, Green);
        Replace.ColorMap.Add(White, Green);
        RunPayload(Replace, Case.Glyph, Cell, Rect, Green);
        EXPECT_EQ(Cell.bBackground, Case.Replace.bBackground);
        EXPECT_EQ(Cell.bForeground, Case.Replace.bForeground);
        EXPECT_EQ(Rect.bBackground, Case.Replace.bBackground);
        EXPECT_EQ(Rect.bForeground, Case.Replace.bForeground);
    }
}

TEST(FilterColor, OperationsAndChannelsComeFromTheColourUtilities)
{
    FQVColorOperationFilterPayload Payload;
    // Multiply on the R channel only: the background's red of 0.8 times 0.5 is 0.4, while green,
    // blue and alpha keep their values even though the operand's are 0.
    Payload.Operation = EQuorvinColorOperation::Multiply;
    Payload.ColorChannel = EQuorvinColorChannel::R;
    Payload.Color = FLinearColor(0.5f, 0.0f, 0.0f, 0.0f);
    Payload.GroundPlane = EQuorvinGroundPlane::Background;
    FQuorvinCell Cell = MakeCell('A', FLinearColor(0.8f, 0.6f, 0.4f, 1.0f), White);
    Payload.FilterCell(nullptr, Cell, FQVCoord(0, 0));
    EXPECT_COLOR(Cell.BGColor, FLinearColor(0.4f, 0.6f, 0.4f, 1.0f));
    EXPECT_COLOR(Cell.FGColor, White);
}

TEST(FilterColor, ReplaceColorsMatchesAllFourComponentsExactly)
{
    FQVReplaceColorsFilterPayload Payload;
    Payload.ColorMap.Add(Red, Blue);
    FQuorvinCell Exact = MakeCell('A', Red, Red);
    FQuorvinCell AlmostOpaque = MakeCell('A', FLinearColor(1.0f, 0.0f, 0.0f, 0.99f), Green);
    Payload.FilterCell(nullptr, Exact, FQVCoord(0, 0));
    Payload.FilterCell(nullptr, AlmostOpaque, FQVCoord(0, 0));
    // Red matched exactly, so with the default plane both the background and the foreground turned
    // blue.
    EXPECT_EQ(Exact.BGColor, Blue);
    EXPECT_EQ(Exact.FGColor, Blue);
    // An alpha of 0.99 instead of 1 is enough to miss the mapping.
    EXPECT_EQ(AlmostOpaque.BGColor, FLinearColor(1.0f, 0.0f, 0.0f, 0.99f));
    EXPECT_EQ(AlmostOpaque.FGColor, Green);
}

TEST(FilterColor, InverseVideoInvertsBothColoursAndKeepsAlpha)
{
    FQVInvertFilterPayload Payload;
    const FLinearColor In(1.0f, 0.25f, 0.0f, 0.5f);
    // Each of R, G and B becomes 1 minus itself, so 1, 0.25 and 0 turn into 0, 0.75 and 1; alpha
    // stays 0.5.
    const FLinearColor Out(0.0f, 0.75f, 1.0f, 0.5f);
    FQuorvinCell Cell = MakeCell(0, In, In);
    Payload.FilterCell(nullptr, Cell, FQVCoord(0, 0));
    EXPECT_COLOR(Cell.BGColor, Out);
    EXPECT_COLOR(Cell.FGColor, Out);
    FQVIntRect Rect(1, 1, 3, 3);
    FLinearColor FG = In;
    FLinearColor BG = In;
    Payload.FilterRectangle(nullptr, Rect, FG, BG);
    EXPECT_COLOR(FG, Out);
    EXPECT_COLOR(BG, Out);
    // The rectangle's bounds are left alone; only its colours are inverted.
    EXPECT_EQ(Rect, FQVIntRect(1, 1, 3, 3));
}

TEST(FilterColor, ScreenDoorBlanksAChequerAndKeepsTheCellsOrigin)
{
    struct FCase
    {
        FQVCoord Coord;
        bool bBlank;
    };
    const FCase Cases[] = {{{0, 0}, false}, {{2, 0}, false}, {{1, 1}, false}, {{1, 0}, true}, {{0, 1}, true}, {{2, 1}, true},
                           // Remainders keep the coordinate's sign: -1 % 2 is -1, neither 0 nor 1.
                           {{-1, 0}, false}, {{-2, 0}, false}, {{-2, 1}, true}, {{-1, -1}, false}, {{-2, -1}, true}};
    FQVScreenDoorFilterPayload Payload;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Coord.X << "," << Case.Coord.Y);
        FQuorvinCell Cell = MakeCell('A', Red, White);
        Cell.Brightness = 0.5f;
        Payload.FilterCell(nullptr, Cell, Case.Coord);
        EXPECT_EQ(Cell.bEmpty, Case.bBlank);
        // A blanked cell loses its glyph and its background colour and gets a brightness of 1
        // back; a kept cell keeps its brightness of 0.5.
        EXPECT_EQ(Cell.Glyph, Case.bBlank ? 0 : 'A');
        EXPECT_EQ(Cell.BGColor, Case.bBlank ? FLinearColor(0, 0, 0, 0) : Red);
        EXPECT_EQ(Cell.Brightness, Case.bBlank ? 1.0f : 0.5f);
        // The depth and owner ID stay as MakeCell set them, blanked or not.
        EXPECT_EQ(Cell.ZIndex, 3);
        EXPECT_EQ(Cell.ScreenObjectID.GetID(), 42);
    }
}

TEST(FilterColor, BlinkFiltersChangeCellsAndRectanglesOnlyWhileBlinkedOut)
{
    UQVBlinkFilter* Blink = NewObject<UQVBlinkFilter>();
    UQVBlinkColorsFilter* Colors = NewObject<UQVBlinkColorsFilter>();
    Colors->SetColors(Blue, Green);
    UQVBlinkInvertFilter* Invert = NewObject<UQVBlinkInvertFilter>();
    struct FCase
    {
        UQVBlinkFilter* Filter;
        FQuorvinCell Out;
        FQVIntRect OutRect;
        FLinearColor OutFG;
        FLinearColor OutBG;
    };
    FQuorvinCell Blank = MakeCell('A', Red, White);
    Blank.Reset();
    // Blinked out, Blink blanks the cell and shrinks the rectangle to nothing, Blink Colors paints
    // a blue background and a green foreground, and Blink Invert inverts each colour, red to
    // (0,1,1) and white to black.
    const FCase Cases[] = {
        {Blink, Blank, FQVIntRect(0, 0, 0, 0), White, Red},
        {Colors, MakeCell('A', Blue, Green), FQVIntRect(1, 1, 4, 4), Green, Blue},
        {Invert, MakeCell('A', FLinearColor(0, 1, 1, 1), FLinearColor(0, 0, 0, 1)), FQVIntRect(1, 1, 4, 4),
         FLinearColor(0, 0, 0, 1), FLinearColor(0, 1, 1, 1)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Filter->GetFilterName()));
        for (const bool bOut : {false, true})
        {
            if (bOut)
            {
                // The reset is applied at the next tick, and that tick reports a change.
                Case.Filter->ResetToBlinkedOut();
                EXPECT_TRUE(Tick(Case.Filter, 0.01f));
            }
            // The payload is taken after the tick, so it carries the blinked-out state.
            const TSharedPtr<FQVFilterPayload> Payload = Case.Filter->GetPayload();
            ASSERT_TRUE(Payload.IsValid());
            FQuorvinCell Cell = MakeCell('A', Red, White);
            Payload->FilterCell(nullptr, Cell, FQVCoord(0, 0));
            FQVIntRect Rect(1, 1, 4, 4);
            FLinearColor FG = White;
            FLinearColor BG = Red;
            Payload->FilterRectangle(nullptr, Rect, FG, BG);

            // Before any reset, the payload changes neither the cell nor the rectangle.
            const FQuorvinCell Expected = bOut ? Case.Out : MakeCell('A', Red, White);
            EXPECT_EQ(Cell.bEmpty, Expected.bEmpty);
            EXPECT_EQ(Cell.Glyph, Expected.Glyph);
            EXPECT_COLOR(Cell.BGColor, Expected.BGColor);
            EXPECT_COLOR(Cell.FGColor, Expected.FGColor);
            EXPECT_EQ(Cell.ZIndex, 3);
            EXPECT_EQ(Rect, bOut ? Case.OutRect : FQVIntRect(1, 1, 4, 4));
            EXPECT_COLOR(FG, bOut ? Case.OutFG : White);
            EXPECT_COLOR(BG, bOut ? Case.OutBG : Red);
        }
    }
}

TEST(FilterColor, BlinkTogglesEachRateAndResetsTakeEffectAtTheNextTickRestartingTheCount)
{
    UQVBlinkFilter* Filter = NewObject<UQVBlinkFilter>();
    // At 0.25 s per tick, a rate of 0.5 toggles on every second tick, and the tick that toggles
    // reports true.
    Filter->BlinkRate = 0.5f;
    struct FStep
    {
        int32 Reset; // 0 none, 1 to blinked in, 2 to blinked out
        bool bReported;
        bool bBlinkedOut;
    };
    // The tick that applies a reset reports the change itself, and its own time does not count:
    // after the reset to blinked in at step 7, steps 8 and 9 make up the next half second, and
    // step 9 toggles.
    const FStep Steps[] = {
        {0, false, false}, {0, true, true},  {0, false, true}, {0, true, false}, // every half second
        {0, false, false}, {2, true, true},                                      // reset mid-count
        {0, false, true},  {1, true, false},                                     // reset while blinked out
        {0, false, false}, {0, true, true},                                      // the count restarted at the reset
    };
    int32 Index = 0;
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(testing::Message() << "step " << Index++);
        if (Step.Reset == 1)
        {
            Filter->ResetToBlinkedIn();
        }
        else if (Step.Reset == 2)
        {
            Filter->ResetToBlinkedOut();
        }
        EXPECT_EQ(Tick(Filter, 0.25f), Step.bReported);
        EXPECT_EQ(Filter->IsBlinkedOut(), Step.bBlinkedOut);
    }
    // A second tick in the same frame neither ticks nor changes the answer.
    EXPECT_TRUE(Filter->FilterTick(10.0f));
    EXPECT_TRUE(Filter->IsBlinkedOut());
}

TEST(FilterColor, HueShiftsWrapIntoTheWheelForNegativeAndHugeShifts)
{
    struct FCase
    {
        float Hue;
        float Shift;
        float Expected;
    };
    // Shifts wrap modulo 360 into [0, 360): 350 + 20.25 = 370.25 gives 10.25; 0 - 720.25 gives
    // 359.75; 3e9 is 8333333 turns plus 120 degrees, so 100 + 3e9 gives 220 and 0 - 3e9 gives 240.
    const FCase Cases[] = {{0.0f, 120.0f, 120.0f},  {350.0f, 20.25f, 10.25f}, {0.0f, -120.0f, 240.0f},
                           {10.0f, -10.5f, 359.5f}, {0.0f, -720.25f, 359.75f}, {100.0f, 3.0e9f, 220.0f},
                           {0.0f, -3.0e9f, 240.0f}, {359.0f, 0.5f, 359.5f},
                           // A shift that grew without bound keeps the hue.
                           {100.0f, std::numeric_limits<float>::infinity(), 100.0f},
                           {100.0f, -std::numeric_limits<float>::infinity(), 100.0f},
                           {100.0f, std::numeric_limits<float>::quiet_NaN(), 100.0f}};
    for (const FCase& Case : Cases)
    {
        const float Hue = FQVColorShiftFilterPayload::ShiftHue(Case.Hue, Case.Shift);
        EXPECT_NEAR(Hue, Case.Expected, 1e-3f) << Case.Hue << " + " << Case.Shift;
        EXPECT_GE(Hue, 0.0f);
        EXPECT_LT(Hue, 360.0f);
    }

    // Through the engine's conversion: red a third of the way back round the wheel is blue.
    FQVColorShiftFilterPayload Payload;
    // The background's red moves to blue and the foreground's green to red, with the alpha of 0.25
    // kept.
    Payload.ShiftAmount = -120.0f;
    FQuorvinCell Cell = MakeCell('A', FLinearColor(1.0f, 0.0f, 0.0f, 0.25f), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    Payload.FilterCell(nullptr, Cell, FQVCoord(0, 0));
    EXPECT_COLOR(Cell.BGColor, FLinearColor(0.0f, 0.0f, 1.0f, 0.25f));
    EXPECT_COLOR(Cell.FGColor, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    FQVIntRect Rect(0, 0, 1, 1);
    FLinearColor FG = Green;
    FLinearColor BG = Blue;
    Payload.FilterRectangle(nullptr, Rect, FG, BG);
    // The rectangle's colours shift the same way: green to red, and blue to green.
    EXPECT_COLOR(FG, Red);
    EXPECT_COLOR(BG, Green);
}

TEST(FilterColor, ColorShiftAdvancesWithItsSpeedAndNeverReportsAtSpeedZero)
{
    UQVColorShiftFilter* Filter = NewObject<UQVColorShiftFilter>();
    Filter->ShiftSpeed = 0.0f;
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        EXPECT_FALSE(Tick(Filter, 1.0f));
    }
    // At speed 0 the amount stays at its starting value of 0.5.
    EXPECT_FLOAT_EQ(Filter->ShiftAmount, 0.5f);
    Filter->ShiftSpeed = -100.0f;
    EXPECT_TRUE(Tick(Filter, 0.5f));
    // Speed -100 over 0.5 s moves the amount by -50, and 0.5 - 50 = -49.5.
    EXPECT_FLOAT_EQ(Filter->ShiftAmount, -49.5f);
    const TSharedPtr<FQVFilterPayload> Payload = Filter->GetPayload();
    // A payload taken after the tick carries the filter's current amount.
    EXPECT_FLOAT_EQ(static_cast<FQVColorShiftFilterPayload*>(Payload.Get())->ShiftAmount, -49.5f);
}

TEST(FilterColor, LayerColorSamplerCombinesWithTheCellOfAnotherLayer)
{
    FQVCellBufferRig Rig(8, 4);
    const FQVLayerKeyChain Sampled = QVCellBufferTest::Chain({{1, 1}});
    const FQVLayerKeyChain Written = QVCellBufferTest::Chain({{2, 2}});
    // The sampled layer has cells at x 1 and x 3, and the written layer one at x 2, so x 2 of the
    // sampled layer is empty.
    Rig.Put(Rig.Layer(Sampled), 1, 0, MakeCell('S', Blue, Green));
    Rig.Put(Rig.Layer(Written), 2, 0, MakeCell('W', Red, Red));
    Rig.Put(Rig.Layer(Sampled), 3, 0, MakeCell(0, Green, Blue));

    struct FCase
    {
        FQVLayerKeyChain Chain;
        EQuorvinColorOperation Operation;
        EQuorvinColorChannel Channel;
        int32 X;
        FLinearColor BG;
        FLinearColor FG;
    };
    // Add on channel G at x 1: the cell's red background gains the sampled blue's green of 0 and
    // stays (1,0,0,1), and its white foreground gains the sampled green's 1, giving (1,2,1,1);
    // red, blue and alpha keep the cell's own values.
    const FCase Cases[] = {
        {Sampled, EQuorvinColorOperation::Replace, EQuorvinColorChannel::RGBA, 1, Blue, Green},
        {Sampled, EQuorvinColorOperation::Add, EQuorvinColorChannel::G, 1, FLinearColor(1, 0, 0, 1), FLinearColor(1, 2, 1, 1)},
        // A sampled cell needs no glyph to lend its colours.
        {Sampled, EQuorvinColorOperation::Replace, EQuorvinColorChannel::RGBA, 3, Green, Blue},
        // No cell there in the sampled layer, no such layer: nothing changes.
        {Sampled, EQuorvinColorOperation::Replace, EQuorvinColorChannel::RGBA, 2, Red, White},
        {QVCellBufferTest::Chain({{9, 9}}), EQuorvinColorOperation::Replace, EQuorvinColorChannel::RGBA, 1, Red, White},
        // The layer being written can be sampled too.
        {Written, EQuorvinColorOperation::Replace, EQuorvinColorChannel::RGBA, 2, Red, Red},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << Case.X << " op " << int32(Case.Operation));
        FQVLayerColorSamplerFilterPayload Payload;
        Payload.SampleLayerKey = Case.Chain;
        Payload.Operation = Case.Operation;
        Payload.ColorChannel = Case.Channel;
        FQuorvinCell Cell = MakeCell('C', Red, White);
        Payload.FilterCell(&Rig.Buffer, Cell, FQVCoord(Case.X, 0));
        EXPECT_COLOR(Cell.BGColor, Case.BG);
        EXPECT_COLOR(Cell.FGColor, Case.FG);
        // The sampler changes colours only; the cell keeps its own glyph.
        EXPECT_EQ(Cell.Glyph, 'C');
    }

    FQVLayerColorSamplerFilterPayload Payload;
    Payload.SampleLayerKey = Sampled;
    FQuorvinCell Cell = MakeCell('C', Red, White);
    Payload.FilterCell(nullptr, Cell, FQVCoord(1, 0));
    EXPECT_EQ(Cell.BGColor, Red) << "without a buffer nothing is sampled";
}
