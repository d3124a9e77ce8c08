#include "CellBuffer/Payloads/QVCellBufferPayload.h"

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "Debug/QVLogUtils.h"

#include <cstdlib>
#include <limits>

FQVCellBufferPayload::~FQVCellBufferPayload() = default;

TSharedPtr<FQVCellBufferPayload> FQVCellBufferPayload::Clone() const
{
    return MakeShared<FQVCellBufferPayload>(*this);
}

void FQVCellBufferPayload::AddFilterPayload(const TSharedPtr<FQVFilterPayload>& FilterPayload)
{
    if (!FilterPayload.IsValid())
    {
        return;
    }
    FilterPayload->OnAttachedToPayload(this);
    FilterPayloads.Add(FilterPayload);
}

void FQVCellBufferPayload::Deploy(FQuorvinCellBuffer& Buffer)
{
    // Finds (or creates) the target layer and hands it the settings, with the per-frame clear.
    FQVCellBufLayerBase* Layer =
        Buffer.GetPayloadLayer(LayerKeyChain, FrameNumber, LayerSettings, bCreateLayer, bAllowClear);
    if (Layer == nullptr)
    {
        OnLayerMissing(Buffer);
        return;
    }

    if (FilterPayloads.Num() > 0 && LendsFilterPayloads())
    {
        Layer->LentFilterPayloads = &FilterPayloads;
        OnDispatch(Buffer, Layer);
        Layer->LentFilterPayloads = nullptr;
    }
    else
    {
        OnDispatch(Buffer, Layer);
    }
}

bool FQVCellBufferPayload::DrawFastRect(FQVCellBufLayerBase* Layer, FQVIntRect Rect, const FLinearColor& Foreground,
                                        const FLinearColor& Background, int32 InZIndex,
                                        const TArray<FQVDrawOverflowData>& Modifiers)
{
    return Layer != nullptr && Layer->DrawFastRect(Rect, Foreground, Background, InZIndex, Modifiers);
}

bool FQVCellBufferPayload::AddFastRect(FQVCellBufLayerBase* Layer, FQVIntRect Rect, const FLinearColor& Foreground,
                                       const FLinearColor& Background, int32 InZIndex)
{
    return Layer != nullptr && Layer->AddFastRect(Rect, Foreground, Background, InZIndex);
}

void FQVCellBufferPayload::EraseRange(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer, FQVCoord& From,
                                      FQVCoord& To, const FQuorvinCell& Cell)
{
    From = FQVCoord(ToTerminal(From.ToIntPoint()));
    To = FQVCoord(ToTerminal(To.ToIntPoint()));
    if (Layer == nullptr || From.Y > To.Y)
    {
        return;
    }

    // A stretch of a row goes to the layer's filtered store as runs of fresh copies (the filters may
    // change them). 64-bit counters: a run that ends at the largest column must not overflow its
    // loop; columns beyond the int32 range hold no cell and are skipped, as WriteCell skips them.
    TArray<FQuorvinCell> Run;
    const auto WriteStretch = [Layer, &Cell, &Run](int32 Row, int64 FirstX, int64 LastX)
    {
        constexpr int64 MaxRun = 256;
        for (int64 X = FMath::Max<int64>(FirstX, MIN_int32); X <= FMath::Min<int64>(LastX, MAX_int32); X += MaxRun)
        {
            const int32 Count = static_cast<int32>(FMath::Min<int64>(MaxRun, FMath::Min<int64>(LastX, MAX_int32) - X + 1));
            Run.Init(Cell, Count);
            Layer->SetCellRunFiltered(Run.GetData(), FIntPoint(static_cast<int32>(X), Row), Count);
        }
    };
    // Overflow levels that only clip keep one stretch of each row and drop the rest, unseen unless
    // filter payloads are lent, which are told of each cell dropped. A Wrap level moves cells, and
    // those cells dropped must be told: then each cell goes through the levels on its own.
    const bool bFiltersLent = Layer->LentFilterPayloads != nullptr && Layer->LentFilterPayloads->Num() > 0;
    bool bCellByCell = false;
    for (const FQVDrawOverflowData& Level : OverflowData)
    {
        bCellByCell |= Level.OverflowMode == EQuorvinOverflowMode::Wrap ||
                       (Level.OverflowMode == EQuorvinOverflowMode::Hidden && bFiltersLent);
    }
    const auto WriteRow = [this, Layer, &Cell, &WriteStretch, bCellByCell](int32 Row, int64 FirstX, int64 LastX)
    {
        if (bCellByCell)
        {
            for (int64 X = FirstX; X <= LastX; ++X)
            {
                WriteCell(Layer, Cell, X, Row);
            }
            return;
        }
        for (const FQVDrawOverflowData& Level : OverflowData)
        {
            if (Level.OverflowMode != EQuorvinOverflowMode::Hidden)
            {
                continue;
            }
            if (Row < Level.Rect.Y0 || Row >= Level.Rect.Y1)
            {
                return;
            }
            FirstX = FMath::Max<int64>(FirstX, Level.Rect.X0);
            LastX = FMath::Min<int64>(LastX, static_cast<int64>(Level.Rect.X1) - 1);
        }
        WriteStretch(Row, FirstX, LastX);
    };

    if (From.Y == To.Y)
    {
        WriteRow(From.Y, From.X, To.X);
        return;
    }
    const int64 LastColumn = static_cast<int64>(Buffer.GetWidth()) - 1;
    WriteRow(From.Y, From.X, LastColumn);
    for (int64 Row = static_cast<int64>(From.Y) + 1; Row < To.Y; ++Row)
    {
        WriteRow(static_cast<int32>(Row), 0, LastColumn);
    }
    WriteRow(To.Y, 0, To.X);
}

