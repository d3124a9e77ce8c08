#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "Colors/QVColorUtils.h"
#include "ScreenObjects/QVVTEditStorageRecycler.h"
#include "ScreenObjects/QVVTEmulatorEdit.h"

/** One recorded edit of the video-terminal emulator, with its whole cell. */
struct QUORVIN_API FQVVTEmulatorOperation
{
    EQVVTEmulatorOperationType Type = EQVVTEmulatorOperationType::SetCell;
    /**
     * SetCell: the cell; EraseInLine: the first cell; Scroll: the delta; SetScroll: the new layer
     * offset; ScrollRect: the rectangle's top left cell.
     */
    FQVCoord Coord;
    /** EraseInLine: the last cell, inclusive; ScrollRect: the rectangle's bottom right cell, inclusive. */
    FQVCoord ToCoord;
    /** ScrollRect: the rows the rectangle's content moves up. */
    int32 Lines = 0;
    /**
     * ScrollRect: the column the fill of the last row brought in starts at (the text recorded right
     * after the scroll covers the cells before it); Coord.X unless text covers some.
     */
    int32 LastRowFillStart = 0;
    /**
     * SetCell: the cell to store; EraseInLine: the fill cell; ScrollRect: the fill of the rows
     * brought in (an empty cell leaves them empty).
     */
    FQuorvinCell Cell;
};

/**
 * The recorded edits of one payload, in recording order, in compact form: the edits, the table of
 * distinct cell styles they use, and the last cells of erase ranges. Read back, each edit is a
 * whole FQVVTEmulatorOperation (operator[], iteration, Expanded); those copies serve inspection
 * and are not made when a payload is replayed.
 */
class QUORVIN_API FQVVTEmulatorOperationList
{
public:
    int32 Num() const { return Edits.Num(); }
    bool IsEmpty() const { return Edits.Num() == 0; }
    void Reserve(int32 NumEdits) { Edits.Reserve(NumEdits); }
    /** Records into Storage's memory from now on; only while no edit is recorded (Storage's edits go). */
    void AdoptEditStorage(TArray<FQVVTEmulatorEdit>&& Storage)
    {
        check(Edits.IsEmpty());
        Edits = MoveTemp(Storage);
        Edits.Reset();
    }
    /** Takes the edits' memory away: the list is empty afterwards. */
    TArray<FQVVTEmulatorEdit> TakeEditStorage() { return MoveTemp(Edits); }

    /** The edit at Index as a whole operation. */
    FQVVTEmulatorOperation operator[](int32 Index) const;
    /** Every edit as a whole operation; the array lives until the next call. */
    const TArray<FQVVTEmulatorOperation>& Expanded() const;

    class FIterator
    {
    public:
        FIterator(const FQVVTEmulatorOperationList& InList, int32 InIndex) : List(InList), Index(InIndex) {}
        FQVVTEmulatorOperation operator*() const { return List[Index]; }
        FIterator& operator++()
        {
            ++Index;
            return *this;
        }
        bool operator!=(const FIterator& Other) const { return Index != Other.Index; }

    private:
        const FQVVTEmulatorOperationList& List;
        int32 Index;
    };
    FIterator begin() const { return FIterator(*this, 0); }
    FIterator end() const { return FIterator(*this, Edits.Num()); }

