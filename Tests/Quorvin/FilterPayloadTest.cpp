// Filter payloads as the layers call them: stack order for stored, clipped and rectangle writes.

#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

/** [inherited A, own B (newest), own C], lent to a layer of a 10 x 5 buffer. */
class FilterPayloadStack : public ::testing::Test
{
protected:
    // Each recording payload appends to the one Log, so the order of its entries shows the order
    // in which the layer walked the stack; Stack[0] is A and Stack[2] is C.
    FilterPayloadStack() : Rig(10, 5)
    {
        Layer = Rig.Layer(Chain({{1, 0}}));
        for (const TCHAR* Name : {TEXT("A"), TEXT("B"), TEXT("C")})
        {
            Stack.Add(MakeShared<FQVRecordingFilterPayload>(Name, &Log));
        }
        // The layer only borrows the array through a raw pointer, so Stack must stay alive for as
        // long as the layer may write through it.
        Layer->LentFilterPayloads = &Stack;
    }
    // Clearing the pointer here, before the members are destroyed, keeps the layer from holding
    // the address of a freed array.
    ~FilterPayloadStack() override { Layer->LentFilterPayloads = nullptr; }

    FQVCellBufferRig Rig;
    FQVCellBufLayerBase* Layer = nullptr;
    TArray<FString> Log;
    TArray<TSharedPtr<FQVFilterPayload>> Stack;
};
} // namespace

TEST_F(FilterPayloadStack, StoredCellsPassTheStackLastToFirst)
{
    EXPECT_TRUE(Rig.Put(Layer, 1, 1, MakeCell('A', Red, White)));
    EXPECT_EQ(Log, (TArray<FString>{TEXT("cell C"), TEXT("cell B"), TEXT("cell A")}));
}

TEST_F(FilterPayloadStack, ClippedCellsAreReportedFirstToLast)
{
    // Hidden overflow with a rect of (0, 0, 2, 2) puts column 5 outside the drawable area, so the
    // write is clipped and SetCell returns false. Every payload still hears of it, but in the
    // opposite order to stored cells.
    FQVDrawOverflowData Hidden;
    Hidden.OverflowMode = EQuorvinOverflowMode::Hidden;
    Hidden.Rect = FQVIntRect(0, 0, 2, 2);
    FQuorvinCell Empty;
    FIntPoint Coordinate(5, 1);
    EXPECT_FALSE(Layer->SetCell(Empty, Coordinate, {Hidden})) << "empty cells are reported too";
    EXPECT_EQ(Log, (TArray<FString>{TEXT("clipped A"), TEXT("clipped B"), TEXT("clipped C")}));
}

TEST_F(FilterPayloadStack, RectanglesPassTheStackLastToFirstAndKeepWhatTheLastLeaves)
{
    // The casts hold because the fixture built every entry as an FQVRecordingFilterPayload; A is
    // set to tint White and C to tint Red, while B leaves colours alone.
    static_cast<FQVRecordingFilterPayload*>(Stack[0].Get())->bTint = true;
    static_cast<FQVRecordingFilterPayload*>(Stack[0].Get())->Tint = White;
    static_cast<FQVRecordingFilterPayload*>(Stack[2].Get())->bTint = true;
    static_cast<FQVRecordingFilterPayload*>(Stack[2].Get())->Tint = Red;
    EXPECT_TRUE(Layer->AddFastRect(FQVIntRect(0, 0, 3, 3), Red, Red, 0));
    EXPECT_EQ(Log, (TArray<FString>{TEXT("rect C"), TEXT("rect B"), TEXT("rect A")}));
    // C is called first and turns the background Red, and A is called last and turns it White; the
    // stored White shows that the result of the last payload is the one kept.
    EXPECT_EQ(Layer->GetRects(false)[0].BGColor, White);
}

TEST(FilterPayload, TheBaseChangesNothing)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}));
    // Plain base payloads stand in for filters that override nothing, so the cell and the
    // rectangle must come out exactly as they were written.
    TArray<TSharedPtr<FQVFilterPayload>> Stack = {MakeShared<FQVFilterPayload>(), MakeShared<FQVFilterPayload>()};
    Layer->LentFilterPayloads = &Stack;
    const FQuorvinCell Original = MakeCell('Z', Red, White, 4);
    Rig.Put(Layer, 3, 2, Original);
    Layer->AddFastRect(FQVIntRect(1, 1, 4, 4), White, Red, 2);
    // Cleared before the checks, since Stack is local to this test and the layer must not keep its
    // address.
    Layer->LentFilterPayloads = nullptr;

    const FQuorvinCell* Stored = Layer->GetCell(FIntPoint(3, 2), false);
    ASSERT_NE(Stored, nullptr);
    EXPECT_EQ(Stored->Glyph, Original.Glyph);
    EXPECT_EQ(Stored->BGColor, Original.BGColor);
    EXPECT_EQ(Stored->FGColor, Original.FGColor);
    EXPECT_EQ(Stored->ZIndex, Original.ZIndex);
    const TArray<FQVFastRect> Rects = Layer->GetRects(false);
    ASSERT_EQ(Rects.Num(), 1);
    EXPECT_EQ(Rects[0].Rect, FQVIntRect(1, 1, 4, 4));
    EXPECT_EQ(Rects[0].FGColor, White);
    EXPECT_EQ(Rects[0].BGColor, Red);
}
