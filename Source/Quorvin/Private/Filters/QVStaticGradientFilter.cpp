/*
 * Colours each cell by its place in the payload's DrawRect along a fixed direction, taking a
 * colour from a gradient between StartColor and EndColor and combining it into the cell through an
 * operation and channel. GetPayload copies the settings; the payload's FilterCell works out the
 * gradient position cell by cell.
 */
#include "Filters/QVStaticGradientFilter.h"
#include "Filters/Payloads/QVStaticGradientFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Colors/QVColorUtils.h"
#include "Filters/QVFilterMath.h"

UQVStaticGradientFilter::UQVStaticGradientFilter()
{
    ParamName = FName(TEXT("staticgradient"));
    FilterName = TEXT("Static Gradient");
}

TSharedPtr<FQVFilterPayload> UQVStaticGradientFilter::GetPayload() const
{
    TSharedPtr<FQVStaticGradientFilterPayload> Payload = MakeShared<FQVStaticGradientFilterPayload>();
    Payload->Direction = Direction;
    Payload->GroundPlane = GroundPlane;
    Payload->GradientType = GradientType;
    Payload->StartColor = StartColor;
    Payload->EndColor = EndColor;
    Payload->Operation = Operation;
    Payload->ColorChannel = ColorChannel;
    return Payload;
}

void FQVStaticGradientFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    // Widths are taken in int64 so the subtraction cannot overflow; an empty or inverted rectangle
    // leaves cells untouched.
    const int64 W = static_cast<int64>(DrawRect.X1) - DrawRect.X0;
    const int64 H = static_cast<int64>(DrawRect.Y1) - DrawRect.Y0;
    if (W < 1 || H < 1)
    {
        return;
    }
    // Offsets before the rectangle clamp to 0; e.g. X0 10, width 20 and X 15 give DX 0.25. Inside
    // the rectangle DX stays below 1, as the last column is X1 - 1.
    const float DX = static_cast<float>(FMath::Max<int64>(static_cast<int64>(Coord.X) - DrawRect.X0, 0)) / static_cast<float>(W);
    const float DY = static_cast<float>(FMath::Max<int64>(static_cast<int64>(Coord.Y) - DrawRect.Y0, 0)) / static_cast<float>(H);
    // Any direction other than Up, Right or Down uses 1 - DX; e.g. DX 0.25 gives T 0.75 here and
    // 0.25 for Right.
    float T = 1.0f - DX;
    switch (Direction)
    {
    case EQuorvinDirection::Up:
        T = 1.0f - DY;
        break;
    case EQuorvinDirection::Right:
        T = DX;
        break;
    case EQuorvinDirection::Down:
        T = DY;
        break;
    default:
        break;
    }
    const FLinearColor Color = QVFilterMath::GradientColor(GradientType, StartColor, EndColor, T);
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::ForegroundThenBackground, false, true,
                                 Cell.FGColor, Cell.BGColor,
                                 [this, &Color](FLinearColor& Target) { QVColorUtils::ColorOperation(Operation, ColorChannel, Target, Color); });
}
