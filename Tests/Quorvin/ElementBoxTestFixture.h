#pragma once

// Boxes, windows and grids in a scene: a root screen with a stepped worker over a 20 x 10
// terminal, elements placed below it, children that paint a glyph over their whole draw rectangle,
// and the drawn cells read back from the worker's cell buffer.

#include "InputCoreTypes.h"
#include "ScreenObjectSceneFixture.h"
#include "ScreenObjects/Elements/QVBoxElement.h"

class FQVElementTest : public FQVSceneTest
{
protected:
    /** A new element of class T added to Parent, not placed. */
    template <typename T>
    T* AddElement(UQuorvinScreenObject* Parent, int32 SubLayer = 0)
    {
        T* Element = NewObject<T>();
        EXPECT_TRUE(Parent->AddScreenObject(Element, SubLayer));
        return Element;
    }

    /** A box in Mode at (X, Y) of the terminal, W x H cells. */
    UQVBoxElement* AddBox(EQuorvinChildLayoutMode Mode, int32 X, int32 Y, int32 W, int32 H)
    {
        UQVBoxElement* Box = AddElement<UQVBoxElement>(Screen);
        Box->SetChildLayoutMode(Mode);
        Place(Box, X, Y, W, H);
        return Box;
    }

    /**
     * A child of Box sized Mode along the layout axis (Fixed at Extent cells, or Fill), filling
     * the other axis; when Glyph is set it paints Glyph over its whole draw rectangle.
     */
    UQVRecordingScreenObject* AddLine(UQuorvinScreenObject* Box, bool bHorizontal, EQuorvinSizingMode Mode,
                                      int32 Extent, int32 Glyph = 0)
    {
        UQVRecordingScreenObject* Child = AddChild(Box, FString::Printf(TEXT("C%d"), Box->GetNumChildScreenObjects()),
                                                   Box->GetNumChildScreenObjects());
        if (bHorizontal)
        {
            Child->SetHorizontalSizingMode(Mode);
        }
        else
        {
            Child->SetVerticalSizingMode(Mode);
        }
        Child->SetFixedSize(bHorizontal ? FIntPoint(Extent, 1) : FIntPoint(1, Extent));
        if (Glyph != 0)
        {
            Child->Draw = [Glyph](UQVRecordingScreenObject& Self)
            {
                FQuorvinStringStyle Style;
                const FIntPoint Size = Self.GetDrawSize();
                for (int32 Y = 0; Y < Size.Y; ++Y)
                {
                    for (int32 X = 0; X < Size.X; ++X)
                    {
                        Self.SetCell(Glyph, Style, FQVCoord(X, Y), 0, false);
                    }
                }
            };
        }
        return Child;
    }

    /** A vertical box at the terminal's top-left, W x H, with N one-row children painting 'A', 'B', ... */
    UQVBoxElement* AddScrollingList(int32 W, int32 H, int32 N)
    {
        UQVBoxElement* Box = AddBox(EQuorvinChildLayoutMode::Vertical, 0, 0, W, H);
        Box->SetScrollEnabled(true, false);
        for (int32 Index = 0; Index < N; ++Index)
        {
            AddLine(Box, false, EQuorvinSizingMode::Fixed, 1, TEXT('A') + Index);
        }
        return Box;
    }

    /** The top cell at (X, Y) of the terminal, as the worker's cell buffer holds it now. */
    FQuorvinCell CellAt(int32 X, int32 Y)
    {
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        return Cells->TopCells[Y * Cells->Width + X];
    }

    static FQVKeyEvent Key(const FKey& InKey, bool bCtrl = false, bool bAlt = false)
    {
        FQVModifierKeys Modifiers;
        Modifiers.bLeftCtrl = bCtrl;
        Modifiers.bLeftAlt = bAlt;
        return FQVKeyEvent(InKey, 0, 0, false, Modifiers);
    }

    static FPointerEvent Wheel(float Delta)
    {
        return FPointerEvent(0, FVector2D::ZeroVector, FVector2D::ZeroVector, TSet<FKey>(), FKey(), Delta,
                             FModifierKeysState());
    }
};
