#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVCellBitmap.h"
#include "CellBuffer/QVCellBufLayerSettings.h"
#include "CellBuffer/QVCellComposite.h"
#include "CellBuffer/QVCellGlyphs.h"
#include "CellBuffer/QVGlyphKey.h"
#include "CellBuffer/QVLayerChainNode.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CellBuffer/QuorvinCell.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "LayerKey/QVLayerKey.h"
#include "Structs/QVFastRect.h"
#include "QuorvinCellBuffer.generated.h"

struct FQVAtlasGlyph;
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
};

/** The glyph changes of one compositing slice, applied on the worker thread. */
struct QUORVIN_API FQVFlattenSliceResult
{
    /** Positions that show another glyph than before. */
    TArray<FQVCellGlyphWrite> GlyphWrites;
    /** Positions that showed a glyph and show none now. */
    TArray<FIntPoint> GlyphErases;
};

/**
 * The pixels a flatten writes at up to 64 neighbouring positions of one row, gathered so that each
 * pixel buffer is written once per span. Bit I of a mask stands for position X0 + I and value I
 * of the arrays; a position is in at most one mask of each buffer.
 */
struct QUORVIN_API FQVSpanPixels
{
    static constexpr int32 NumPositions = FQVCompositeSpan::NumPositions;

    FColor Foreground[NumPositions];
    FColor Background[NumPositions];
    float Brightness[NumPositions];
    /** Atlas entries for the glyph-header and glyph-coordinate pixels. */
    const FQVAtlasGlyph* Glyphs[NumPositions];
    uint64 ForegroundWrites = 0;
    uint64 ForegroundErases = 0;
    uint64 BackgroundWrites = 0;
    uint64 BackgroundErases = 0;
    uint64 BrightnessWrites = 0;
    uint64 BrightnessErases = 0;
    uint64 GlyphEntryWrites = 0;
    uint64 GlyphEntryErases = 0;
};

/**
 * The terminal's screen memory: a tree of layers that payloads draw into, and five per-cell pixel
 * buffers (one pixel per terminal cell, index y * Width + x) that Flatten composites the changed
 * positions into. Used on its screen worker's thread; only the compositing slices of Flatten run
 * on pool threads, each over its own rows. A change too small to pay for the pool is composited
 * on the calling thread, with the same result.
 */
class QUORVIN_API FQuorvinCellBuffer
{
public:
    static constexpr int32 NumFlattenSlices = 8;
    /** A flatten of fewer positions runs on the calling thread, unless they pass through many layers. */
    static constexpr int32 MinCellsForPool = 256;

    FQuorvinCellBuffer(FQVScreenWorker* InOwner, FQuorvinFontAtlas* InFontAtlas);
    ~FQuorvinCellBuffer();

    FQuorvinCellBuffer(const FQuorvinCellBuffer&) = delete;
    FQuorvinCellBuffer& operator=(const FQuorvinCellBuffer&) = delete;

    // Life cycle and settings.
    /**
     * Largest width and height in cells: each cell is one texel of the data textures, whose sides
     * the renderer holds to 4096.
     */
    static constexpr int32 MaxSize = 4096;

    /**
     * Takes a new size, empties every layer and makes cleared pixel buffers; false when refused or
     * unchanged. A side above MaxSize is refused with an error, keeping the old size.
     */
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
    const FQVCellGlyphs& GetCellGlyphs() const { return CellGlyphs; }
    const TSet<FQVGlyphKey>& GetGlyphsInUse() const { return CellGlyphs.GetGlyphsInUse(); }
    const FQuorvinTheme* GetTermTheme() const;
    int32 GetWidth() const { return Width; }
    int32 GetHeight() const { return Height; }
    int32 GetRootID() const { return RootID; }
    bool IsInside(const FIntPoint& P) const { return P.X >= 0 && P.Y >= 0 && P.X < Width && P.Y < Height; }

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
    /**
     * The layer a payload draws into, created when bCreate, with Settings applied; null when there
     * is none, and always for a chain that names no layer (invalid).
     */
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
    bool HasPendingChanges() const
    {
        return bFullRedraw || DirtyCells.Num() > 0 || bDirtyOutside || DirtyRects.Num() > 0 ||
               ChangedLayers.HasMarkedChain();
    }
    void MarkCellDirty(const FIntPoint& Position);
    /** MarkCellDirty for Count positions from Start rightwards, a row's words at a time. */
    void MarkCellRunDirty(const FIntPoint& Start, int32 Count);
    void MarkAllDirty() { bFullRedraw = true; }
    void MarkAllClean();

    // Compositing and pixel writes.
    /** Composites what changed into the pixel buffers; false when there was nothing to do. */
    bool Flatten();
    /**
     * Composites one position into the pixel buffers; its glyph change goes to Result, for
     * ApplySliceResult on the worker thread. Pool threads call it for different positions at once.
     */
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