    /** Adds a SetCell of Glyph in style Style. */
    FORCEINLINE void AddSetCell(const FQVCoord& Coord, int32 Glyph, int32 Style)
    {
        Add(Coord.X, Coord.Y, Glyph, EQVVTEmulatorOperationType::SetCell, Style);
    }
    /** Adds Count SetCells of one style from Coord rightwards, the glyphs read from Glyphs. */
    template <typename GlyphType>
    FORCEINLINE void AddSetCellRun(const FQVCoord& Coord, const GlyphType* Glyphs, int32 Count, int32 Style)
    {
        const int32 First = Edits.AddUninitialized(Count);
        FQVVTEmulatorEdit* Edit = Edits.GetData() + First;
        const uint32 TypeAndStyle =
            (static_cast<uint32>(EQVVTEmulatorOperationType::SetCell) << FQVVTEmulatorEdit::TypeShift) | static_cast<uint32>(Style);
        for (int32 Index = 0; Index < Count; ++Index, ++Edit)
        {
            Edit->X = Coord.X + Index;
            Edit->Y = Coord.Y;
            Edit->Value = Glyphs[Index];
            Edit->TypeAndStyle = TypeAndStyle;
        }
    }
    void AddEraseInLine(const FQVCoord& From, const FQVCoord& To, int32 FillStyle);
    void AddScrollRect(const FQVCoord& TopLeft, const FQVCoord& BottomRight, int32 Lines, int32 FillStyle);
    /**
     * Moves the first cell filled on the last row of the edit at Index to column X (past the row's
     * last cell: nothing is filled there): the start of a one-row erase, or of the fill of the last
     * row a ScrollRect brings in.
     */
    void SetFillStart(int32 Index, int32 X)
    {
        FQVVTEmulatorEdit& Edit = Edits[Index];
        if (Edit.GetType() == EQVVTEmulatorOperationType::ScrollRect)
        {
            RangeEnds[Edit.Value + 1].Y = X;
        }
        else
        {
            Edit.X = X;
        }
    }
    void AddMove(EQVVTEmulatorOperationType Type, const FQVCoord& Coord) { Add(Coord.X, Coord.Y, 0, Type, 0); }

    /** The index of Cell's style (everything but the glyph, which is ignored) in the table, added when new. */
    int32 FindOrAddStyle(const FQuorvinCell& Cell);
    /**
     * Adds Cell's style to the table without looking for it (the caller knows it is new to it, or
     * keeps its own index of what it added): a style may then stand in the table twice, which
     * changes no cell an edit gives back.
     */
    int32 AddStyle(const FQuorvinCell& Cell);

    const TArray<FQVVTEmulatorEdit>& GetEdits() const { return Edits; }
    const FQuorvinCell& GetStyle(int32 Index) const { return Styles[Index]; }
    int32 NumStyles() const { return Styles.Num(); }
    const FQVCoord& GetRangeEnd(int32 Index) const { return RangeEnds[Index]; }

    /** A style as a map key: the cell, compared field by field (colours bit for bit). */
    struct FStyleKey
    {
        FQuorvinCell Cell;
        bool operator==(const FStyleKey& Other) const;
        friend uint32 GetTypeHash(const FStyleKey& Key);
    };

private:
    FORCEINLINE void Add(int32 X, int32 Y, int32 Value, EQVVTEmulatorOperationType Type, int32 Style)
    {
        const int32 Index = Edits.AddUninitialized(1);
        FQVVTEmulatorEdit& Edit = Edits.GetData()[Index];
        Edit.X = X;
        Edit.Y = Y;
        Edit.Value = Value;
        Edit.TypeAndStyle = (static_cast<uint32>(Type) << FQVVTEmulatorEdit::TypeShift) | static_cast<uint32>(Style);
    }


    TArray<FQVVTEmulatorEdit> Edits;
    /** Distinct cell styles (glyph 0), in order of first use. */
    TArray<FQuorvinCell> Styles;
    TMap<FStyleKey, int32> StyleIndices;
    TArray<FQVCoord> RangeEnds;
    mutable TArray<FQVVTEmulatorOperation> ExpandedCache;
};

/**
 * The emulator's draw command: every cell edit of one frame in recording order, replayed on the
 * emulator's layer. Coordinates are 0-based cells relative to the draw rectangle unless absolute.
 */
class QUORVIN_API FQVVTEmulatorPayload : public FQVCellBufferPayload
{
public:
    FQVVTEmulatorPayload() = default;
    FQVVTEmulatorPayload(const FQVVTEmulatorPayload& Other) = default;
    /** Gives the edits' memory to EditRecycler, when it has one. */
    virtual ~FQVVTEmulatorPayload() override;

