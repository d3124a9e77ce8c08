#include "ScreenObjects/QVVTEmulatorPayload.h"

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "Colors/QVColorUtils.h"
#include "ScreenObjects/QVVTColorPairHash.h"

#include <cstring>
#include <type_traits>

// -------------------------------------------------------------------------------------------------
// The compact edit list

static_assert(std::is_trivially_copyable_v<FQuorvinCell>, "the replay copies cells as bytes");

namespace
{
/** A + B held to the int32 range, as the payload's coordinate conversion does it. */
FORCEINLINE int32 AddClamped(int32 A, int32 B)
{
    return static_cast<int32>(FMath::Clamp<int64>(static_cast<int64>(A) + B, MIN_int32, MAX_int32));
}

/** Mixes a word into a running hash; Finish spreads the result over every bit. */
FORCEINLINE uint32 MixWord(uint32 Hash, uint32 Word) { return (Hash ^ Word) * 0x9E3779B1u; }
FORCEINLINE uint32 FinishHash(uint32 Hash)
{
    Hash ^= Hash >> 16;
    Hash *= 0x85EBCA6Bu;
    return Hash ^ (Hash >> 13);
}

uint32 MixColorBits(uint32 Hash, const FLinearColor& Color)
{
    uint32 Words[4];
    std::memcpy(Words, &Color, sizeof(Words));
    for (const uint32 Word : Words)
    {
        Hash = MixWord(Hash, Word);
    }
    return Hash;
}
} // namespace

bool FQVVTEmulatorOperationList::FStyleKey::operator==(const FStyleKey& Other) const
{
    const FQuorvinCell& A = Cell;
    const FQuorvinCell& B = Other.Cell;
    return A.bEmpty == B.bEmpty && A.Glyph == B.Glyph && A.CellStyle == B.CellStyle && A.FontName == B.FontName &&
           QVColorUtils::SameBits(A.BGColor, B.BGColor) && QVColorUtils::SameBits(A.FGColor, B.FGColor) &&
           std::memcmp(&A.Brightness, &B.Brightness, sizeof(float)) == 0 && A.ZIndex == B.ZIndex &&
           A.ScreenObjectID == B.ScreenObjectID;
}

uint32 GetTypeHash(const FQVVTEmulatorOperationList::FStyleKey& Key)
{
    // Every new colour of a stream comes here: a multiply per word rather than a full mix per field.
    const FQuorvinCell& Cell = Key.Cell;
    uint32 Hash = MixColorBits(MixColorBits(0, Cell.FGColor), Cell.BGColor);
    Hash = MixWord(Hash, GetTypeHash(Cell.FontName));
    return FinishHash(MixWord(Hash, static_cast<uint32>(Cell.ZIndex) ^ (static_cast<uint32>(Cell.Glyph) << 8) ^
                                        static_cast<uint32>(Cell.CellStyle)));
}

int32 FQVVTEmulatorOperationList::FindOrAddStyle(const FQuorvinCell& Cell)
{
    // One hash for a new style as for a known one.
    int32& Index = StyleIndices.FindOrAdd(FStyleKey{Cell}, INDEX_NONE);
    if (Index == INDEX_NONE)
    {
        Index = AddStyle(Cell);
    }
    return Index;
}

int32 FQVVTEmulatorOperationList::AddStyle(const FQuorvinCell& Cell)
{
    // The index shares its word with the type: a table this large would not fit in memory anyway.
    checkf(Styles.Num() < static_cast<int32>(FQVVTEmulatorEdit::StyleMask), TEXT("emulator payload style table is full"));
    return Styles.Add(Cell);
}

void FQVVTEmulatorOperationList::AddEraseInLine(const FQVCoord& From, const FQVCoord& To, int32 FillStyle)
{
    const int32 End = RangeEnds.Add(To);
    Add(From.X, From.Y, End, EQVVTEmulatorOperationType::EraseInLine, FillStyle);
}

