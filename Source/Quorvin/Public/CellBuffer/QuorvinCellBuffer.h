#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVCellBufLayerSettings.h"
#include "CellBuffer/QVGlyphKey.h"
#include "CellBuffer/QVLayerChainNode.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CellBuffer/QuorvinCell.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "LayerKey/QVLayerKey.h"
#include "Structs/QVFastRect.h"
#include "QuorvinCellBuffer.generated.h"

class FQVPixelBuffer;
class FQuorvinFontAtlas;
class FQVScreenWorker;
struct FQuorvinTheme;

UENUM(BlueprintType, meta = (ToolTip = "CellBuffer mode"))
enum class EQuorvinCellBufferMode : uint8
{
    MultiLayer = 0,
    SingleLayer = 1,
    END = 2 UMETA(Hidden),
};

UENUM(BlueprintType)
enum class EQuorvinSpecialScreenMode : uint8
{
    None = 0,
    ReverseVideo = 1,
};

/** A glyph write deferred by a compositing slice to the worker thread. */
struct QUORVIN_API FQVCellGlyphWrite
{
    FIntPoint Coord = FIntPoint(0, 0);
    FQVGlyphKey Key;
    /** The composited foreground, not yet multiplied by its alpha. */
    FLinearColor Foreground = FLinearColor::Transparent;
};

/** The output of one compositing slice, applied on the worker thread. */
struct QUORVIN_API FQVFlattenSliceResult
{
    TArray<FQVCellGlyphWrite> GlyphWrites;
    /** Positions that show no glyph. */
    TArray<FIntPoint> GlyphErases;
};

/**
 * The terminal's screen memory: a tree of layers that payloads draw into, and five per-cell pixel
 * buffers (one pixel per terminal cell, index y * Width + x) that Flatten composites the changed
 * positions into. Used on its screen worker's thread; only the compositing slices of Flatten run
 * on pool threads, each over its own positions.
 */
class QUORVIN_API FQuorvinCellBuffer
{
public:
    static constexpr int32 NumFlattenSlices = 8;

    FQuorvinCellBuffer(FQVScreenWorker* InOwner, FQuorvinFontAtlas* InFontAtlas);
    ~FQuorvinCellBuffer();

    FQuorvinCellBuffer(const FQuorvinCellBuffer&) = delete;
    FQuorvinCellBuffer& operator=(const FQuorvinCellBuffer&) = delete;

    // Life cycle and settings.
    /** Takes a new size, empties every layer and makes cleared pixel buffers; false when refused or unchanged. */
    bool Resize(int32 NewWidth, int32 NewHeight);
    /** Hard-resets the layer tree, clears the pixel buffers and forgets every change. */
    void Clear();
    void SetMode(EQuorvinCellBufferMode NewMode);
    EQuorvinCellBufferMode GetMode() const { return Mode; }
    void SetSpecialScreenMode(EQuorvinSpecialScreenMode NewMode);
    EQuorvinSpecialScreenMode GetSpecialScreenMode() const { return SpecialScreenMode; }
    void OnThemeChanged(const FQuorvinTheme& Theme);
    bool IsWorkerStopRequested() const;
    void CreateDataBuffers();
    void ResetRenderData();
    uint64 GetWorkerIteration() const;
    const TMap<FIntPoint, FQVGlyphKey>& GetCellGlyphs() const { return CellGlyphs; }
    const TSet<FQVGlyphKey>& GetGlyphsInUse() const { return GlyphsInUse; }
    const FQuorvinTheme* GetTermTheme() const;
    int32 GetWidth() const { return Width; }
    int32 GetHeight() const { return Height; }
    int32 GetRootID() const { return RootID; }

    // Layers.
    FQVCellBufLayerBase* GetOrCreateLayer(const FQVLayerKeyChain& Chain, const FQVCellBufLayerSettings& Settings);
    FQVCellBufLayerBase* GetRootLayer() const { return RootLayer.Get(); }
    void RemoveScreenObjectLayers(const int32& ScreenObjectID);
    void HideLayer(const FQVLayerKeyChain& Chain);
    void ShowLayer(const FQVLayerKeyChain& Chain);
    void SoftHideLayer(const FQVLayerKeyChain& Chain);
    void SoftShowLayer(const FQVLayerKeyChain& Chain);
    void SetLayerOpacity(const FQVLayerKeyChain& Chain, float NewOpacity);
    void SetLayerBrightness(const FQVLayerKeyChain& Chain, float NewBrightness);
    void SetLayerVisibility(const FQVLayerKeyChain& Chain, bool bNewHidden, float NewOpacity);
    void ClearLayer(const FQVLayerKeyChain& Chain);
    bool IsLayerVisible(const FQVLayerKeyChain& Chain, bool bCheckSoftHidden);
    void OffsetLayer(const FQVLayerKeyChain& Chain, const FIntPoint& Delta);
    void AddLayerOffset(FQVCellBufLayerBase* Layer, const FIntPoint& Delta);
    bool EraseCell(FIntPoint Coordinate, int32 ZIndex, const FQVLayerKeyChain& Chain);
    const FQuorvinCell* GetCell(FIntPoint Coordinate, const FQVLayerKeyChain& Chain, bool bRequireGlyph);
    bool DeleteLayer(const FQVLayerKeyChain& Chain);
    /** Moves the layer at From, with everything below it, to To. */
    void MoveLayer(const FQVLayerKeyChain& From, const FQVLayerKeyChain& To);
    FQVCellBufLayerBase* GetPayloadLayer(const FQVLayerKeyChain& Chain, uint64 FrameNumber,
                                         const FQVCellBufLayerSettings& Settings, bool bCreate, bool bAllowClear);
    int32 GetNumLayers() const;
    /** Distinct terminal positions holding a stored cell anywhere in a visible root's tree. */
    int32 GetNumCells() const;