    /** Replays the operations in order. */
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The number of recorded SetCell operations. */
    virtual int32 GetCost() const override { return NumSetCells; }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    /**
     * The style of a drawn cell in FGColor and BGColor: the Normal style, "DEFAULT" font, brightness
     * 1, z-index 0, no object. Stays valid for this payload.
     */
    FORCEINLINE int32 DrawStyle(const FLinearColor& FGColor, const FLinearColor& BGColor)
    {
        // Runs of glyphs share their colours: the last style is found without the table. The
        // colours are compared bit for bit, so that every colour (not-a-number ones too) finds
        // its own style again.
        if (LastDrawStyle == INDEX_NONE || !QVColorUtils::SameBits(FGColor, LastDrawFG) ||
            !QVColorUtils::SameBits(BGColor, LastDrawBG))
        {
            NoteDrawStyle(FGColor, BGColor);
        }
        return LastDrawStyle;
    }
    /** Records a drawn cell: Glyph in DrawStyle(FGColor, BGColor). */
    FORCEINLINE void RecordSetCell(const FQVCoord& Coord, int32 Glyph, const FLinearColor& FGColor, const FLinearColor& BGColor)
    {
        const int32 Style = DrawStyle(FGColor, BGColor);
        CoverFill(Coord, 1);
        Operations.AddSetCell(Coord, Glyph, Style);
        NoteCellsAt(Coord, 1);
    }
    /**
     * Records Count drawn cells from Coord rightwards, one per entry of Glyphs, all in Style (an
     * index of Operations' style table, such as DrawStyle gives): what Count calls of RecordSetCell
     * with consecutive columns record.
     */
    template <typename GlyphType>
    FORCEINLINE void RecordSetCellRun(const FQVCoord& Coord, const GlyphType* Glyphs, int32 Count, int32 Style)
    {
        CoverFill(Coord, Count);
        Operations.AddSetCellRun(Coord, Glyphs, Count, Style);
        NoteCellsAt(Coord, Count);
    }
    /** Records an erase from From to To (inclusive) with a space over BGColor. */
    void RecordEraseInLine(const FQVCoord& From, const FQVCoord& To, const FLinearColor& BGColor);
    /**
     * Records the fill of a row a scroll brought in, from From to To on that one row, with a space
     * over BGColor: an erase whose first cells the text recorded right after it covers (CoverFill).
     */
    void RecordBroughtInFill(const FQVCoord& From, const FQVCoord& To, const FLinearColor& BGColor);
    /** The style of an erase's fill: a space over BGColor. */
    int32 FillStyle(const FLinearColor& BGColor);
    void RecordScroll(const FQVCoord& Delta);
    /**
     * Records the rectangle from TopLeft to BottomRight (inclusive) moving its content Lines rows up
     * within itself: the rows that leave it are dropped, no cell outside it moves, and the rows
     * brought in at its bottom get a space over Fill, or stay empty when Fill is null. The text
     * recorded right after it covers the first cells of the last row's fill (CoverFill).
     */
    void RecordScrollRect(const FQVCoord& TopLeft, const FQVCoord& BottomRight, int32 Lines, const FLinearColor* Fill);
    void RecordSetScroll(const FQVCoord& Offset);

    /** Makes room for NumPairs colour pairs drawn in (DrawStyle) before the first is drawn. */
    void ReserveDrawStyles(int32 NumPairs);
    /** The colour pairs drawn in so far. */
    int32 NumDrawStylePairs() const { return NumDrawStyles; }