    TSharedPtr<FQVPixelBuffer> ForegroundColors;
    TSharedPtr<FQVPixelBuffer> BackgroundColors;
    TSharedPtr<FQVPixelBuffer> ExtraCellData;
    TSharedPtr<FQVPixelBuffer> GlyphHeaders;
    TSharedPtr<FQVPixelBuffer> GlyphCoords;
    /** The next Flatten re-composites every visible position. */
    bool bFullRedraw = false;
    /** Terminal positions to composite anew. */
    FQVCellBitmap DirtyCells;
    /** A position outside the terminal was marked: the next Flatten has changes, but nothing to composite. */
    bool bDirtyOutside = false;
    TArray<FQVFastRect> DirtyRects;
    /** Key chains of layers whose whole content changed since the last Flatten. */
    FQVLayerChainNode ChangedLayers;

private:
    /** Composites the dirty positions; on a full redraw every other position is cleared. */
    void FlattenDirtyCells(FQVCellBufLayerBase* Root, bool bFullRedrawAll);
    /**
     * Cuts the rows into slices (SliceRows) for NumThreads threads, of about NumWork positions in
     * all; one slice when NumThreads is 1.
     */
    void CutSlices(bool bFullRedrawAll, int32 NumWork, int32 NumThreads);
    /**
     * Rows of slice Slice: composites (or clears) its positions into SliceResults[Slice], with
     * Span as the thread's scratch.
     */
    void FlattenRows(FQVCellBufLayerBase* Root, int32 Slice, FQVCompositeSpan& Span, bool bFullRedrawAll);
    /**
     * Puts the pixels of Position, value I of Pixels, from its composite; bShown is what
     * compositing it returned. A glyph change goes to Result.
     */
    void ResolveComposite(const FIntPoint& Position, int32 I, bool bShown, const FQVCellComposite& Composite,
                          FQVSpanPixels& Pixels, FQVFlattenSliceResult& Result);
    /** Erases every pixel of Position, which shows nothing. */
    void ResolveClear(const FIntPoint& Position, uint64 Bit, FQVSpanPixels& Pixels, FQVFlattenSliceResult& Result);
    /** Erases the glyph pixels of a position that shows no glyph; a glyph it showed goes to Result. */
    void ResolveClearGlyph(const FIntPoint& Position, uint64 Bit, FQVSpanPixels& Pixels, FQVFlattenSliceResult& Result);
    /** Writes the pixels of the span from X0 in row Y into every buffer and empties the masks. */
    void WriteSpanPixels(int32 X0, int32 Y, FQVSpanPixels& Pixels);
    void ApplySliceResult(const FQVFlattenSliceResult& Result);
    /** Makes Coord show Key in the glyph records and puts the glyph on the atlas when it is new there. */
    void AssignCellGlyph(const FIntPoint& Coord, const FQVGlyphKey& Key);
    /** The atlas entry of glyph identifier Id, looked up once per atlas state; null without atlas or entry. */
    const FQVAtlasGlyph* FindAtlasEntry(int32 Id);
    /** Puts every glyph in use on the atlas and looks all their entries up, for the slices to read. */
    void PrepareAtlasEntries();
    void WriteGlyphEntry(const FIntPoint& Coord, const FQVAtlasGlyph* Entry);
    /** The composite of one position from the root, in the flatten's initial state. */
    static bool CompositePosition(const FIntPoint& Position, FQVCellBufLayerBase* Root, FQVCellComposite& Out);
    bool HasAllDataBuffers() const;

    int32 RootID = -1;
    EQuorvinCellBufferMode Mode = EQuorvinCellBufferMode::MultiLayer;
    FQVScreenWorker* Owner = nullptr;
    FQuorvinFontAtlas* FontAtlas = nullptr;
    TArray<FQVFlattenSliceResult> SliceResults;
    /** First row of each slice of the running flatten, and the end row after the last. */
    TArray<int32> SliceRows;
    /** The running flatten's walk through the layer tree, taken once before the slices start. */
    TArray<FQVCompositeStep> CompositeSteps;
    /** Each thread's span of composites in progress, by its member number in the flatten. */
    TArray<FQVCompositeSpan> SliceSpans;
    /** Scratch of Flatten: the visible cell positions, for dirty rectangles. */
    FQVCellBitmap VisibleCells;
    /** While set, the slices rewrite the atlas entries of unchanged glyphs too. */
    bool bRewriteGlyphEntries = false;
    /** Atlas entries by glyph identifier, valid where their stamp equals AtlasStamp. */
    TArray<const FQVAtlasGlyph*> AtlasEntries;
    TArray<uint32> AtlasEntryStamps;
    uint32 AtlasStamp = 1;
    int32 Width = 0;
    int32 Height = 0;
    TSharedPtr<FQVCellBufLayerBase> RootLayer;
    FQVCellGlyphs CellGlyphs;
    EQuorvinSpecialScreenMode SpecialScreenMode = EQuorvinSpecialScreenMode::None;
    /** Per screen object, every key chain it got a layer for. */
    TMap<int32, FQVLayerChainNode> ObjectLayers;
};
