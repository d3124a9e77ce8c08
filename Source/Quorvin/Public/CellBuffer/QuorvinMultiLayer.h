#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVCellComposite.h"
#include "CellBuffer/QVCellStore.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "QuadTree/QVRectQuadTree.h"

/** A sub-layer stored under its layer key. */
struct QUORVIN_API FQVSubLayerEntry
{
    int32 Key = 0;
    TSharedPtr<FQVCellBufLayerBase> Layer;
};

/**
 * The layer kind of multi-layer mode. Stores cells (several per position, one per z-index) and
 * fast rectangles in layer coordinates (terminal coordinate minus GetOffset), and holds sub-layers
 * sorted by key, so that the layers mirror the screen-object tree. A hidden or fully transparent
 * layer hides everything below it through the hidden-parent sets of its descendants.
 *
 * Front to back below a layer: sub-layers with key >= 0 (highest first), the layer's own cells and
 * rectangles (highest z-index first), then the sub-layers with negative keys (highest first).
 *
 * The implementation is split: QuorvinMultiLayer.cpp (the sub-layer tree, visibility, storing
 * cells and rectangles, the reports of positions and rectangles) and
 * QuorvinMultiLayerCompositing.cpp (compositing a position or a row span, and the top-cell queries).
 */
class QUORVIN_API FQVCellBufMultiLayer : public FQVCellBufLayerBase
{
public:
    FQVCellBufMultiLayer(FQuorvinCellBuffer* InOwnerBuffer, const FQVLayerKeyChain& InLayerKeyChain, int32 InWidth,
                         int32 InHeight);
    virtual ~FQVCellBufMultiLayer() override;

    /** An overwrite layer for an Overwrite write mode, else a multi-layer; Settings taken over. */
    static TSharedPtr<FQVCellBufLayerBase> CreateSubLayer(FQuorvinCellBuffer* Buffer,
                                                          const FQVCellBufLayerSettings& Settings,
                                                          const FQVLayerKeyChain& Chain, int32 Width, int32 Height);

    virtual void SetSize(int32 InWidth, int32 InHeight) override;
    virtual void SetBGColor(const FLinearColor& Color) override;
    virtual FQVCellBufLayerBase* GetLayer(const FQVLayerKeyChain& Chain) override;
    virtual FQVCellBufLayerBase* GetOrCreateLayer(const FQVLayerKeyChain& Chain,
                                                  const FQVCellBufLayerSettings& Settings) override;
    virtual bool DeleteLayer(const FQVLayerKeyChain& Chain) override;
    virtual bool MoveLayer(const FQVLayerKeyChain& From, const FQVLayerKeyChain& To) override;
    virtual const FQuorvinCell* GetCell(FIntPoint Coordinate, bool bRequireGlyph) override;
    virtual bool CompositeCell(FIntPoint Coordinate, FQVCellComposite& Composite, float ParentOpacity) override;
    virtual const FQuorvinCell* GetTopCell(FIntPoint Coordinate, bool bRequireGlyph, bool bVisibleOnly,
                                           TArray<FQVLayerKeyChain> IgnoredLayers) override;
    virtual bool GetTopCellOrRect(FIntPoint Coordinate, const FQuorvinCell*& OutCell, const FQVFastRect*& OutRect,
                                  bool bVisibleOnly, TArray<FQVLayerKeyChain> IgnoredLayers) override;
    virtual bool EraseCell(FIntPoint Coordinate, int32 ZIndex) override;
    virtual bool EraseCellsAt(FIntPoint Coordinate) override;
    virtual void AddCellPositions(TSet<FIntPoint>& Out, bool bVisibleOnly) override;
    virtual TSet<FIntPoint> GetCellPositions(bool bVisibleOnly) override;
    virtual void MarkCellPositions(FQVCellBitmap& Out, bool bVisibleOnly) override;
    virtual void AddRects(TArray<FQVFastRect>& Out, bool bVisibleOnly, float ParentOpacity) override;
    virtual TArray<FQVFastRect> GetRects(bool bVisibleOnly) override;
    virtual void HardReset() override;
    virtual void Clear() override;
    virtual int32 GetNumSubLayers() const override;
    virtual int32 GetNumCells() const override;
    virtual int32 GetNumRects() const override;
    virtual bool UpdateSettings(const FQVCellBufLayerSettings& Settings) override;
    virtual FQVCellBufLayerSettings GetLayerSettings() const override;
    virtual void OnVisibilityChanged() override;
    virtual bool IsVisible(bool bCheckSoftHidden) const override;
    virtual void UpdateSubLayerKeyChains() override;
    virtual bool IsValid() const override;
    virtual FString ToString(bool bIncludeHidden) override;
    virtual bool StoreCell(const FQuorvinCell& Cell, FIntPoint Coordinate) override;
    /** The cells on the terminal go into the store's window row at once; the rest through StoreCell. */
    virtual void StoreCellRun(const FQuorvinCell* Cells, FIntPoint Start, int32 Count) override;
    /** The cells on the terminal go straight into the store's window; the rest through StoreCell. */
    virtual void StoreStyledCells(const FStyledCell* Cells, int32 Count) override;
    virtual bool AddRect(const FQVIntRect& Rect, const FLinearColor& FGColor, const FLinearColor& BGColor,
                         int32 ZIndex) override;
    /** Moves the store's positions of the rectangle (its heads alone inside the window) and marks it. */
    virtual void MoveCellRows(const FQVIntRect& Rect, int32 Lines) override;
    virtual void AddCompositeSteps(TArray<FQVCompositeStep>& Out, float ParentOpacity, int32 Depth) const override;
    /** Composites this layer's own cells and rectangles at Coordinate, premultiplied by Opacity. */
    virtual bool CompositeOwnCell(FIntPoint Coordinate, FQVCellComposite& Composite, float InOpacity);