FIntPoint FQVCellBufferPayload::GetDrawOrigin() const
{
    return bAbsoluteLocation ? FIntPoint(0, 0) : FIntPoint(DrawRect.X0, DrawRect.Y0);
}

FIntPoint FQVCellBufferPayload::ToTerminal(const FIntPoint& Point) const
{
    const FIntPoint Origin = GetDrawOrigin();
    return FIntPoint(SaturatingAdd(Point.X, Origin.X), SaturatingAdd(Point.Y, Origin.Y));
}

FQVIntRect FQVCellBufferPayload::ToTerminal(const FQVIntRect& Rect) const
{
    const FIntPoint Origin = GetDrawOrigin();
    return FQVIntRect(SaturatingAdd(Rect.X0, Origin.X), SaturatingAdd(Rect.Y0, Origin.Y), SaturatingAdd(Rect.X1, Origin.X),
                      SaturatingAdd(Rect.Y1, Origin.Y));
}

FQuorvinCell FQVCellBufferPayload::MakeCell(int32 Glyph, const FLinearColor& BGColor, const FLinearColor& FGColor) const
{
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    Cell.Glyph = Glyph;
    Cell.BGColor = BGColor;
    Cell.FGColor = FGColor;
    Cell.Brightness = 1.0f;
    Cell.ZIndex = ZIndex;
    Cell.ScreenObjectID = ScreenObjectID;
    return Cell;
}

bool FQVCellBufferPayload::WriteCell(FQVCellBufLayerBase* Layer, FQuorvinCell Cell, FIntPoint Coordinate) const
{
    return Layer->SetCell(Cell, Coordinate, OverflowData);
}

bool FQVCellBufferPayload::WriteCell(FQVCellBufLayerBase* Layer, const FQuorvinCell& Cell, int64 X, int64 Y) const
{
    if (X != SaturateToInt32(X) || Y != SaturateToInt32(Y))
    {
        return false;
    }
    return WriteCell(Layer, Cell, FIntPoint(static_cast<int32>(X), static_cast<int32>(Y)));
}

bool FQVCellSpan::Exceeds(int64 Limit) const
{
    if (X1 <= X0 || Y1 <= Y0)
    {
        return false;
    }
    // The sides can reach 2^32 each, so their product is compared by division.
    const int64 Columns = X1 - X0;
    const int64 Rows = Y1 - Y0;
    return Columns > Limit || Rows > Limit / Columns;
}

bool FQVCellBufferPayload::BoundVisitedCells(FQVCellSpan& Span, const TCHAR* Caller) const
{
    if (!Span.Exceeds(MaxVisitedCells))
    {
        return true;
    }
    // Only the Hidden levels before the first Wrap level narrow: a Wrap level brings any
    // coordinate into its rectangle, so every cell before it may land somewhere visible.
    for (const FQVDrawOverflowData& Level : OverflowData)
    {
        if (Level.OverflowMode == EQuorvinOverflowMode::Wrap)
        {
            break;
        }
        if (Level.OverflowMode == EQuorvinOverflowMode::Hidden)
        {
            Span.X0 = FMath::Max<int64>(Span.X0, Level.Rect.X0);
            Span.Y0 = FMath::Max<int64>(Span.Y0, Level.Rect.Y0);
            Span.X1 = FMath::Min<int64>(Span.X1, Level.Rect.X1);
            Span.Y1 = FMath::Min<int64>(Span.Y1, Level.Rect.Y1);
        }
    }
    if (!Span.Exceeds(MaxVisitedCells))
    {
        return true;
    }
    QVLogUtils::Error(FString::Printf(
        TEXT("ERROR :: %s :: The shape reaches more than %d cells that its layer may keep; nothing drawn."), Caller,
        static_cast<int32>(MaxVisitedCells)));
    return false;
}

int32 FQVCellBufferPayload::RandomPrintableGlyph()
{
    const int32 Random = std::rand() & 0x7FFF;
    return 33 + FMath::Min(89, static_cast<int32>(static_cast<float>(Random) * 0.0027466659f));
}

int32 FQVCellBufferPayload::SaturateToInt32(int64 Value)
{
    return static_cast<int32>(FMath::Clamp<int64>(Value, std::numeric_limits<int32>::min(),
                                                  std::numeric_limits<int32>::max()));
}

int32 FQVCellBufferPayload::SaturatingAdd(int32 A, int32 B)
{
    return SaturateToInt32(static_cast<int64>(A) + B);
}