void FQVVTEmulatorOperationList::AddScrollRect(const FQVCoord& TopLeft, const FQVCoord& BottomRight, int32 Lines, int32 FillStyle)
{
    const int32 End = RangeEnds.Add(BottomRight);
    RangeEnds.Add(FQVCoord(Lines, TopLeft.X));
    Add(TopLeft.X, TopLeft.Y, End, EQVVTEmulatorOperationType::ScrollRect, FillStyle);
}

FQVVTEmulatorOperation FQVVTEmulatorOperationList::operator[](int32 Index) const
{
    const FQVVTEmulatorEdit& Edit = Edits[Index];
    FQVVTEmulatorOperation Operation;
    Operation.Type = Edit.GetType();
    Operation.Coord = FQVCoord(Edit.X, Edit.Y);
    switch (Operation.Type)
    {
    case EQVVTEmulatorOperationType::SetCell:
        Operation.Cell = Styles[Edit.GetStyle()];
        Operation.Cell.Glyph = Edit.Value;
        break;
    case EQVVTEmulatorOperationType::EraseInLine:
        Operation.Cell = Styles[Edit.GetStyle()];
        Operation.ToCoord = RangeEnds[Edit.Value];
        break;
    case EQVVTEmulatorOperationType::ScrollRect:
        Operation.Cell = Styles[Edit.GetStyle()];
        Operation.ToCoord = RangeEnds[Edit.Value];
        Operation.Lines = RangeEnds[Edit.Value + 1].X;
        Operation.LastRowFillStart = RangeEnds[Edit.Value + 1].Y;
        break;
    case EQVVTEmulatorOperationType::Scroll:
    case EQVVTEmulatorOperationType::SetScroll:
        break;
    }
    return Operation;
}

const TArray<FQVVTEmulatorOperation>& FQVVTEmulatorOperationList::Expanded() const
{
    ExpandedCache.Reset();
    ExpandedCache.Reserve(Edits.Num());
    for (int32 Index = 0; Index < Edits.Num(); ++Index)
    {
        ExpandedCache.Add((*this)[Index]);
    }
    return ExpandedCache;
}

// -------------------------------------------------------------------------------------------------
// Replay and recording

void FQVVTEmulatorPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // The draw origin is the same for every edit (ToTerminal per cell, with the clamp inline).
    const FIntPoint Origin = GetDrawOrigin();
    // SetCells of consecutive columns of one row (printed text) go to the layer as one run.
    constexpr int32 MaxRun = 512;
    TArray<FQuorvinCell> Run;
    Run.Reserve(FMath::Min(NumSetCells, MaxRun));
    FIntPoint RunStart(0, 0);
    // Runs of a single cell (cursor addressing) gather until something else comes, and go to the
    // layer together, a batch small enough to stay in the cache between being made and stored.
    constexpr int32 MaxLone = 64;
    TArray<FQVCellBufLayerBase::FStyledCell> Lone;
    const auto FlushLone = [&Lone, Layer]()
    {
        if (Lone.Num() > 0)
        {
            Layer->SetStyledCellsFiltered(Lone.GetData(), Lone.Num());
            Lone.Reset();
        }
    };
    const auto AddLone = [&Lone, &FlushLone](const FQuorvinCell& Style, int32 Glyph, const FIntPoint& At)
    {
        if (Lone.Num() == 0)
        {
            Lone.Reserve(MaxLone);
        }
        Lone.Add(FQVCellBufLayerBase::FStyledCell{&Style, Glyph, At});
        if (Lone.Num() >= MaxLone)
        {
            FlushLone();
        }
    };
    const auto FlushRun = [&Run, &RunStart, &FlushLone, Layer]()
    {
        if (Run.Num() == 1)
        {
            // The lone cells name their styles, not this run's cell, which the next run reuses.
            FlushLone();
            FIntPoint At = RunStart;
            Layer->SetCellFiltered(Run[0], At);
            Run.Reset();
        }
        else if (Run.Num() > 1)
        {
            FlushLone();
            Layer->SetCellRunFiltered(Run.GetData(), RunStart, Run.Num());
            Run.Reset();
        }
    };
    // Everything gathered goes to the layer, in its order.
    const auto FlushAll = [&FlushRun, &FlushLone]()
    {
        FlushRun();
        FlushLone();
    };
    const TArray<FQVVTEmulatorEdit>& Edits = Operations.GetEdits();
    const int32 NumEdits = Edits.Num();
    // A cell drawn over again later in the frame (a program repainting its screen by cursor
    // addressing) is stored once, as it is left.
    TArray<uint64> Superseded;
    FindSupersededCells(*Layer, Origin, Superseded);
    const auto IsSuperseded = [&Superseded](int32 Index)
    { return Superseded.Num() > 0 && (Superseded[Index >> 6] >> (Index & 63) & 1) != 0; };
    // The next edit at or after Index that is not superseded: the words of the bits are read for
    // it, since the edits left out are as likely as not, and a branch on each would be mispredicted.
    const int32 NumWords = Superseded.Num();
    const auto NextKept = [&Superseded, NumWords, NumEdits](int32 Index)
    {
        int32 Word = Index >> 6;
        uint64 Kept = Word < NumWords ? ~Superseded[Word] & (~0ull << (Index & 63)) : 0;
        while (Kept == 0 && ++Word < NumWords)
        {
            Kept = ~Superseded[Word];
        }
        return Word < NumWords ? FMath::Min(Word * 64 + static_cast<int32>(FMath::CountTrailingZeros64(Kept)), NumEdits) : NumEdits;
    };
    for (int32 Index = 0; Index < NumEdits; ++Index)
    {
        if (NumWords > 0)
        {
            Index = NextKept(Index);
            if (Index >= NumEdits)
            {
                break;
            }
        }
        const FQVVTEmulatorEdit& Edit = Edits[Index];
        switch (Edit.GetType())
        {
        case EQVVTEmulatorOperationType::SetCell:
        {
            const FIntPoint Coord(AddClamped(Edit.X, Origin.X), AddClamped(Edit.Y, Origin.Y));
            const FQuorvinCell& Style = Operations.GetStyle(Edit.GetStyle());
            if (Style.bEmpty)
            {
                // An erase: on its own, in its place between the runs.
                FlushAll();
                FQuorvinCell Cell = Style;
                Cell.Glyph = Edit.Value;
                FIntPoint At = Coord;
                Layer->SetCellFiltered(Cell, At);
                break;
            }
            const bool bFollows = Run.Num() > 0 && Run.Num() < MaxRun && Coord.Y == RunStart.Y &&
                                  static_cast<int64>(Coord.X) == static_cast<int64>(RunStart.X) + Run.Num();
            if (!bFollows)
            {
                FlushRun();
                // A cell the next edit does not continue on its row (cursor addressing) goes with
                // the lone cells without passing through the run.
                const bool bNextContinues =
                    Index + 1 < NumEdits && Edits[Index + 1].GetType() == EQVVTEmulatorOperationType::SetCell &&
                    !IsSuperseded(Index + 1) &&
                    AddClamped(Edits[Index + 1].Y, Origin.Y) == Coord.Y &&
                    static_cast<int64>(AddClamped(Edits[Index + 1].X, Origin.X)) == static_cast<int64>(Coord.X) + 1;
                if (!bNextContinues)
                {
                    AddLone(Style, Edit.Value, Coord);
                    break;
                }
                RunStart = Coord;
            }
            // The edits after it that set the next columns of the same row in the same style (a
            // recorded run of glyphs) join the run with it, the style copied cell by cell.
            const int32 Room = MaxRun - Run.Num();
            int32 Last = Index;
            int64 NextX = static_cast<int64>(Coord.X) + 1;
            while (Last + 1 < NumEdits && Last + 1 - Index < Room && Edits[Last + 1].TypeAndStyle == Edit.TypeAndStyle &&
                   Edits[Last + 1].Y == Edit.Y && AddClamped(Edits[Last + 1].X, Origin.X) == NextX && !IsSuperseded(Last + 1))
            {
                ++Last;
                ++NextX;
            }
            const int32 First = Run.AddUninitialized(Last - Index + 1);
            FQuorvinCell* Cells = Run.GetData() + First;
            for (int32 Taken = Index; Taken <= Last; ++Taken, ++Cells)
            {
                // Copied as bytes of a known size, which become a few vector moves; the copy
                // constructor compiled to a rep movs, whose start-up cost exceeded the copy.
                std::memcpy(static_cast<void*>(Cells), &Style, sizeof(FQuorvinCell));
                Cells->Glyph = Edits[Taken].Value;
            }
            Index = Last;
            break;
        }
        case EQVVTEmulatorOperationType::EraseInLine:
        {
            FlushAll();
            FQVCoord From(Edit.X, Edit.Y);
            FQVCoord To = Operations.GetRangeEnd(Edit.Value);
            EraseRange(Buffer, Layer, From, To, Operations.GetStyle(Edit.GetStyle()));
            break;
        }
        case EQVVTEmulatorOperationType::Scroll:
            FlushAll();
            Layer->AddOffset(FIntPoint(Edit.X, Edit.Y));
            Buffer.MarkLayerChanged(Layer);
            break;
        case EQVVTEmulatorOperationType::SetScroll:
            FlushAll();
            Layer->SetOffset(FIntPoint(Edit.X, Edit.Y));
            Buffer.MarkLayerChanged(Layer);
            break;
        case EQVVTEmulatorOperationType::ScrollRect:
            FlushAll();
            ReplayScrollRect(Buffer, Layer, Edit);
            break;
        }
    }
    FlushAll();
}

