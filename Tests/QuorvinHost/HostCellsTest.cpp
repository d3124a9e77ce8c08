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

// The cells written never hold a lone UTF-16 half: a cell that holds one (text that put each half
// of a pair in a cell of its own) is written as U+FFFD; codes beyond 16 bits stay as they are.
TEST(HostCellsTest, TheJsonWritesALoneHalfAsAReplacementCharacter)
{
    struct FCase
    {
        int32 Glyph;
        int32 Written;
    };
    const FCase Cases[] = {
        {'a', 'a'},       {0xD7FF, 0xD7FF}, {0xD800, 0xFFFD}, {0xD83D, 0xFFFD}, {0xDBFF, 0xFFFD},   {0xDC00, 0xFFFD},
        {0xDE00, 0xFFFD}, {0xDFFF, 0xFFFD}, {0xE000, 0xE000}, {0xFFFD, 0xFFFD}, {0x1F600, 0x1F600},
    };
    FQVCellSnapshot Snapshot;
    Snapshot.Rows = 1;
    FString Cells;
    for (const FCase& Case : Cases)
    {
        Cells += FString::Printf(TEXT("%s[%d,\"123456\",\"000000\"]"), Snapshot.Glyphs.IsEmpty() ? TEXT("") : TEXT(","), Case.Written);
        Snapshot.Glyphs.Add(Case.Glyph);
        Snapshot.Foreground.Add(FColor(0x12, 0x34, 0x56));
        Snapshot.Background.Add(FColor(0, 0, 0));
    }
    Snapshot.Columns = Snapshot.Glyphs.Num();
    const FString Expected = FString::Printf(TEXT("{\"columns\":%d,\"rows\":1,\"cursor\":[0,2],\"cells\":[[%s]]}\n"), Snapshot.Columns, *Cells);
    EXPECT_EQ(Snapshot.ToJson(FIntPoint(2, 0)), Expected);
}
