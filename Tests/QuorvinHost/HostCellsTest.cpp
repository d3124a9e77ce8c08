// The host's request for the visible cells (--cells-out) reads a flattened buffer; the changes it
// flattens must still reach the frame result the worker builds after it, or the terminal's image
// would keep showing the screen from before them while the cells written show them. A reading of
// a buffer with nothing new leads to a frame result too: a terminal that never drew gets an image.

#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "CellBuffer/QVCellSnapshot.h"
#include "CellBuffer/QuorvinCellBuffer.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32 RootID = 1;

TSharedRef<FQVBoxPayload> MakeBox(const FQVIntRect& Rect)
{
    TSharedRef<FQVBoxPayload> Box = MakeShared<FQVBoxPayload>();
    Box->RootID = FQuorvinID(RootID);
    Box->ScreenObjectID = FQuorvinID(2);
    Box->LayerKeyChain = FQVLayerKeyChain(FQVLayerKeyLink(RootID, RootID, 0));
    Box->LayerKeyChain.AddKey(FQVLayerKeyLink(RootID, 2, 0));
    for (FQVIntRect* Target : {&Box->DrawRect, &Box->ClippedDrawRect, &Box->ScreenRect, &Box->LayerSettings.DrawRect,
                               &Box->LayerSettings.ClippedDrawRect})
    {
        *Target = Rect;
    }
    Box->Rect = FQVIntRect(0, 0, Rect.Width(), Rect.Height());
    Box->BoxOptions.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
    Box->BoxOptions.BackgroundColor = FLinearColor(0.0f, 0.0f, 0.5f);
    Box->ForegroundColor = FLinearColor::White;
    return Box;
}
} // namespace

TEST(HostCellsTest, ReadingTheCellsLeavesTheirChangesForTheNextFrameResult)
{
    FQuorvinCellBuffer Buffer(nullptr, nullptr);
    Buffer.Resize(20, 6);
    MakeBox(FQVIntRect(0, 0, 10, 4))->Deploy(Buffer);

    TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
    FQVCellSnapshotPayload Request(Snapshot, FLinearColor::Black);
    Request.OnLayerMissing(Buffer);

    ASSERT_TRUE(Snapshot->bReady.load());
    ASSERT_EQ(Snapshot->Columns, 20);
    EXPECT_EQ(Snapshot->Glyphs[0], 0x250C) << "the box's corner is read";
    // The worker's own flatten after the request still finds the box to publish.
    EXPECT_TRUE(Buffer.Flatten());
    EXPECT_FALSE(Buffer.Flatten());
    TSharedPtr<FQVCellSnapshot> Again = MakeShared<FQVCellSnapshot>();
    FQVCellSnapshotPayload(Again, FLinearColor::Black).OnLayerMissing(Buffer);
    EXPECT_EQ(Again->Glyphs, Snapshot->Glyphs);
    EXPECT_TRUE(Buffer.Flatten());
}
