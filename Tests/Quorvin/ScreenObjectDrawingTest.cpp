// Drawing primitives of screen objects as the screen worker applies them, what every payload is
// stamped with, how dispatching decides whether a payload leaves the object, and colour modes.

#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVQuorFontTextPayload.h"
#include "ScreenObjectSceneFixture.h"

namespace
{
using FDrawingTest = FQVSceneTest;

/** Counts the dispatch hooks it gets, in the order of a shared counter; notes what the log held then. */
struct FOrderedFilterPayload : public FQVFilterPayload
{
    // Both counters point at objects the test owns, which must outlive the payload. One Counter is
    // shared by several instances, so each SeenAt gives that payload's place in the order of
    // dispatch.
    FOrderedFilterPayload(int32* InCounter, const FQVScreenObjectLog* InLog) : Counter(InCounter), Log(InLog) {}
    // The counter is pre-incremented, so the first hook to run records 1 and the second records 2.
    // Reading the log's size at the same moment shows whether the object's own hook had already
    // logged the payload.
    virtual void OnDispatch(FQVCellBufferPayload* Payload) override
    {
        SeenAt = ++*Counter;
        PayloadsLogged = Log->Payloads.Num();
    }
    int32* Counter;
    const FQVScreenObjectLog* Log;
    // 0 means this hook never ran. Any run sets it to 1 or more.
    int32 SeenAt = 0;
    /** The payloads the object's own dispatch hook had recorded when this one ran. */
    int32 PayloadsLogged = -1;
};

template <typename T>
T* LastPayloadOf(const FQVScreenObjectLog& Log)
{
    // Walks from the newest record back to the oldest, so a test sees the payload from its latest
    // draw call of that type. It returns nullptr when none matches, which is why callers ASSERT_NE
    // before reading fields.
    for (int32 Index = Log.Payloads.Num() - 1; Index >= 0; --Index)
    {
        if (T* Payload = dynamic_cast<T*>(Log.Payloads[Index].Payload.Get()))
        {
            return Payload;
        }
    }
    return nullptr;
}
}

// The object's draw origin is grid cell (2,1), so DrawText at (0,0) starts 'H' at column 2 of row
// 1. The expected row "..Hi!" puts '!' right after 'i', so the control character takes no cell.
// "xy" sets only its first glyph, 'x' at column 7. Wrapped text restarts at its own x: "wrap"
// fills columns 8 to 11 of row 4, and '!' goes to column 8 of row 5. With the trailing true, 'z'
// lands at (11,5) unshifted. The two glyph-name calls leave row 0 empty.
TEST_F(FDrawingTest, PrimitivesDrawRelativeToTheDrawRectangleThroughTheWorker)
{
    UQVRecordingScreenObject* Painter = AddChild(Screen, TEXT("P"));
    Place(Painter, 2, 1, 10, 5);
    Painter->Draw = [](UQVRecordingScreenObject& Self) {
        FQuorvinStringStyle Plain;
        FQuorvinString Text;
        Text.String = TEXT("Hi\x01!");
        Self.DrawText_(Text, FIntPoint(0, 0));
        Self.SetCell_(TEXT("xy"), FIntPoint(5, 0), 0, Plain);
        Self.SetCell_(TEXT(""), FIntPoint(7, 0), 0, Plain);
        Self.DrawBlocks_(TEXT("A B"), FIntPoint(0, 1), FLinearColor::Red, FLinearColor::White, EQuorvinTextWrapMode::None);
        Self.DrawRectangle_(FIntPoint(3, 1), FLinearColor::White, FLinearColor::Red, FIntPoint(0, 2), 0, false);
        Self.EraseCell_(FIntPoint(1, 2), 0);
        Text.String = TEXT("wrap!");
        Self.DrawText_(Text, FIntPoint(6, 3), EQuorvinTextWrapMode::Character);
        Self.SetCell_ByGlyphCode_('z', FIntPoint(11, 5), 0, Plain, true);
        Self.SetCell_ByGlyphName_(FName(TEXT("NoSuchGlyph")), FIntPoint(1, 0), 0, Plain, true);
        Self.SetCell_ByGlyphName_(NAME_None, FIntPoint(2, 0), 0, Plain, true);
    };
    Frame();
    EXPECT_EQ(Grid(12, 6), TEXT("............|"
                                "..Hi!..x.#..|"
                                ".. . .......|"
                                "..#.#.......|"
                                "........wrap|"
                                "........!..z|"));
}

