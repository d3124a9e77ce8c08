#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVCellBufLayerSettings.h"
#include "CellBuffer/QuorvinCell.h"
#include "ID/QuorvinID.h"
#include "LayerKey/QVLayerKey.h"
#include "Structs/QVDrawOverflowData.h"
#include "Structs/QVFastRect.h"
#include "Structs/QVIntRect.h"

class FQVCellBitmap;
class FQuorvinCellBuffer;
struct FQVCellComposite;
struct FQVCompositeStep;
struct FQVFilterPayload;

/**
 * One plane of the layered cell buffer, addressed by a layer key chain. Payloads find or create
 * their layer, hand it their settings, lend it their filter payloads and write cells through
 * SetCell. All layer code runs on the buffer's screen worker thread, except the compositing of a
 * flatten, which runs on pool threads over disjoint positions.
 *
 * The base stores nothing: the single-layer kind writes straight into the buffer's pixel buffers,
 * the multi-layer kinds keep cells, fast rectangles and sub-layers.
 */
class QUORVIN_API FQVCellBufLayerBase
{
public:
    FQVCellBufLayerBase(FQuorvinCellBuffer* InOwnerBuffer, const FQVLayerKeyChain& InLayerKeyChain, int32 InWidth,
                        int32 InHeight);
    virtual ~FQVCellBufLayerBase();

    FQVCellBufLayerBase(const FQVCellBufLayerBase&) = delete;
    FQVCellBufLayerBase& operator=(const FQVCellBufLayerBase&) = delete;

    /** The root layer for Buffer's mode and Settings' write mode, with Settings taken over. */
    static TSharedPtr<FQVCellBufLayerBase> Create(FQuorvinCellBuffer* Buffer, const FQVCellBufLayerSettings& Settings,
                                                  const FQVLayerKeyChain& Chain, int32 Width, int32 Height);

