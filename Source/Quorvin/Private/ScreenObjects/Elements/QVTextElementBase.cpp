/*
 * Sizes and places text elements inside their screen rectangle. The wrap mode chooses which height
 * calculation applies, and changing the mode drops the cached heights. In each axis the size
 * follows the sizing mode: the text for Auto, the layout for Fixed, the screen rect otherwise,
 * with margins included. The offset aligns either the wrapped extent or the fixed extent inside
 * the screen rect. Sums are done in 64 bits and clamped back to int32.
 */
#include "ScreenObjects/Elements/QVTextElementBase.h"

#include "Math/UnrealMathUtility.h"

void UQVTextElementBase::SetWrapMode(EQuorvinTextWrapMode Mode)
{
    if (Mode == WrapMode)
    {
        return;
    }
    WrapMode = Mode;
    // The cached heights were measured for the old mode (and share one cached width).
    InvalidateCachedHeights();
    MarkRenderDirty();
}

int32 UQVTextElementBase::CalcHeightForWrapMode(int32 Width) const
{
    switch (WrapMode)
    {
    case EQuorvinTextWrapMode::Character:
        return CalcCharacterWrappedHeight(Width);
    case EQuorvinTextWrapMode::Word:
        return CalcWordWrappedHeight(Width);
    default:
        // Every mode other than Character and Word counts line feeds plus one and ignores the
        // width.
        return CalcUnwrappedHeight();
    }
}

FIntPoint UQVTextElementBase::GetWrappedTextSize() const
{
    const FQVIntMargin M = GetMargin();
    const int64 Sides = static_cast<int64>(M.Left) + M.Right;
    const int64 ScreenWidth = GetScreenRect().Width();
    // Width is the longest line plus both side margins, capped at the screen width, and the height
    // is measured at that width minus the margins. A longest line of 30 with margins 1 and 1 on a
    // screen 20 wide gives width 20, wrapped at 18.
    const int64 Width = FMath::Min<int64>(GetLongestLineLen() + Sides, ScreenWidth);
    const int64 Height = static_cast<int64>(M.Top) + M.Bottom +
                         CalcHeightForWrapMode(static_cast<int32>(FMath::Clamp<int64>(Width - Sides, MIN_int32, MAX_int32)));
    return FIntPoint(static_cast<int32>(Width), static_cast<int32>(FMath::Min<int64>(Height, MAX_int32)));
}

FIntPoint UQVTextElementBase::GetAbsoluteSize() const
{
    const FQVIntMargin M = GetMargin();
    const FQuorvinScreenObjectLayoutOptions& Layout = GetLayoutOptions();
    const int64 Sides = static_cast<int64>(M.Left) + M.Right;
    const int64 ScreenWidth = GetScreenRect().Width();
    const int64 ScreenHeight = GetScreenRect().Height();

    int64 Width = ScreenWidth;
    switch (Layout.HorizontalSizingMode)
    {
    case EQuorvinSizingMode::Auto:
    {
        Width = GetLongestLineLen() + Sides;
        const UQuorvinScreenObject* Parent = GetParentScreenObject();
        const bool bParentAuto = Parent != nullptr && Parent->GetHorizontalSizingMode() == EQuorvinSizingMode::Auto;
        // Only when the parent is not Auto in width is the text width capped at the screen width.
        if (!bParentAuto)
        {
            Width = FMath::Min(Width, ScreenWidth);
        }
        break;
    }
    case EQuorvinSizingMode::Fixed:
        // A fixed width is FixedSize.X plus the side margins.
        Width = Sides + Layout.FixedSize.X;
        break;
    default:
        break;
    }

    int64 Height = ScreenHeight;
    switch (Layout.VerticalSizingMode)
    {
    case EQuorvinSizingMode::Auto:
        Height = static_cast<int64>(M.Top) + M.Bottom +
                 CalcHeightForWrapMode(static_cast<int32>(FMath::Clamp<int64>(Width - Sides, MIN_int32, MAX_int32)));
        break;
    case EQuorvinSizingMode::Fixed:
        Height = static_cast<int64>(M.Top) + M.Bottom + Layout.FixedSize.Y;
        break;
    default:
        break;
    }
    // Width is kept at zero or more, and height at one row or more.
    return FIntPoint(static_cast<int32>(FMath::Clamp<int64>(Width, 0, MAX_int32)),
                     static_cast<int32>(FMath::Clamp<int64>(Height, 1, MAX_int32)));
}

FIntPoint UQVTextElementBase::GetAbsoluteOffset() const
{
    const FQuorvinScreenObjectLayoutOptions& Layout = GetLayoutOptions();
    const FQVIntRect& Rect = GetScreenRect();
    const FIntPoint Wrapped = GetWrappedTextSize();
    const FIntPoint Absolute = GetAbsoluteSize();
    // Fixed axes align the absolute size; every other axis aligns the wrapped text size, so a Fill
    // element is still placed by the extent of its own text.
    const int64 ExtentX = Layout.HorizontalSizingMode == EQuorvinSizingMode::Fixed ? Absolute.X : Wrapped.X;
    const int64 ExtentY = Layout.VerticalSizingMode == EQuorvinSizingMode::Fixed ? Absolute.Y : Wrapped.Y;

    auto Place = [](int64 Start, int64 End, int64 Extent, int32 Align) -> int64
    {
        switch (Align)
        {
        case 1:
            // Centering with room to spare: Start 0, End 20 and Extent 6 give 7. Without room it
            // falls back to Start. Right or bottom alignment can land before Start when the extent
            // is wider than the rect.
            return End - Start > Extent ? Start + (End - Start - Extent) / 2 : Start;
        case 2:
            return End - Extent;
        default:
            return Start;
        }
    };
    // Left/Top 0, Center 1, Right/Bottom 2 on both axes.
    const int32 HAlign = static_cast<int32>(Layout.HorizontalAlign);
    const int32 VAlign = static_cast<int32>(Layout.VerticalAlign);
    const FIntPoint Offset = GetOffset();
    const int64 X = Place(Rect.X0, Rect.X1, ExtentX, HAlign) + Offset.X;
    const int64 Y = Place(Rect.Y0, Rect.Y1, ExtentY, VAlign) + Offset.Y;
    return FIntPoint(static_cast<int32>(FMath::Clamp<int64>(X, MIN_int32, MAX_int32)),
                     static_cast<int32>(FMath::Clamp<int64>(Y, MIN_int32, MAX_int32)));
}
