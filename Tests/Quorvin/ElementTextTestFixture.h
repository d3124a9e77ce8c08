#pragma once

// Text elements in a scene: the root screen with its stepped worker (ScreenObjectSceneFixture.h),
// elements placed top-left, ticks with a chosen frame time, and the cells read back as text.

#include "QuadTree/QVIntRectQuadTree.h"
#include "ScreenObjectSceneFixture.h"

class FQVElementTextTest : public FQVSceneTest
{
protected:
    /** A new element of class T added to Parent (the root screen by default), placed top-left. */
    template <typename T>
    T* AddElement(UQuorvinScreenObject* Parent = nullptr, int32 SubLayer = 0)
    {
        T* Element = NewObject<T>();
        EXPECT_TRUE((Parent != nullptr ? Parent : Screen)->AddScreenObject(Element, SubLayer));
        Element->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
        Element->SetVerticalAlign(EQuorvinVerticalAlign::Top);
        return Element;
    }

    /** Auto height, and a fixed inner width (Width 0: Auto width as well). */
    static void SizeTo(UQuorvinScreenObject* Element, int32 Width)
    {
        Element->SetHorizontalSizingMode(Width > 0 ? EQuorvinSizingMode::Fixed : EQuorvinSizingMode::Auto);
        Element->SetFixedSize(FIntPoint(Width, 1));
        Element->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    }

    /** One frame whose tick walk takes DeltaTime seconds: walks, submit and one worker iteration. */
    void Tick(float DeltaTime)
    {
        NextFrame();
        Screen->ScreenObjectTick(DeltaTime, TermRect());
        FQVIntRectQuadTree Occlusion(OcclusionArea());
        Screen->Render(false, Occlusion);
        Submit();
    }

    /** The top cell at (X, Y) of the buffer as it is now. */
    FQuorvinCell CellAt(int32 X, int32 Y)
    {
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        return Cells->TopCells[Y * Cells->Width + X];
    }

    /** '#' where a cell has a visible background, '.' elsewhere; rows end with '|'. */
    FString Backgrounds(int32 W, int32 H)
    {
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        FString Text;
        for (int32 Y = 0; Y < H; ++Y)
        {
            for (int32 X = 0; X < W; ++X)
            {
                const FQuorvinCell& Cell = Cells->TopCells[Y * Cells->Width + X];
                Text.AppendChar(!Cell.bEmpty && Cell.BGColor.A > 0.0f ? TEXT('#') : TEXT('.'));
            }
            Text.AppendChar(TEXT('|'));
        }
        return Text;
    }
};
