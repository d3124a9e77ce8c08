#pragma once

// Screen-object trees of recording objects below a root object hosted by a real widget, with the
// shared event and payload log, and a real cell buffer into which the payloads that would reach
// the root screen's worker are applied.

#include "CoreGlobals.h"
#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "Support/CellBufferTestSupport.h"
#include "Support/QVRecordingScreenObject.h"
#include "UObject/UObjectGlobals.h"
#include "UserWidgets/QuorvinWidget.h"

#include <gtest/gtest.h>

/** The texts as an array of strings, for comparing event logs. */
inline TArray<FString> Strings(std::initializer_list<const TCHAR*> Texts)
{
    TArray<FString> Result;
    for (const TCHAR* Text : Texts)
    {
        Result.Add(Text);
    }
    return Result;
}

/** Fixed size W x H and offset (X, Y) inside the parent's child bounds, top-left aligned. */
inline void QVPlaceObject(UQuorvinScreenObject* Object, int32 X, int32 Y, int32 W, int32 H)
{
    Object->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    Object->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    Object->SetFixedSize(FIntPoint(W, H));
    Object->SetOffset(FIntPoint(X, Y));
}

class FQVScreenObjectTest : public ::testing::Test
{
public:
    static constexpr int32 Columns = 20;
    static constexpr int32 Rows = 10;

protected:
    virtual void SetUp() override
    {
        Widget = NewObject<UQuorvinWidget>();
        Widget->AddToRoot();
        Root = MakeRootObject(TEXT("R"));
        Log.Clear();
    }

    virtual void TearDown() override
    {
        for (UObject* Object : Rooted)
        {
            Object->RemoveFromRoot();
        }
        Widget->RemoveFromRoot();
        CollectGarbage();
    }

    /** A detached recording object writing into the test's log. */
    UQVRecordingScreenObject* Make(const FString& Label)
    {
        UQVRecordingScreenObject* Object = NewObject<UQVRecordingScreenObject>();
        Object->Log = &Log;
        Object->Label = Label;
        return Object;
    }

    /** A root object hosted by the widget, kept alive by the root set, covering the terminal. */
    UQVRecordingScreenObject* MakeRootObject(const FString& Label)
    {
        UQVRecordingScreenObject* Object = Make(Label);
        Object->AddToRoot();
        Rooted.Add(Object);
        Object->MakeRoot();
        Object->ScreenObjectInit(Widget);
        Object->UpdateScreenRect(FQVIntRect(0, 0, Columns, Rows), true);
        return Object;
    }

    /** A new object added to Parent with SubLayer; fails the test when it is not added. */
    UQVRecordingScreenObject* AddChild(UQuorvinScreenObject* Parent, const FString& Label, int32 SubLayer = 0)
    {
        UQVRecordingScreenObject* Child = Make(Label);
        EXPECT_TRUE(Parent->AddScreenObject(Child, SubLayer));
        return Child;
    }

    /** Dispatches one cell with Glyph at (X, Y) relative to Object's draw rectangle. */
    static void DrawCell(UQuorvinScreenObject* Object, int32 Glyph, int32 X, int32 Y)
    {
        TSharedRef<FQVSetCellsPayload> Payload = Object->MakePayload<FQVSetCellsPayload>(0, false);
        Payload->Cells.Add(FQVSetCellsEntry(
            FQVCoord(X, Y), QVCellBufferTest::MakeCell(Glyph, FLinearColor::Black, FLinearColor::White)));
        Object->DispatchPayload(Payload);
    }

    /**
     * Applies, in order, the logged payloads that would reach the worker of Root (those made by
     * objects below it), as the worker does: stamp, prepare, deploy. Clears the payload log.
     */
    void ApplyPayloads(FQuorvinCellBuffer& Buffer)
    {
        for (const FQVPayloadRecord& Record : Log.Payloads)
        {
            if (Record.RootID != Root->GetRootID().GetID())
            {
                continue;
            }
            Record.Payload->FrameNumber = Record.Frame;
            Record.Payload->Prepare(Record.Frame);
            Record.Payload->Deploy(Buffer);
        }
        Log.Payloads.Empty();
    }

    static void NextFrame() { GFrameCounter.fetch_add(1); }

    FQVScreenObjectLog Log;
    UQuorvinWidget* Widget = nullptr;
    UQVRecordingScreenObject* Root = nullptr;
    TArray<UObject*> Rooted;
};

/** A real cell buffer whose root layer belongs to the fixture's root object. */
struct FQVScreenObjectBuffer
{
    explicit FQVScreenObjectBuffer(int32 RootID) : Owner(RootID)
    {
        Owner.Theme.BGColor = FLinearColor::Transparent;
        Buffer.Resize(FQVScreenObjectTest::Columns, FQVScreenObjectTest::Rows);
    }

    int32 GlyphAt(int32 X, int32 Y) { return Buffer.GetTopCell(FIntPoint(X, Y), {}).Glyph; }

    FQVTestCellBufferOwner Owner;
    FQuorvinCellBuffer Buffer{&Owner, nullptr};
};
