#pragma once

// A cell buffer with an owner the test drives, and helpers for chains, cells and pixels.

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "CellBuffer/QuorvinMultiLayer.h"
#include "Filters/QVFilterPayload.h"
#include "Support/QVTestCellBufferOwner.h"
#include "Themes/QuorvinTheme.h"

/** Draws the test chain links: root screen RootID with the object identifiers given. */
namespace QVCellBufferTest
{
constexpr int32 RootID = 7;
constexpr int32 RootObjectID = 100;

/** The root screen's own chain: one link {RootID, RootObjectID, key 0}. */
FQVLayerKeyChain RootChain(int32 InRootID = RootID);
/** RootChain followed by one link per (object identifier, key) pair. */
FQVLayerKeyChain Chain(std::initializer_list<TPair<int32, int32>> ObjectsAndKeys, int32 InRootID = RootID);

/** A drawn cell: glyph, background, foreground, z-index. */
FQuorvinCell MakeCell(int32 Glyph, const FLinearColor& BG, const FLinearColor& FG, int32 ZIndex = 0);

/** Settings that clip nothing: the draw rects cover Width x Height. */
FQVCellBufLayerSettings OpenSettings(int32 Width, int32 Height,
                                     EQuorvinLayerWriteMode WriteMode = EQuorvinLayerWriteMode::ClearEveryFrame);

/** The 8-bit pixel at (X, Y) as B, G, R, A bytes. */
FColor ColorAt(const FQVPixelBuffer& Buffer, int32 X, int32 Y);
/** The float pixel at (X, Y). */
FLinearColor FloatAt(const FQVPixelBuffer& Buffer, int32 X, int32 Y);

/** Whether two pixel buffers hold the same size and bytes. */
bool SamePixels(const FQVPixelBuffer& A, const FQVPixelBuffer& B);
} // namespace QVCellBufferTest

/** A buffer of Width x Height with an owner and a font atlas that holds the test font. */
class FQVCellBufferRig
{
public:
    FQVCellBufferRig(int32 Width, int32 Height, bool bWithFont = false);

    /** The layer of Chain, made with open settings and applied for frame Frame. */
    FQVCellBufLayerBase* Layer(const FQVLayerKeyChain& Chain, uint64 Frame = 1,
                               EQuorvinLayerWriteMode WriteMode = EQuorvinLayerWriteMode::ClearEveryFrame);
    FQVCellBufMultiLayer* Multi(const FQVLayerKeyChain& Chain) { return static_cast<FQVCellBufMultiLayer*>(Layer(Chain)); }

    /** Stores Cell at (X, Y) in Target without overflow levels. */
    bool Put(FQVCellBufLayerBase* Target, int32 X, int32 Y, FQuorvinCell Cell);

    FQVTestCellBufferOwner Owner;
    FQuorvinFontAtlas Atlas;
    FQuorvinCellBuffer Buffer;
};

/** A filter payload that writes its name into a shared log for every call and can tint cells. */
struct FQVRecordingFilterPayload : public FQVFilterPayload
{
    FQVRecordingFilterPayload(const FString& InName, TArray<FString>* InLog) : Name(InName), Log(InLog) {}

    virtual void OnCellClipped(FQuorvinCellBuffer* Buffer, const FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Log->Add(TEXT("clipped ") + Name);
    }
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor,
                                 FLinearColor& BGColor) override
    {
        Log->Add(TEXT("rect ") + Name);
        if (bTint)
        {
            BGColor = Tint;
        }
    }
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Log->Add(TEXT("cell ") + Name);
        if (bTint)
        {
            Cell.BGColor = Tint;
        }
    }

    FString Name;
    TArray<FString>* Log;
    bool bTint = false;
    FLinearColor Tint = FLinearColor::Transparent;
};