void FQVVTEmulatorPayload::ReplayScrollRect(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer, const FQVVTEmulatorEdit& Edit)
{
    const FQVCoord& BottomRight = Operations.GetRangeEnd(Edit.Value);
    const int32 Lines = Operations.GetRangeEnd(Edit.Value + 1).X;
    const int32 LastRowFillStart = Operations.GetRangeEnd(Edit.Value + 1).Y;
    const FIntPoint TopLeft = ToTerminal(FIntPoint(Edit.X, Edit.Y));
    const FIntPoint End = ToTerminal(BottomRight.ToIntPoint());
    if (TopLeft.X > End.X || TopLeft.Y > End.Y || Lines <= 0)
    {
        return;
    }
    Layer->MoveCellRows(FQVIntRect(TopLeft.X, TopLeft.Y, AddClamped(End.X, 1), AddClamped(End.Y, 1)), Lines);
    const FQuorvinCell& Fill = Operations.GetStyle(Edit.GetStyle());
    if (Fill.bEmpty)
    {
        return;
    }
    // The rows brought in, each on its own (an erase range of several rows runs to the buffer's
    // edge); the last from where the text recorded after the scroll leaves it uncovered.
    const int64 Height = static_cast<int64>(BottomRight.Y) - Edit.Y + 1;
    for (int64 Row = BottomRight.Y - FMath::Min<int64>(Lines, Height) + 1; Row <= BottomRight.Y; ++Row)
    {
        FQVCoord From(Row == BottomRight.Y ? LastRowFillStart : Edit.X, static_cast<int32>(Row));
        FQVCoord To(BottomRight.X, static_cast<int32>(Row));
        EraseRange(Buffer, Layer, From, To, Fill);
    }
}

