// Dragging a box with the mouse (the widget's routing is stood in for by calling the box's mouse
// entry points as the widget will), bringing it to the front, the window's title and the window
// leaving its parent with its last child.

#include "ElementBoxTestFixture.h"
#include "ScreenObjects/Elements/QVDraggableBox.h"
#include "ScreenObjects/Elements/QVWindowElement.h"

TEST_F(FQVElementTest, PressMoveReleaseDragsTheBox)
{
    for (const bool bCanDrag : {true, false})
    {
        SCOPED_TRACE(bCanDrag);
        UQVDraggableBox* Box = AddElement<UQVDraggableBox>(Screen);
        Box->bCanDrag = bCanDrag;
        Box->SetBoxStyle(EQuorvinBoxStyle::SingleLineLight);
        Place(Box, 2, 3, 4, 3);
        Frame();
        EXPECT_FALSE(CellAt(2, 3).bEmpty);

        EXPECT_TRUE(Box->ReceiveMouseButtonDown(FIntPoint(10, 5), EKeys::LeftMouseButton, false));
        EXPECT_EQ(Widget->GetDraggingObject(), Box);
        EXPECT_TRUE(Box->ReceiveMouseMove(FIntPoint(14, 4), false));
        EXPECT_EQ(Box->GetOffset(), FIntPoint(6, 2));
        Frame();
        // The border's corner moved with the box.
        EXPECT_TRUE(CellAt(2, 3).bEmpty);
        EXPECT_FALSE(CellAt(6, 2).bEmpty);

        EXPECT_TRUE(Box->ReceiveMouseButtonUp(FIntPoint(14, 4), EKeys::LeftMouseButton, false));
        EXPECT_EQ(Widget->GetDraggingObject(), nullptr);
        EXPECT_FALSE(Box->IsDragging());
        EXPECT_TRUE(Box->ReceiveMouseMove(FIntPoint(0, 0), false)) << "moves are handled when idle too";
        EXPECT_EQ(Box->GetOffset(), FIntPoint(6, 2));
        Box->MakeOrphan();
        Frame();
    }
}

TEST_F(FQVElementTest, APressInsideBringsTheWindowToTheFrontWithoutDragging)
{
    UQVWindowElement* Back = AddElement<UQVWindowElement>(Screen);
    UQVWindowElement* Front = AddElement<UQVWindowElement>(Screen);
    UQVRecordingScreenObject* Inside = AddChild(Back, TEXT("Inside"));
    Inside->bHandlesMouse = true;
    ASSERT_LT(Back->GetLayerKey_(), Front->GetLayerKey_());

    EXPECT_TRUE(Inside->ReceiveMouseButtonDown(FIntPoint(3, 3), EKeys::LeftMouseButton, false));
    EXPECT_GT(Back->GetLayerKey_(), Front->GetLayerKey_());
    EXPECT_FALSE(Back->IsDragging());
    EXPECT_EQ(Widget->GetDraggingObject(), nullptr);

    // Without bMoveToFrontWhenClicked neither a press inside nor on the box reorders.
    Front->bMoveToFrontWhenClicked = false;
    UQVRecordingScreenObject* InFront = AddChild(Front, TEXT("InFront"));
    InFront->bHandlesMouse = true;
    InFront->ReceiveMouseButtonDown(FIntPoint(3, 3), EKeys::LeftMouseButton, false);
    Front->ReceiveMouseButtonDown(FIntPoint(3, 3), EKeys::LeftMouseButton, false);
    EXPECT_GT(Back->GetLayerKey_(), Front->GetLayerKey_());
    EXPECT_TRUE(Front->IsDragging());
}

TEST_F(FQVElementTest, WindowTitleIsCentredOnTheTopRow)
{
    const FLinearColor Border(0.0f, 0.5f, 1.0f, 1.0f);
    const FLinearColor TitleColor(1.0f, 0.0f, 0.0f, 1.0f);
    UQVWindowElement* Window = AddElement<UQVWindowElement>(Screen);
    Place(Window, 0, 2, 20, 5);
    FQuorvinBoxElementOptions Options;
    Options.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
    Options.BorderColor = Border;
    Window->SetBoxOptions(Options);
    Window->WindowTitleColor = TitleColor;
    AddChild(Window, TEXT("Content"));
    Frame();
    const TSharedRef<FQVBufferProbe> Cells = Probe();
    const auto At = [&Cells](int32 X, int32 Y) { return Cells->TopCells[Y * Cells->Width + X]; };
    FString Row;
    for (int32 X = 7; X < 13; ++X)
    {
        Row.AppendChar(static_cast<TCHAR>(At(X, 2).Glyph));
        EXPECT_EQ(At(X, 2).FGColor, TitleColor);
        EXPECT_EQ(At(X, 2).BGColor, Border);
    }
    EXPECT_EQ(Row, TEXT("WINDOW"));
    EXPECT_NE(At(6, 2).Glyph, TEXT('W'));

    // A title wider than the window starts left of it and is cut by the window's edges.
    Window->WindowTitle = TEXT("LONGTITLE");
    Place(Window, 5, 2, 4, 3);
    Frame();
    FString Cut;
    for (int32 X = 4; X < 10; ++X)
    {
        const FQuorvinCell Cell = CellAt(X, 2);
        Cut.AppendChar(Cell.Glyph >= TEXT('A') && Cell.Glyph <= TEXT('Z') ? static_cast<TCHAR>(Cell.Glyph) : TEXT('.'));
    }
    EXPECT_EQ(Cut, TEXT(".NGTI."));

    // The title is centred in the width left inside the margins, rounding down: a margin of two
    // columns on the left of 21 leaves 19, so "WINDOW" starts 6 columns into the draw rect.
    Window->WindowTitle = TEXT("WINDOW");
    Window->SetMargin(FQVIntMargin(2, 0, 0, 0));
    Place(Window, 0, 2, 19, 3);
    Frame();
    EXPECT_NE(CellAt(7, 2).Glyph, TEXT('W'));
    EXPECT_EQ(CellAt(8, 2).Glyph, TEXT('W'));
    EXPECT_EQ(CellAt(13, 2).Glyph, TEXT('W'));
}

TEST_F(FQVElementTest, WindowLeavesItsParentWithItsLastChild)
{
    UQVWindowElement* Window = AddElement<UQVWindowElement>(Screen);
    UQVRecordingScreenObject* A = AddChild(Window, TEXT("A"));
    UQVRecordingScreenObject* B = AddChild(Window, TEXT("B"));
    Frame();
    EXPECT_TRUE(Window->RemoveScreenObject(A));
    EXPECT_EQ(Window->GetParentScreenObject(), Screen);
    B->MakeOrphan();
    EXPECT_EQ(Window->GetParentScreenObject(), nullptr);
    EXPECT_FALSE(Screen->GetChildScreenObjects(false).Contains(Window));
    EXPECT_TRUE(Window->IsOrphan());
}