    // Virtual operations, in slot order.
    virtual void SetSize(int32 InWidth, int32 InHeight);
    virtual void SetBGColor(const FLinearColor& Color);
    virtual FQVCellBufLayerBase* GetLayer(const FQVLayerKeyChain& Chain);
    virtual FQVCellBufLayerBase* GetOrCreateLayer(const FQVLayerKeyChain& Chain, const FQVCellBufLayerSettings& Settings);
    virtual bool DeleteLayer(const FQVLayerKeyChain& Chain);
    virtual bool MoveLayer(const FQVLayerKeyChain& From, const FQVLayerKeyChain& To);
    virtual const FQuorvinCell* GetCell(FIntPoint Coordinate, bool bRequireGlyph);
    virtual bool CompositeCell(FIntPoint Coordinate, FQVCellComposite& Composite, float ParentOpacity);
    virtual const FQuorvinCell* GetTopCell(FIntPoint Coordinate, bool bRequireGlyph, bool bVisibleOnly,
                                           TArray<FQVLayerKeyChain> IgnoredLayers);
    virtual bool GetTopCellOrRect(FIntPoint Coordinate, const FQuorvinCell*& OutCell, const FQVFastRect*& OutRect,
                                  bool bVisibleOnly, TArray<FQVLayerKeyChain> IgnoredLayers);
    virtual bool EraseCell(FIntPoint Coordinate, int32 ZIndex);
    virtual bool EraseCellsAt(FIntPoint Coordinate);
    virtual void AddCellPositions(TSet<FIntPoint>& Out, bool bVisibleOnly);
    virtual TSet<FIntPoint> GetCellPositions(bool bVisibleOnly);
    virtual void AddRects(TArray<FQVFastRect>& Out, bool bVisibleOnly, float ParentOpacity);
    virtual TArray<FQVFastRect> GetRects(bool bVisibleOnly);
    /** Back to visible, unshifted, full opacity and brightness; marks first, does not notify. */
    virtual void ResetState();
    virtual void HardReset();
    virtual void Clear();
    virtual FIntPoint GetOffset() const;
    virtual int32 GetNumSubLayers() const;
    virtual int32 GetNumCells() const;
    virtual int32 GetNumRects() const;
    /** Takes over Settings; true when the visible state or a rectangle changed. */
    virtual bool UpdateSettings(const FQVCellBufLayerSettings& Settings);
    virtual FQVCellBufLayerSettings GetLayerSettings() const;
    /** A payload's settings before it draws, with the per-frame clear of ClearEveryFrame layers. */
    virtual void ApplyLayerSettings(const FQVCellBufLayerSettings& Settings, uint64 FrameNumber, bool bAllowClear);
    virtual void OnVisibilityChanged();
    virtual bool IsVisible(bool bCheckSoftHidden) const;
    virtual void UpdateSubLayerKeyChains();
    virtual bool IsValid() const;
    virtual FString ToString(bool bIncludeHidden);
    virtual bool StoreCell(const FQuorvinCell& Cell, FIntPoint Coordinate);
    virtual bool AddRect(const FQVIntRect& Rect, const FLinearColor& FGColor, const FLinearColor& BGColor, int32 ZIndex);
    /** Sets in Out the bits of the terminal positions AddCellPositions reports that lie inside Out. */
    virtual void MarkCellPositions(FQVCellBitmap& Out, bool bVisibleOnly);
    /**
     * Appends the walk CompositeCell takes from this layer at Depth (see FQVCompositeStep),
     * leaving out layers that cannot contribute. A layer that stores nothing appends nothing.
     */
    virtual void AddCompositeSteps(TArray<FQVCompositeStep>& Out, float ParentOpacity, int32 Depth) const;
    /**
     * Stores Cells[I], non-empty and filtered, at terminal coordinate (Start.X + I, Start.Y) for I
     * below Count: exactly what StoreCell does for each of them in order. The base calls StoreCell.
     */
    virtual void StoreCellRun(const FQuorvinCell* Cells, FIntPoint Start, int32 Count);
    /** A cell given as a stored style (everything but the glyph) and its glyph, at a terminal coordinate. */
    struct FStyledCell
    {
        const FQuorvinCell* Style;
        int32 Glyph;
        FIntPoint Coordinate;
    };
    /**
     * Stores each of Cells (Style with Glyph, non-empty and filtered) at its coordinate: exactly
     * what StoreCell does for each of them in order. The base calls StoreCell.
     */
    virtual void StoreStyledCells(const FStyledCell* Cells, int32 Count);

    /**
     * The payload's cell write: runs Coordinate through the overflow levels in order (Hidden
     * rejects, Wrap wraps, Visible passes), then SetCellFiltered. A rejected cell is reported to
     * every lent filter payload, first to last, and gives false.
     */
    bool SetCell(FQuorvinCell& Cell, FIntPoint& Coordinate, const TArray<FQVDrawOverflowData>& Modifiers);
    /** Erases for an empty cell; else the lent filter payloads change it, last first, and it is stored. */
    bool SetCellFiltered(FQuorvinCell& Cell, FIntPoint& Coordinate);
    /**
     * SetCellFiltered for a row run: Cells[I] at terminal coordinate (Start.X + I, Start.Y), I below
     * Count (the run must not pass the end of the int32 range). Stores exactly what SetCellFiltered
     * stores called for each cell in order, and changes the cells as it does; the run is filtered a
     * filter at a time when every lent filter payload allows it, and stored with one StoreCellRun.
     */
    void SetCellRunFiltered(FQuorvinCell* Cells, const FIntPoint& Start, int32 Count);
    /**
     * SetCellFiltered for each of Cells in order (cells at scattered coordinates, as cursor
     * addressing draws them). Without lent filter payloads and erases among them, stored with one
     * StoreStyledCells, no cell copied on the way; otherwise cell by cell.
     */
    void SetStyledCellsFiltered(const FStyledCell* Cells, int32 Count);