    /**
     * Composites the positions set in Span.Open through Steps (from AddCompositeSteps of one
     * layer): each ends exactly as that layer's CompositeCell leaves it, and Span.IsShown tells
     * what CompositeCell returns. Every layer is read along the row, not position by position.
     */
    static void CompositeSpan(const TArray<FQVCompositeStep>& Steps, FQVCompositeSpan& Span);

    /** The layer Chain addresses below this one, or null. */
    TSharedPtr<FQVCellBufLayerBase> FindSubLayer(const FQVLayerKeyChain& Chain) const;
    /** Walks down Chain from this layer, making every missing layer on the way. */
    FQVCellBufLayerBase* GetOrCreateSubLayer(const FQVLayerKeyChain& Chain, const FQVCellBufLayerSettings& Settings);
    /** Stores Layer under Key at its sorted place, replacing a layer stored under that key. */
    TSharedPtr<FQVCellBufLayerBase> AddSubLayer(int32 Key, const TSharedPtr<FQVCellBufLayerBase>& Layer);
    void AddHiddenParent(int32 ParentLayerID);
    void RemoveHiddenParent(int32 ParentLayerID);
    void ResetHiddenParents();
    bool EraseCellInLayer(FIntPoint Coordinate, int32 ZIndex, const FQVLayerKeyChain& Chain);

    /** The own cells and rectangles at Coordinate, with invert applied; sorted highest z first on request. */
    TArray<FQVCompositeEntry> GetCompositeEntries(FIntPoint Coordinate, bool bSort);
    void GetCompositeEntries(FIntPoint Coordinate, bool bSort, TArray<FQVCompositeEntry>& Out);
    /** The first stored cell with a glyph at Coordinate (highest z first), else the topmost, else null. */
    const FQuorvinCell* GetOwnGlyphCell(FIntPoint Coordinate);

    const TSet<int32>& GetHiddenParents() const { return HiddenParents; }
    /** The layer positions holding a cell. */
    TSet<FIntPoint> GetOccupiedPositions() const;
    int32 GetNumDirectSubLayers() const { return SubLayers.IsValid() ? SubLayers->Num() : 0; }
    /** The sub-layer stored directly under Key, or null. */
    TSharedPtr<FQVCellBufLayerBase> GetSubLayer(int32 Key) const;

