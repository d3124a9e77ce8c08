#pragma once

// Payloads and helpers for screen worker tests: a terminal of Columns x Rows, payloads that paint
// one cell on their own object's layer, and the frame result read back as text.

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferOperationPayload.h"
#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "Rendering/QVRenderData.h"
#include "Structs/QVTermMetrics.h"
#include "Themes/QuorvinTheme.h"

#include <atomic>
#include <functional>
#include <string>

namespace QVScreenWorkerTest
{
constexpr int32 RootID = 31;
constexpr int32 Columns = 20;
constexpr int32 Rows = 6;

/** The plugin's default font, loaded from the content folder. */
UFont* LoadDefaultFont();
/** A valid theme with the default font, size 16 and a transparent background. */
FQuorvinTheme MakeTheme(int32 FontSize = 16);

/** The layer of ObjectID below the root screen. */
FQVLayerKeyChain ObjectChain(int32 ObjectID);
/** Metrics of a Columns x Rows terminal laid out with CellSize. */
FQVTermMetrics Metrics(const FIntPoint& CellSize, const FIntPoint& TermSize = FIntPoint(Columns, Rows));

/** Addresses Payload to ObjectID's own layer over a terminal of TermSize cells. */
void Address(FQVCellBufferPayload& Payload, int32 ObjectID, const FIntPoint& TermSize = FIntPoint(Columns, Rows));

/** Paints (X, Y) with Glyph on an opaque background on ObjectID's own layer. */
TSharedRef<FQVSetCellsPayload> Paint(int32 ObjectID, int32 X, int32 Y, int32 Glyph = 'A',
                                     const FLinearColor& BG = FLinearColor::Red);
/** A layer operation on ObjectID's layer. */
TSharedRef<FQVCellBufferOperationPayload> LayerOp(int32 ObjectID, EQuorvinCellBufferOperation Operation);

/** Row Y of a result's backgrounds: '#' for a painted cell, '.' for a transparent one. */
std::string Row(const FQVRenderData& Result, int32 Y = 0, int32 Width = 8);

/** Advances the engine frame counter by one and returns the new frame. */
uint64 NextFrame();

/** A set-cells payload that runs a hook when the worker applies it and counts live instances. */
class FQVHookedPayload : public FQVSetCellsPayload
{
public:
    FQVHookedPayload() { ++NumAlive; }
    FQVHookedPayload(const FQVHookedPayload& Other) : FQVSetCellsPayload(Other), OnApply(Other.OnApply) { ++NumAlive; }
    virtual ~FQVHookedPayload() override { --NumAlive; }

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override
    {
        ++NumApplied;
        if (OnApply)
        {
            OnApply();
        }
        FQVSetCellsPayload::OnDispatch(Buffer, Layer);
    }

    std::function<void()> OnApply;
    static std::atomic<int32> NumAlive;
    static std::atomic<int32> NumApplied;
};

/** Like Paint, as a hooked payload. */
TSharedRef<FQVHookedPayload> HookedPaint(int32 ObjectID, int32 X, int32 Y);
} // namespace QVScreenWorkerTest