void FQVVTEmulatorPayload::FindSupersededCells(const FQVCellBufLayerBase& Layer, const FIntPoint& Origin,
                                               TArray<uint64>& OutBits) const
{
    // Text printed along its rows seldom draws a cell twice between two scrolls: the search pays
    // only when most cells are placed by a cursor move, and when the cells are not few against the
    // terminal's (a table of its positions is cleared for it).
    const int32 NumEdits = Operations.Num();
    const int64 Area = static_cast<int64>(Layer.Width) * Layer.Height;
    if (NumSetCells < 2 || 2 * static_cast<int64>(NumCellJumps) <= NumSetCells || Layer.Width <= 0 || Layer.Height <= 0 ||
        Area > 16 * static_cast<int64>(NumSetCells) || (Layer.LentFilterPayloads != nullptr && Layer.LentFilterPayloads->Num() > 0))
    {
        return;
    }
    OutBits.SetNumZeroed((NumEdits + 63) / 64);
    // From the last edit back: each terminal position holds the number of the stretch of plain
    // cell edits it was last seen in, and an edit whose position its own stretch has seen since
    // (later in the payload) is superseded. Anything else ends the stretch: a scroll moves the
    // positions, an erase or an empty cell clears them, a cell off the terminal may meet the
    // store's off-screen bound, whose outcome depends on what was stored before it, and a store
    // replaces only the cell of its own z-index (the stretches keep to that of the last cell).
    const TArray<FQVVTEmulatorEdit>& Edits = Operations.GetEdits();
    const int64 Width = Layer.Width;
    const int64 Height = Layer.Height;
    TArray<uint32> Seen;
    Seen.SetNumZeroed(static_cast<int32>(Area));
    uint32 Stretch = 1;
    int32 ZIndex = 0;
    // The bits of one word gather in a register, without a branch on the outcome (which is as
    // likely one way as the other).
    uint64 Bits = 0;
    for (int32 Index = NumEdits - 1; Index >= 0; --Index)
    {
        const FQVVTEmulatorEdit& Edit = Edits[Index];
        const FQuorvinCell* Style = Edit.GetType() == EQVVTEmulatorOperationType::SetCell ? &Operations.GetStyle(Edit.GetStyle()) : nullptr;
        if (Style != nullptr && Style->ZIndex != ZIndex)
        {
            ZIndex = Style->ZIndex;
            ++Stretch;
        }
        const int64 X = static_cast<int64>(Edit.X) + Origin.X;
        const int64 Y = static_cast<int64>(Edit.Y) + Origin.Y;
        if (Style != nullptr && !Style->bEmpty && X >= 0 && X < Width && Y >= 0 && Y < Height)
        {
            uint32& Mark = Seen.GetData()[Y * Width + X];
            Bits |= static_cast<uint64>(Mark == Stretch) << (Index & 63);
            Mark = Stretch;
        }
        else
        {
            ++Stretch;
        }
        if ((Index & 63) == 0)
        {
            OutBits[Index >> 6] = Bits;
            Bits = 0;
        }
    }
}

FQVVTEmulatorPayload::~FQVVTEmulatorPayload()
{
    if (EditRecycler.IsValid())
    {
        EditRecycler->Give(Operations.TakeEditStorage());
    }
}

TSharedPtr<FQVCellBufferPayload> FQVVTEmulatorPayload::Clone() const
{
    return MakeShared<FQVVTEmulatorPayload>(*this);
}

void FQVVTEmulatorPayload::NoteDrawStyle(const FLinearColor& FGColor, const FLinearColor& BGColor)
{
    if (DrawStyles.Num() == 0)
    {
        GrowDrawStyles();
    }
    const uint32 Mask = static_cast<uint32>(DrawStyles.Num() - 1);
    int32 Style = INDEX_NONE;
    for (uint32 Slot = QVVTColorPairHash::Of(FGColor, BGColor, DrawStyleBits);; Slot = (Slot + 1) & Mask)
    {
        FDrawStyleEntry& Entry = DrawStyles.GetData()[Slot];
        if (Entry.Style == INDEX_NONE)
        {
            FQuorvinCell Cell;
            Cell.bEmpty = false;
            Cell.FGColor = FGColor;
            Cell.BGColor = BGColor;
            Style = Operations.AddStyle(Cell);
            Entry.FGColor = FGColor;
            Entry.BGColor = BGColor;
            Entry.Style = Style;
            if (2 * ++NumDrawStyles > DrawStyles.Num())
            {
                GrowDrawStyles();
            }
            break;
        }
        if (QVColorUtils::SameBits(Entry.FGColor, FGColor) && QVColorUtils::SameBits(Entry.BGColor, BGColor))
        {
            Style = Entry.Style;
            break;
        }
    }
    LastDrawStyle = Style;
    LastDrawFG = FGColor;
    LastDrawBG = BGColor;
}