TEST_F(FDrawingTest, ShapePayloadsCarryTheirArgumentsAndTheObjectsStamp)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    Place(Parent, 1, 1, 6, 4);
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    Place(Child, 2, 1, 8, 2);
    // Walk lets both objects issue their frame's payloads first. Clearing the log afterwards means
    // LastPayloadOf only finds what the calls below dispatch.
    Walk();
    Log.Clear();

    Child->DrawEllipse_(FIntPoint(3, 1), 4, 2);
    const FQVEllipsePayload* Ellipse = LastPayloadOf<FQVEllipsePayload>(Log);
    ASSERT_NE(Ellipse, nullptr);
    EXPECT_EQ(Ellipse->GlyphCode, 0) << "an empty glyph text draws glyph 0";
    EXPECT_EQ(Ellipse->BGColor, FLinearColor(1, 1, 1, 1));
    EXPECT_TRUE(Ellipse->bRemovePointy && Ellipse->bFastEllipse);
    // The payload is stamped with the object: root, identity, rectangles clipped by the Hidden parent.
    EXPECT_EQ(Ellipse->RootID, Screen->GetID());
    EXPECT_EQ(Ellipse->ScreenObjectID, Child->GetID());
    // The child's origin is the parent's (1,1) plus its own (2,1), which gives (3,2). Its size 8×2
    // carries the far corner to (11,4).
    EXPECT_EQ(Ellipse->DrawRect, FQVIntRect(3, 2, 11, 4));
    // The parent spans x 1 to 7 (1 + 6), so the right edge is cut from 11 down to 7.
    EXPECT_EQ(Ellipse->ClippedDrawRect, FQVIntRect(3, 2, 7, 4));
    EXPECT_EQ(Ellipse->LayerKeyChain, Child->GetLayerKeyChain());
    EXPECT_EQ(Ellipse->LayerSettings.ClippedDrawRect, Ellipse->ClippedDrawRect);
    EXPECT_TRUE(Ellipse->bClipToDrawRect);

    // Only the first character of the glyph text is used: "Qz" gives glyph 'Q'.
    Child->DrawEllipse_(FIntPoint(0, 0), 3, 3, FLinearColor::Red, FLinearColor::Green, TEXT("Qz"), true, 4, false, false, true);
    Ellipse = LastPayloadOf<FQVEllipsePayload>(Log);
    EXPECT_EQ(Ellipse->GlyphCode, 'Q');
    EXPECT_TRUE(Ellipse->bRandomGlyph && Ellipse->bAbsoluteLocation);
    EXPECT_EQ(Ellipse->ZIndex, 4);
    // This overload takes no foreground colour, and the payload carries Transparent for it.
    Child->DrawEllipse(FQVCoord(1, 1), 2, 2, FLinearColor::Red, 0, true, false, false);
    Ellipse = LastPayloadOf<FQVEllipsePayload>(Log);
    EXPECT_EQ(Ellipse->FGColor, FLinearColor::Transparent);
    EXPECT_FALSE(Ellipse->bRandomGlyph);

    FQuorvinBoxElementOptions BoxOptions;
    BoxOptions.BoxStyle = EQuorvinBoxStyle::SolidColor;
    // Size (3,2) at position (1,0) becomes Rect (1,0,4,2), so right = x + width and bottom = y +
    // height. Unlike the ellipse's DrawRect, it is not shifted by the object's origin.
    Child->DrawBox_(BoxOptions, FLinearColor::White, FLinearColor::Blue, FIntPoint(3, 2), FIntPoint(1, 0), 2);
    const FQVBoxPayload* Box = LastPayloadOf<FQVBoxPayload>(Log);
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->Rect, FQVIntRect(1, 0, 4, 2));
    EXPECT_EQ(Box->BoxOptions.BoxStyle, EQuorvinBoxStyle::SolidColor);
    EXPECT_EQ(Box->BackgroundColor, FLinearColor::Blue);

    FQuorvinString Letters;
    Letters.String = TEXT("AB");
    Child->DrawQuorFontText_(FName(TEXT("Block")), Letters, FIntPoint(0, 1), EQuorvinTextWrapMode::Word);
    const FQVQuorFontTextPayload* Quor = LastPayloadOf<FQVQuorFontTextPayload>(Log);
    ASSERT_NE(Quor, nullptr);
    EXPECT_EQ(Quor->QuorFontName, FName(TEXT("Block")));
    EXPECT_EQ(Quor->GlyphString.Glyphs, TArray<int32>({'A', 'B'}));
    EXPECT_EQ(Quor->WrapMode, EQuorvinTextWrapMode::Word);

    // Text keeps its string's style.
    Letters.Style.bUseCustomColors = true;
    Letters.Style.ForegroundColor = FLinearColor::Red;
    Letters.Style.CellStyle = EQuorvinCellStyle::Invert;
    Child->DrawText_(Letters, FIntPoint(0, 0));
    const FQVDrawTextPayload* Text = LastPayloadOf<FQVDrawTextPayload>(Log);
    ASSERT_NE(Text, nullptr);
    EXPECT_TRUE(Text->GlyphString.Style.bUseCustomColors);
    EXPECT_EQ(Text->GlyphString.Style.ForegroundColor, FLinearColor::Red);
    EXPECT_EQ(Text->GlyphString.Style.CellStyle, EQuorvinCellStyle::Invert);

    // The debug outline: a box over the absolute rectangle, on top of the layer, in the terminal's cells.
    Child->SetDrawDebugOutline(true);
    Child->SetDrawDebugRowNumbers(true);
    Log.Clear();
    Walk();
    Box = LastPayloadOf<FQVBoxPayload>(Log);
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->Rect, Child->GetAbsoluteRect());
    // MAX_int32 puts the outline above anything the object can draw with its own z-index.
    EXPECT_EQ(Box->ZIndex, MAX_int32);
    EXPECT_TRUE(Box->bAbsoluteLocation);
    EXPECT_FLOAT_EQ(Box->BoxOptions.BorderColor.A, 0.7f);
    // Row numbers are counted as text payloads at MAX_int32. The child is two rows high, so two
    // are expected.
    int32 RowNumbers = 0;
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        const FQVDrawTextPayload* Number = dynamic_cast<const FQVDrawTextPayload*>(Record.Payload.Get());
        RowNumbers += Number != nullptr && Number->ZIndex == MAX_int32 ? 1 : 0;
    }
    EXPECT_EQ(RowNumbers, 2);
}

