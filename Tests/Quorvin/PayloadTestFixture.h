#pragma once

// A real cell buffer that payload tests deploy into, with helpers that read it back through the
// buffer's top-cell queries and its flattened dump.

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CellBuffer/QVCellBufferDump.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "Support/QVTestCellBufferOwner.h"
#include "Themes/QuorvinTheme.h"

#include <gtest/gtest.h>

#include <typeinfo>

class FQVPayloadTest : public ::testing::Test
{
protected:
    static constexpr int32 RootID = 7;
    static constexpr int32 ObjectID = 11;
    static constexpr int32 Columns = 20;
    static constexpr int32 Rows = 10;

    virtual void SetUp() override
    {
        Owner.Theme.BGColor = FLinearColor::Transparent;
        ASSERT_TRUE(Buffer.Resize(Columns, Rows));
    }

    /** Root screen link, then the drawing object's link with Key. */
    static FQVLayerKeyChain ObjectChain(int32 InObjectID = ObjectID, int32 Key = 0)
    {
        FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, RootID, 0));
        Chain.AddKey(FQVLayerKeyLink(RootID, InObjectID, Key));
        return Chain;
    }

    /** A payload of the drawing object, drawing relative to DrawRect over the whole screen. */
    template <typename T>
    TSharedRef<T> Make(const FQVIntRect& DrawRect = FQVIntRect(0, 0, Columns, Rows))
    {
        TSharedRef<T> Payload = MakeShared<T>();
        Payload->RootID = FQuorvinID(RootID);
        Payload->ScreenObjectID = FQuorvinID(ObjectID);
        Payload->LayerKeyChain = ObjectChain();
        Payload->DrawRect = DrawRect;
        Payload->ClippedDrawRect = DrawRect;
        Payload->ScreenRect = DrawRect;
        Payload->LayerSettings.DrawRect = FQVIntRect(0, 0, Columns, Rows);
        Payload->LayerSettings.ClippedDrawRect = FQVIntRect(0, 0, Columns, Rows);
        return Payload;
    }

    /** What the worker does with a queued payload: stamp, prepare, deploy. */
    void Apply(FQVCellBufferPayload& Payload)
    {
        Payload.FrameNumber = Frame;
        Payload.Prepare(Frame);
        Payload.Deploy(Buffer);
    }

    FQuorvinCell Top(int32 X, int32 Y) { return Buffer.GetTopCell(FIntPoint(X, Y), {}); }

    FQVCellBufLayerBase* ObjectLayer(int32 InObjectID = ObjectID)
    {
        FQVCellBufLayerBase* Root = Buffer.GetRootLayer();
        return Root != nullptr ? Root->GetLayer(ObjectChain(InObjectID)) : nullptr;
    }

    /**
     * The top cells of the W x H area at the origin, one text row per cell row: '.' where nothing
     * is, '#' for a cell or rectangle without glyph, else the glyph.
     */
    FString Grid(int32 W, int32 H)
    {
        FString Text;
        for (int32 Y = 0; Y < H; ++Y)
        {
            for (int32 X = 0; X < W; ++X)
            {
                const FQuorvinCell Cell = Top(X, Y);
                Text.AppendChar(Cell.bEmpty ? TEXT('.') : Cell.Glyph == 0 ? TEXT('#') : static_cast<TCHAR>(Cell.Glyph));
            }
            Text.AppendChar(TEXT('|'));
        }
        return Text;
    }

    FString FlattenedText()
    {
        Buffer.Flatten();
        return QVCellBufferDump::ToPlainText(Buffer);
    }

    FQVTestCellBufferOwner Owner{RootID};
    FQuorvinCellBuffer Buffer{&Owner, nullptr};
    uint64 Frame = 100;
};

/** Clone gives a separate object of the same class with the same cost. */
inline void ExpectFaithfulClone(const FQVCellBufferPayload& Original)
{
    const TSharedPtr<FQVCellBufferPayload> Copy = Original.Clone();
    ASSERT_TRUE(Copy.IsValid());
    const FQVCellBufferPayload& CopyRef = *Copy;
    EXPECT_EQ(typeid(CopyRef), typeid(Original));
    EXPECT_NE(&CopyRef, &Original);
    EXPECT_EQ(CopyRef.GetCost(), Original.GetCost());
}

inline std::string ToStd(const FString& Text)
{
    return Text.ToUTF8();
}