    // Change tracking.
    bool MarkLayerDirty(FQVCellBufLayerBase* Layer);
    bool MarkLayerDirtyByChain(const FQVLayerKeyChain& Chain);
    bool MarkLayerChanged(FQVCellBufLayerBase* Layer);
    void AddDirtyRect(const FQVIntRect& Rect);
    bool HasPendingChanges() const;
    void MarkCellDirty(const FIntPoint& Position);
    void MarkAllDirty() { bFullRedraw = true; }
    void MarkAllClean();

    // Compositing and pixel writes.
    /** Composites what changed into the pixel buffers; false when there was nothing to do. */
    bool Flatten();
    /** Runs slices SliceIndex .. 7 of Positions on the thread pool and applies their glyph results. */
    void FlattenSlice(const TArray<FIntPoint>& Positions, FQVCellBufLayerBase* Root, int32 SliceIndex);
    void FlattenCell(const FIntPoint& Position, FQVCellBufLayerBase* Root, FQVFlattenSliceResult& Result);
    void WriteCompositeCell(const FIntPoint& Position, FQVCellBufLayerBase* Layer);
    void WriteCellToTextures(const FIntPoint& Coord, const FQVGlyphKey& Key, FLinearColor& Foreground);
    void ReleaseCellGlyph(const FIntPoint& Coord);
    FString ToString();

    // Queries.
    /** A copy of the topmost visible cell at Coordinate, or of a rectangle above every cell; else an empty cell. */
    FQuorvinCell GetTopCell(FIntPoint Coordinate, TArray<FQVLayerKeyChain> IgnoredLayers);
    const FQuorvinCell* GetTopCellPtr(FIntPoint Coordinate, bool bRequireGlyph, TArray<FQVLayerKeyChain> IgnoredLayers);
    const FQuorvinCell* GetTopCellInLayer(FIntPoint Coordinate, const FQVLayerKeyChain& Chain, bool bRequireGlyph,
                                          TArray<FQVLayerKeyChain> IgnoredLayers);
    TSharedPtr<FQVRectRenderData> BuildRectData();

    /** Every terminal position the buffer has had. */
    TSet<FIntPoint> AllPositions;
    TSharedPtr<FQVPixelBuffer> ForegroundColors;
    TSharedPtr<FQVPixelBuffer> BackgroundColors;
    TSharedPtr<FQVPixelBuffer> ExtraCellData;
    TSharedPtr<FQVPixelBuffer> GlyphHeaders;
    TSharedPtr<FQVPixelBuffer> GlyphCoords;
    /** The next Flatten re-composites every visible position. */
    bool bFullRedraw = false;
    TSet<FIntPoint> DirtyCells;
    TArray<FQVFastRect> DirtyRects;
    /** Key chains of layers whose whole content changed since the last Flatten. */
    FQVLayerChainNode ChangedLayers;

private:
    void ApplySliceResult(const FQVFlattenSliceResult& Result);
    /** The composite of one position from the root, in the flatten's initial state. */
    static bool CompositePosition(const FIntPoint& Position, FQVCellBufLayerBase* Root, struct FQVCellComposite& Out);
    bool HasAllDataBuffers() const;

    int32 RootID = -1;
    EQuorvinCellBufferMode Mode = EQuorvinCellBufferMode::MultiLayer;
    FQVScreenWorker* Owner = nullptr;
    FQuorvinFontAtlas* FontAtlas = nullptr;
    TArray<FQVFlattenSliceResult> SliceResults;
    int32 Width = 0;
    int32 Height = 0;
    TSharedPtr<FQVCellBufLayerBase> RootLayer;
    TMap<FQVGlyphKey, int32> GlyphUseCounts;
    TSet<FQVGlyphKey> GlyphsInUse;
    TMap<FIntPoint, FQVGlyphKey> CellGlyphs;
    EQuorvinSpecialScreenMode SpecialScreenMode = EQuorvinSpecialScreenMode::None;
    /** Per screen object, every key chain it got a layer for. */
    TMap<int32, FQVLayerChainNode> ObjectLayers;
};