TEST_F(FDrawingTest, DispatchLetsTheHooksSeeThePayloadOnlyWhenTheObjectMayDraw)
{
    UQVRecordingScreenObject* Painter = AddChild(Screen, TEXT("P"));
    Frame();
    int32 Counter = 0;
    const TSharedPtr<FOrderedFilterPayload> First = MakeShared<FOrderedFilterPayload>(&Counter, &Log);
    const TSharedPtr<FOrderedFilterPayload> Second = MakeShared<FOrderedFilterPayload>(&Counter, &Log);
    // A null entry sits between the two filter payloads to show that dispatch skips it instead of
    // stopping or crashing.
    const auto Paint = [&](int32 X) {
        TSharedRef<FQVSetCellsPayload> Payload = Painter->MakePayload<FQVSetCellsPayload>(0, true);
        Payload->AddFilterPayload(First);
        Payload->AddFilterPayload(nullptr);
        Payload->AddFilterPayload(Second);
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.Glyph = 'd';
        Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, 0), Cell));
        Painter->DispatchPayload(Payload);
    };

    // With the flag cleared, dispatch must return before any hook runs. Counter stays 0, and
    // Submit yields an invalid result because nothing was queued.
    Painter->bCanDispatchPayloadsToCellBuffer = false;
    Log.Clear();
    NextFrame();
    Paint(0);
    EXPECT_TRUE(Log.Payloads.IsEmpty()) << "the object's own hook never ran";
    EXPECT_EQ(Counter, 0) << "nor did any filter payload's";
    EXPECT_FALSE(Submit().IsValid()) << "nothing reached the worker";

    Painter->bCanDispatchPayloadsToCellBuffer = true;
    NextFrame();
    Paint(1);
    EXPECT_EQ(Log.Payloads.Num(), 1);
    EXPECT_EQ(First->SeenAt, 1);
    EXPECT_EQ(Second->SeenAt, 2) << "first to last, null entries skipped";
    EXPECT_EQ(First->PayloadsLogged, 1) << "the object's own hook runs before the filter payloads'";
    Submit();
    // Only the second paint, at x = 1, reaches the buffer. Cell 0 stays empty, so the refused
    // first paint left no trace.
    EXPECT_EQ(Grid(3), TEXT(".d.|"));
}