    /**
     * A fast rectangle through the overflow levels (Hidden clips, Wrap splits into wrapped pieces,
     * Visible passes) and then AddFastRect for each piece; true when any piece changed the layer.
     */
    bool DrawFastRect(FQVIntRect Rect, const FLinearColor& Foreground, const FLinearColor& Background, int32 ZIndex,
                      const TArray<FQVDrawOverflowData>& Modifiers);
    /**
     * One rectangle clamped to the layer's size; refused when empty. The lent filter payloads may
     * change it and its colours (last first) before AddRect stores what they leave.
     */
    bool AddFastRect(FQVIntRect Rect, const FLinearColor& Foreground, const FLinearColor& Background, int32 ZIndex);

    /**
     * Moves the layer's own cells whose terminal positions lie in Rect (X1 and Y1 exclusive) Lines
     * rows up within it, as a terminal's scrolling region scrolls: the rows that leave its top are
     * dropped, those brought in at its bottom are empty, and nothing outside it moves. The base
     * stores no cells and moves none.
     */
    virtual void MoveCellRows(const FQVIntRect& Rect, int32 Lines) {}

    bool AddOffset(const FIntPoint& Delta);
    bool SetOffset(const FIntPoint& NewOffset);
    bool SetHidden(bool bNewHidden);
    bool SetSoftHidden(bool bNewSoftHidden);
    bool Show();
    bool SoftHide();
    bool SoftShow();
    bool SetOpacity(float NewOpacity);
    bool SetBrightness(float NewBrightness);
    bool Hide();
    void SetLayerKeyChain(const FQVLayerKeyChain& Chain);
    void SetParentLayerKeyChain(const FQVLayerKeyChain& Parent);

    bool MarkCellDirty(const FIntPoint& Coordinate, bool bForce);
    bool MarkDirty(bool bForce);
    bool MarkChanged(bool bForce);
    bool MarkRectDirty(const FQVIntRect& Rect, bool bForce);

    FIntPoint ToLocal(const FIntPoint& Coordinate) const { return Coordinate - GetOffset(); }
    /** The key of the chain's last link; FQVLayerKey::NoKey without links. */
    int32 GetLayerKey() const;
    FQuorvinCellBuffer* GetOwnerBuffer() const { return OwnerBuffer; }

    EQuorvinLayerWriteMode WriteMode = EQuorvinLayerWriteMode::ClearEveryFrame;
    EQuorvinOverflowMode OverflowMode = EQuorvinOverflowMode::Hidden;
    /** The terminal background; an inverted cell with a transparent background shows it as glyph colour. */
    FLinearColor BGColor = FLinearColor::Transparent;
    uint64 LastClearedFrame = 0;
    /** The filter payloads of the payload drawing right now; not owned, null between payloads. */
    const TArray<TSharedPtr<FQVFilterPayload>>* LentFilterPayloads = nullptr;
    FQuorvinCellBuffer* OwnerBuffer = nullptr;
    /** The owning worker's iteration when the layer was made; that iteration never clears it. */
    uint64 CreationIteration = 0;
    int32 Width = 0;
    int32 Height = 0;
    FQVIntRect DrawRect;
    FQVIntRect ClippedDrawRect;
    bool bClipToDrawRect = true;
    int32 OwnerObjectID = -1;
    FQVLayerKeyChain LayerKeyChain;
    FQuorvinID LayerID;
    bool bHidden = false;
    bool bSoftHidden = false;
    /** Always within 0..1. */
    float Opacity = 1.0f;
    /** Never negative. */
    float Brightness = 1.0f;
    /** A stored coordinate plus GetOffset is the terminal coordinate. */
    FIntPoint Offset = FIntPoint(0, 0);

protected:
    /** Marks the layer's positions and rectangles in the buffer's dirty sets. */
    void Mark();
    /**
     * Takes NewOffset, marking (while visible) the positions the layer showed before and those it
     * shows after; the marks may cover more positions than those, never fewer.
     */
    virtual void MoveOffset(const FIntPoint& NewOffset);
    bool HasLentFilterPayloads() const { return LentFilterPayloads != nullptr && LentFilterPayloads->Num() > 0; }
};