void FQVVTEmulatorPayload::GrowDrawStyles()
{
    RehashDrawStyles(DrawStyles.Num() == 0 ? FirstDrawStyleBits : DrawStyleBits + 1);
}

void FQVVTEmulatorPayload::ReserveDrawStyles(int32 NumPairs)
{
    // At most half of the entries used; a bound keeps a table made from a bad hint small.
    constexpr int32 MaxReservedBits = 16;
    int32 Bits = FirstDrawStyleBits;
    while (Bits < MaxReservedBits && (int64{1} << Bits) < 2 * static_cast<int64>(NumPairs))
    {
        ++Bits;
    }
    if (Bits > DrawStyleBits || DrawStyles.Num() == 0)
    {
        RehashDrawStyles(Bits);
    }
}

void FQVVTEmulatorPayload::RehashDrawStyles(int32 Bits)
{
    TArray<FDrawStyleEntry> Old = MoveTemp(DrawStyles);
    DrawStyleBits = Bits;
    DrawStyles.Reset();
    DrawStyles.SetNum(1 << DrawStyleBits);
    const uint32 Mask = static_cast<uint32>(DrawStyles.Num() - 1);
    for (const FDrawStyleEntry& Moved : Old)
    {
        if (Moved.Style == INDEX_NONE)
        {
            continue;
        }
        uint32 Slot = QVVTColorPairHash::Of(Moved.FGColor, Moved.BGColor, DrawStyleBits);
        while (DrawStyles[Slot].Style != INDEX_NONE)
        {
            Slot = (Slot + 1) & Mask;
        }
        DrawStyles[Slot] = Moved;
    }
}

int32 FQVVTEmulatorPayload::FillStyle(const FLinearColor& BGColor)
{
    FQuorvinCell Fill;
    Fill.bEmpty = false;
    Fill.Glyph = 32;
    Fill.BGColor = BGColor;
    Fill.FGColor = FLinearColor::Transparent;
    Fill.Brightness = 1.0f;
    Fill.ZIndex = ZIndex;
    Fill.ScreenObjectID = FQuorvinID(-1);
    return Operations.FindOrAddStyle(Fill);
}

void FQVVTEmulatorPayload::RecordEraseInLine(const FQVCoord& From, const FQVCoord& To, const FLinearColor& BGColor)
{
    Operations.AddEraseInLine(From, To, FillStyle(BGColor));
}

void FQVVTEmulatorPayload::RecordBroughtInFill(const FQVCoord& From, const FQVCoord& To, const FLinearColor& BGColor)
{
    RecordEraseInLine(From, To, BGColor);
    if (From.Y == To.Y)
    {
        NoteCoverableFill(Operations.Num() - 1, From.Y, From.X);
    }
}

void FQVVTEmulatorPayload::RecordScrollRect(const FQVCoord& TopLeft, const FQVCoord& BottomRight, int32 Lines, const FLinearColor* Fill)
{
    if (Fill != nullptr)
    {
        Operations.AddScrollRect(TopLeft, BottomRight, Lines, FillStyle(*Fill));
        NoteCoverableFill(Operations.Num() - 1, BottomRight.Y, TopLeft.X);
        return;
    }
    if (EmptyStyle == INDEX_NONE)
    {
        FQuorvinCell Empty;
        Empty.ZIndex = ZIndex;
        EmptyStyle = Operations.FindOrAddStyle(Empty);
    }
    Operations.AddScrollRect(TopLeft, BottomRight, Lines, EmptyStyle);
}


void FQVVTEmulatorPayload::RecordScroll(const FQVCoord& Delta)
{
    Operations.AddMove(EQVVTEmulatorOperationType::Scroll, Delta);
}

void FQVVTEmulatorPayload::RecordSetScroll(const FQVCoord& Offset)
{
    Operations.AddMove(EQVVTEmulatorOperationType::SetScroll, Offset);
}