TEST_F(FDrawingTest, ColourModesResolveThroughParentsAndTheTheme)
{
    UQVRecordingScreenObject* Top = AddChild(Screen, TEXT("T"));
    UQVRecordingScreenObject* Middle = AddChild(Top, TEXT("M"));
    UQVRecordingScreenObject* Leaf = AddChild(Middle, TEXT("L"));
    const FQuorvinTheme& Theme = Leaf->GetTermTheme_();
    const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);
    Top->SetBackgroundColor(Green);
    Top->SetForegroundColor(Green);
    Middle->SetBackgroundColorMode(EQuorvinScreenObjectColorMode::Inherit);
    Middle->SetForegroundColorMode(EQuorvinScreenObjectColorMode::Inherit);

    struct FCase
    {
        EQuorvinScreenObjectColorMode Mode;
        FLinearColor Foreground;
        FLinearColor Background;
    };
    // 9 is outside the enum's named values. The test expects it to resolve like TermTheme, taking
    // the theme's colours.
    const FCase Cases[] = {
        {EQuorvinScreenObjectColorMode::TermTheme, Theme.FGColor, Theme.BGColor},
        {EQuorvinScreenObjectColorMode::Transparent, FLinearColor::Transparent, FLinearColor::Transparent},
        {EQuorvinScreenObjectColorMode::Inherit, Green, Green},
        {static_cast<EQuorvinScreenObjectColorMode>(9), Theme.FGColor, Theme.BGColor},
    };
    for (const FCase& Case : Cases)
    {
        Leaf->SetForegroundColorMode(Case.Mode);
        Leaf->SetBackgroundColorMode(Case.Mode);
        EXPECT_EQ(Leaf->GetForegroundColor(), Case.Foreground) << static_cast<int32>(Case.Mode);
        EXPECT_EQ(Leaf->GetBackgroundColor(), Case.Background) << static_cast<int32>(Case.Mode);
    }
    // An object with no parent has nothing to inherit from. Inherit then falls back to the theme's
    // background.
    UQVRecordingScreenObject* Orphan = Make(TEXT("O"));
    Orphan->SetBackgroundColorMode(EQuorvinScreenObjectColorMode::Inherit);
    EXPECT_EQ(Orphan->GetBackgroundColor(), Theme.BGColor);

    // Recursive setters reach every descendant.
    Top->SetForegroundColor(FLinearColor::Red, true);
    EXPECT_EQ(Leaf->GetStyleOptions().ForegroundColorMode, EQuorvinScreenObjectColorMode::Custom);
    EXPECT_EQ(Leaf->GetForegroundColor(), FLinearColor::Red);
    EXPECT_EQ(Middle->GetForegroundColor(), FLinearColor::Red);
}

TEST_F(FDrawingTest, SetCellUsesTheStyleOrTheThemeAndStampsTheDrawingObject)
{
    UQVRecordingScreenObject* Painter = AddChild(Screen, TEXT("P"));
    Painter->Draw = [](UQVRecordingScreenObject& Self) {
        FQuorvinStringStyle Plain;
        Plain.Brightness = 0.5f;
        // The style has no custom colours, so the cell takes the theme's foreground and a
        // transparent background. Brightness and z-index 3 are still copied.
        Self.SetCell('p', Plain, FQVCoord(0, 0), 3, false);
        FQuorvinStringStyle Custom;
        Custom.bUseCustomColors = true;
        Custom.ForegroundColor = FLinearColor::Green;
        Custom.BackgroundColor = FLinearColor::Blue;
        Custom.CellStyle = EQuorvinCellStyle::Invert;
        Self.SetCell('c', Custom, FQVCoord(1, 0), 0, false);
    };
    Frame();
    // The test reads TopCells[0] and [1] as the cells drawn at (0,0) and (1,0).
    const TSharedRef<FQVBufferProbe> Cells = Probe();
    const FQuorvinCell& Plain = Cells->TopCells[0];
    EXPECT_EQ(Plain.Glyph, 'p');
    EXPECT_EQ(Plain.FGColor, Painter->GetTermTheme_().FGColor);
    EXPECT_EQ(Plain.BGColor, FLinearColor::Transparent);
    EXPECT_FLOAT_EQ(Plain.Brightness, 0.5f);
    EXPECT_EQ(Plain.ZIndex, 3);
    EXPECT_EQ(Plain.ScreenObjectID, Painter->GetID()) << "hover and focus by cell find the object that drew it";
    const FQuorvinCell& Custom = Cells->TopCells[1];
    EXPECT_EQ(Custom.FGColor, FLinearColor::Green);
    EXPECT_EQ(Custom.BGColor, FLinearColor::Blue);
    EXPECT_EQ(Custom.CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(Custom.ScreenObjectID, Painter->GetID());
}

TEST_F(FDrawingTest, BlendingForegroundColoursIsKeptAndSentWithTheLayerSettings)
{
    UQVRecordingScreenObject* Painter = AddChild(Screen, TEXT("P"));
    Frame();
    Painter->SetBlendForegroundColors(true);
    EXPECT_TRUE(Painter->GetStyleOptions().bBlendForegroundColors);
    // Changing the flag must mark the object for a new render. Otherwise the layer settings would
    // not be resent.
    EXPECT_TRUE(Painter->IsRenderDirty());
    // Both values are checked, so a flag stuck at true would fail on the false pass.
    for (const bool bBlend : {true, false})
    {
        Painter->SetBlendForegroundColors(bBlend);
        Log.Clear();
        // UpdateLayerState logs exactly one payload, and its Settings carry the object's current
        // blend flag.
        Painter->UpdateLayerState();
        ASSERT_EQ(Log.Payloads.Num(), 1);
        EXPECT_EQ(Log.Payloads[0].Settings.bBlendForegroundColors, bBlend);
    }
}
