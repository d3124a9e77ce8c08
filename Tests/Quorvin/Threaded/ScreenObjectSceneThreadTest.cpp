// A screen-object tree drawing frame after frame through a real screen worker thread, checked under
// ThreadSanitizer: payloads made on the game thread are applied on the worker, and what the worker
// publishes is read back on the game thread.

#include "ScreenObjectSceneFixture.h"

namespace
{
using FSceneThreadTest = FQVSceneTest;
}

TEST_F(FSceneThreadTest, ATreeRedrawsAcrossManyFramesOnTheWorkerThread)
{
    TArray<UQVRecordingScreenObject*> Painters;
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Painters.Add(AddPainter(Screen, FString::Printf(TEXT("P%d"), Index), 'a' + Index, {FIntPoint(Index, 0)}));
    }
    int32 Results = 0;
    for (int32 FrameIndex = 0; FrameIndex < 30; ++FrameIndex)
    {
        // One painter moves its cell down a row each frame; the others stay as they were drawn.
        UQVRecordingScreenObject* Moving = Painters[FrameIndex % Painters.Num()];
        const int32 Column = FrameIndex % Painters.Num();
        const int32 Row = 1 + FrameIndex / Painters.Num();
        Moving->Draw = [Column, Row](UQVRecordingScreenObject& Self) {
            FQuorvinStringStyle Style;
            Self.SetCell('a' + Column, Style, FQVCoord(Column, Row), 0, false);
        };
        Moving->MarkRenderDirty();
        Results += Frame().IsValid() ? 1 : 0;
    }
    EXPECT_EQ(Results, 30);
    const TSharedRef<FQVBufferProbe> Cells = Probe();
    for (int32 Column = 0; Column < Painters.Num(); ++Column)
    {
        EXPECT_EQ(Cells->TopCells[5 * Cells->Width + Column].Glyph, 'a' + Column);
        EXPECT_TRUE(Cells->TopCells[Column].bEmpty) << "each layer was cleared when its object redrew";
    }
}