    bool bBlendForegroundColors = false;

protected:
    /**
     * A layer moved again before the next flatten (a scrolling terminal) marks the whole area it
     * can show, instead of its positions before and after: nothing at all while that area is
     * marked already.
     */
    virtual void MoveOffset(const FIntPoint& NewOffset) override;
    /**
     * The store's window lies on the terminal as the layer at LayerOffset shows it, with its size,
     * and the off-screen bound is not met: a cell stored on the terminal then goes straight into
     * the window, as StoreCell would store it.
     */
    bool CanStoreInWindow(const FIntPoint& LayerOffset) const;
    /** CompositeOwnCell past the clip, for layer position Local whose first slot is Head. */
    bool CompositeOwnAt(const FIntPoint& Local, int32 Head, FQVCellComposite& Composite, float InOpacity) const;
    /** The own-content step of CompositeSpan. */
    void CompositeOwnSpan(const FQVCompositeStep& Step, FQVCompositeSpan& Span) const;
    /**
     * The dense window's head slots of row Y for Step, with the positions of Bits (from X0) that
     * may hold cells in it narrowed to those that do; null where the row is not in the window or
     * positions of the span may lie in the map (or the layer has rectangles).
     */
    const int32* FindDenseRowHeads(const FQVCompositeStep& Step, int32 X0, int32 Y, uint64& Bits) const;
    /**
     * Asks the memory for the cells CompositeOwnSpan will read for Step in the span of the
     * positions Open from (X0, Y), ahead of time; cells stored one after another are left in
     * Span's prefetch lines, for the layer compositing now to ask for as it goes.
     */
    void PrefetchOwnSpan(const FQVCompositeStep& Step, int32 X0, int32 Y, uint64 Open, FQVCompositeSpan& Span) const;
    /** GetCompositeEntries for layer position Local. */
    void GatherCompositeEntries(const FIntPoint& Local, bool bSort, TArray<FQVCompositeEntry>& Out) const;
    /** Cell (with invert applied) as a composite entry; false when it shows no colour at all. */
    bool MakeCellEntry(const FQuorvinCell& Cell, FQVCompositeEntry& Out) const;
    bool HasOwnRects() const { return RectTree.GetItems().Num() > 0 || RectTree.GetChildren().Num() > 0; }
    /** The first sub-layer index whose key is not below Key (the sub-layers are sorted by key). */
    FORCEINLINE int32 LowerBoundSubLayer(int32 Key) const
    {
        int32 Low = 0;
        int32 High = SubLayers.IsValid() ? SubLayers->Num() : 0;
        while (Low < High)
        {
            const int32 Mid = Low + (High - Low) / 2;
            if ((*SubLayers)[Mid].Key < Key)
            {
                Low = Mid + 1;
            }
            else
            {
                High = Mid;
            }
        }
        return Low;
    }
    /** Own rectangles containing layer position P, appended as composite entries. */
    void AddRectEntriesAt(const FIntPoint& P, TArray<FQVCompositeEntry>& Out) const;
    /** The topmost own rectangle at layer position P (first found among equal z-indices). */
    const FQVFastRect* FindTopRectAt(const FIntPoint& P) const;
    /** Whether the own content at Coordinate passes the Hidden overflow clip for reports. */
    bool PassesReportClip(const FIntPoint& Coordinate) const;
    /**
     * Calls Report with the terminal position of every own cell that the reports name: all of
     * them without an offset, else those that pass the report clip. A layer with more cells than
     * ScanSize has positions scans that grid instead of its cells.
     */
    template <typename FReport>
    void ForEachReportedPosition(const FIntPoint& ScanSize, FReport&& Report) const;
    static FQVCellBufMultiLayer* AsMulti(const TSharedPtr<FQVCellBufLayerBase>& Layer);
    FQVRectQuadTree MakeRectTree() const;

    /** Own cells, highest z-index first at each position. */
    FQVCellStore Cells;
    /** The area of the dirty set MoveOffset marked last, and the set's clear stamp right after. */
    FQVIntRect MovedArea;
    uint64 MovedAreaStamp = MAX_uint64;
    /** The dirty set's clear stamp after the last move. */
    uint64 MovedStamp = MAX_uint64;
    /** Set once the off-screen bound has refused a cell, so the warning is logged once per layer. */
    bool bWarnedOffScreenBound = false;
    FQVRectQuadTree RectTree;
    TSharedPtr<TArray<FQVSubLayerEntry>> SubLayers;
    TSet<int32> HiddenParents;
};