    FQVVTEmulatorOperationList Operations;
    /** Where the edits' memory goes when the payload is done with (none: back to the heap). */
    TSharedPtr<FQVVTEditStorageRecycler> EditRecycler;
    int32 NumSetCells = 0;
    /** Recorded cells that do not continue the row of the cell recorded before them (cursor moves). */
    int32 NumCellJumps = 0;

private:
    /**
     * Cells recorded right after the fill of a row a scroll brought in (RecordBroughtInFill, or the
     * last row a RecordScrollRect fills), on that row from the fill's first column on, take the
     * fill's place there: the fill then starts past them. A line of text printed into a coloured
     * row brought in is so stored once, not filled and written over. Any other edit ends it.
     */
    FORCEINLINE void CoverFill(const FQVCoord& Coord, int32 Count)
    {
        if (Operations.Num() == CoverableFillEnd && Coord.Y == CoverableFillRow && Coord.X == CoverableFillNext)
        {
            CoverableFillNext += Count;
            CoverableFillEnd += Count;
            Operations.SetFillStart(CoverableFillEdit, CoverableFillNext);
        }
    }
    /** The fill of the edit at Index may be covered on Row from column X on, while no other edit follows it. */
    void NoteCoverableFill(int32 Index, int32 Row, int32 X)
    {
        CoverableFillEdit = Index;
        CoverableFillEnd = Index + 1;
        CoverableFillRow = Row;
        CoverableFillNext = X;
    }
    /** Counts Count cells recorded from Coord rightwards, and whether they jump. */
    FORCEINLINE void NoteCellsAt(const FQVCoord& Coord, int32 Count)
    {
        NumCellJumps += Coord != NextCellCoord;
        // Wrapping as unsigned numbers: a cell at the end of the coordinate range is no fault.
        NextCellCoord = FQVCoord(static_cast<int32>(static_cast<uint32>(Coord.X) + static_cast<uint32>(Count)), Coord.Y);
        NumSetCells += Count;
    }
    /**
     * Finds the SetCell edits whose cell a later edit of this payload sets again at the same
     * z-index with nothing between them that could tell the two stores apart (a scroll, an erase,
     * a cell off the terminal): bit Index of OutBits is set for such an edit, which the replay may
     * leave out. OutBits stays empty where looking does not pay (few cursor moves) or is not safe
     * (filters, which see every cell, or styles of more than one z-index).
     */
    void FindSupersededCells(const FQVCellBufLayerBase& Layer, const FIntPoint& Origin, TArray<uint64>& OutBits) const;
    /** Moves the layer's rows of a ScrollRect edit and fills the rows it brings in. */
    void ReplayScrollRect(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer, const FQVVTEmulatorEdit& Edit);
    /** Where a cell continuing the last recorded run would go. */
    FQVCoord NextCellCoord = FQVCoord(MIN_int32, MIN_int32);

    void NoteDrawStyle(const FLinearColor& FGColor, const FLinearColor& BGColor);

    /** The empty style a ScrollRect that leaves its rows empty records, once it has been added. */
    int32 EmptyStyle = INDEX_NONE;
    /**
     * The fill the cells recorded next may cover (CoverFill): its edit, the edit count while only
     * covering cells followed it (INDEX_NONE: none), its row and the column the fill starts at now.
     */
    int32 CoverableFillEdit = INDEX_NONE;
    int32 CoverableFillEnd = INDEX_NONE;
    int32 CoverableFillRow = 0;
    int32 CoverableFillNext = 0;
    int32 LastDrawStyle = INDEX_NONE;
    FLinearColor LastDrawFG;
    FLinearColor LastDrawBG;
    /**
     * Every colour pair drawn in this payload with its style, by a hash of their bits: an open
     * table (the next entry taken on a collision), a power of two entries, at most half of them
     * used. A program that draws in ever new colours adds each pair once, without the style
     * table's map, and finds every pair again however many came since.
     */
    struct FDrawStyleEntry
    {
        FLinearColor FGColor;
        FLinearColor BGColor;
        int32 Style = INDEX_NONE;
    };
    static constexpr int32 FirstDrawStyleBits = 9;
    TArray<FDrawStyleEntry> DrawStyles;
    int32 DrawStyleBits = 0;
    int32 NumDrawStyles = 0;
    /** Doubles DrawStyles, or makes it when there is none. */
    void GrowDrawStyles();
    /** Lays DrawStyles out anew with 1 << Bits entries. */
    void RehashDrawStyles(int32 Bits);
};
