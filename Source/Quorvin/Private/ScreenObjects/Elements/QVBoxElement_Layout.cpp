// Box element: padding, the layout pass, the five child layouts and the extent of the children.
//
// Positions and sizes are summed in 64 bits and saturated into the int32 range, so huge fixed sizes
// or offsets never wrap around.

#include "ScreenObjects/Elements/QVBoxElement.h"

#include "QVElementMath.h"
#include "ScreenObjects/QVMeasureCache.h"

namespace
{
using QVElementMath::Saturate;

// Width and height of a rectangle, saturated; for example, X0 = MIN_int32 and X1 = MAX_int32 give
// MAX_int32 rather than wrapping.
FIntPoint BoundsSize(const FQVIntRect& Bounds)
{
    return FIntPoint(Saturate(static_cast<int64>(Bounds.X1) - Bounds.X0), Saturate(static_cast<int64>(Bounds.Y1) - Bounds.Y0));
}

// Auto and Fixed children keep their measured size along the axis; every other mode shares the
// leftover space.
bool IsAutoOrFixed(EQuorvinSizingMode Mode)
{
    return Mode == EQuorvinSizingMode::Auto || Mode == EQuorvinSizingMode::Fixed;
}
}

FQVIntMargin UQVBoxElement::GetPadding() const
{
    FQVIntMargin Padding = Super::GetPadding();
    // A visible bar that takes space claims one column on the right, and a border claims one cell
    // on each side. For example, zero base padding with both gives Left 1, Top 1, Right 2 and
    // Bottom 1.
    if (bScrollBarVisible && bScrollBarTakesUpSpace)
    {
        Padding.Right = Saturate(static_cast<int64>(Padding.Right) + 1);
    }
    if (BoxOptions.BoxStyle != EQuorvinBoxStyle::NoBorder)
    {
        Padding.Left = Saturate(static_cast<int64>(Padding.Left) + 1);
        Padding.Top = Saturate(static_cast<int64>(Padding.Top) + 1);
        Padding.Right = Saturate(static_cast<int64>(Padding.Right) + 1);
        Padding.Bottom = Saturate(static_cast<int64>(Padding.Bottom) + 1);
    }
    return Padding;
}

bool UQVBoxElement::IsAxisLayout() const
{
    return BoxOptions.ChildLayoutMode == EQuorvinChildLayoutMode::Horizontal ||
           BoxOptions.ChildLayoutMode == EQuorvinChildLayoutMode::Vertical;
}

int32 UQVBoxElement::GetViewportExtent() const
{
    const FQVIntRect Bounds = GetChildDrawBounds();
    // Length of the child area along the layout axis, which is the window that the scroll offset
    // moves over.
    return Saturate(IsHorizontal() ? static_cast<int64>(Bounds.X1) - Bounds.X0 : static_cast<int64>(Bounds.Y1) - Bounds.Y0);
}

int32 UQVBoxElement::GetContentExtent() const
{
    return IsHorizontal() ? GetWidthOfChildren() : GetHeightOfChildren();
}

int32 UQVBoxElement::GetExtentAlongAxis(const UQuorvinScreenObject* Child) const
{
    // Sizes come from FQVMeasureCache::SizeOf, the same measurement the layout pass uses.
    const FIntPoint Size = FQVMeasureCache::SizeOf(*Child);
    return IsHorizontal() ? Size.X : Size.Y;
}

TArray<UQuorvinScreenObject*> UQVBoxElement::GetChildrenInLayoutOrder() const
{
    // Layout order is the sorted order reversed, unless bReverseChildOrder is set, in which case
    // the sorted order is used as it is.
    const TArray<UQuorvinScreenObject*> Sorted = GetSortedChildScreenObjects();
    if (bReverseChildOrder)
    {
        return Sorted;
    }
    TArray<UQuorvinScreenObject*> Children;
    Children.Reserve(Sorted.Num());
    for (int32 Index = Sorted.Num() - 1; Index >= 0; --Index)
    {
        Children.Add(Sorted[Index]);
    }
    return Children;
}

// -------------------------------------------------------------------------------------------------
// Layout pass

void UQVBoxElement::ExtraRecalcLayoutMetrics_Implementation()
{
    // Visibility is settled first because it changes the padding, and so the child area that
    // scrolling and layout measure.
    const bool bShow = ShouldShowScrollBar();
    if (bShow != bScrollBarVisible)
    {
        bScrollBarVisible = bShow;
        MarkRenderDirty();
    }
    // Pinning queues a bottom request on every pass, so the offset follows the content as it
    // grows.
    if (bPinScrollToBottom)
    {
        ScrollToBottom();
    }
    // Requests are applied before the layout, so the offsets computed below use the new scroll
    // offset.
    ProcessScrollRequests();
    RecalcChildOffsetsAndSizes();
}

void UQVBoxElement::OnScreenRectChanged_Implementation()
{
    // Old placements are dropped before the children are re-placed in the new bounds; the
    // recalculation then rebuilds them.
    ChildOffsets.Empty();
    ChildSizes.Empty();
    const FQVIntRect Bounds = GetChildDrawBounds();
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        Child->UpdateScreenRect(Bounds, true);
    }
    ExtraRecalcLayoutMetrics();
}

void UQVBoxElement::OnAddScreenObject_Implementation(UQuorvinScreenObject* AddingObject)
{
    ExtraRecalcLayoutMetrics();
}

void UQVBoxElement::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    // The removed child's entries are dropped so that no placement outlives it.
    ChildOffsets.Remove(RemovingObject);
    ChildSizes.Remove(RemovingObject);
    ExtraRecalcLayoutMetrics();
}

void UQVBoxElement::RecalcChildOffsetsAndSizes()
{
    QV_STACK_GATE_VOID();
    // Both maps are rebuilt from scratch. Single and Overlay leave them empty because their
    // placement does not read them.
    ChildOffsets.Empty();
    ChildSizes.Empty();
    if (GetNumChildScreenObjects() == 0)
    {
        return;
    }
    if (IsAxisLayout())
    {
        LayOutAlongAxis();
    }
    UpdateChildScreenRects();
}

void UQVBoxElement::LayOutAlongAxis()
{
    // Only the two maps change below, and no size depends on them: every size is measured once.
    const FQVMeasureCache Cache;
    const bool bHorizontal = IsHorizontal();
    const FQVIntRect B = GetChildDrawBounds();
    const int64 BoundsWidth = static_cast<int64>(B.X1) - B.X0;
    const int64 BoundsHeight = static_cast<int64>(B.Y1) - B.Y0;
    const int64 End = bHorizontal ? B.X1 : B.Y1;
    const auto SizingOf = [bHorizontal](const UQuorvinScreenObject* Child)
    { return bHorizontal ? Child->GetHorizontalSizingMode() : Child->GetVerticalSizingMode(); };

    // Avail starts as the full length along the axis and loses the size of each Auto or Fixed
    // child.
    int64 Avail = bHorizontal ? BoundsWidth : BoundsHeight;
    int64 Pos = bHorizontal ? B.X0 : B.Y0;
    if (CanScroll())
    {
        // Starting before the area by the scroll offset moves every child up or left by that
        // amount.
        Pos -= ScrollOffset;
    }

    // Highest key first, so the fill children with the highest keys take the remainder's cells.
    const TArray<UQuorvinScreenObject*> Sorted = GetSortedChildScreenObjects();
    TArray<const UQuorvinScreenObject*> Fills;
    for (const UQuorvinScreenObject* Child : Sorted)
    {
        if (IsAutoOrFixed(SizingOf(Child)))
        {
            Avail -= GetExtentAlongAxis(Child);
        }
        else
        {
            Fills.Add(Child);
        }
    }

    const int64 NumFills = Fills.Num();
    // Every fill child gets at least one cell; what the shares leave goes one cell each to the
    // fill children with the highest keys.
    const int64 Share = NumFills > 0 ? FMath::Max<int64>(Avail / NumFills, 1) : 0;
    const int64 Remainder = Avail - Share * NumFills;
    // Looked up by child: searching the fill list for each child made a pass quadratic.
    TMap<const UQuorvinScreenObject*, int64> FillExtents;
    FillExtents.Reserve(Fills.Num());
    for (int32 Index = 0; Index < Fills.Num(); ++Index)
    {
        FillExtents.Add(Fills[Index], Share + (Remainder > Index ? 1 : 0));
    }
    // Placement walks layout order, while the fill sizes were handed out in sorted order, so the
    // extra cells follow keys, not position.
    for (const UQuorvinScreenObject* Child : GetChildrenInLayoutOrder())
    {
        int64 Extent = 0;
        if (IsAutoOrFixed(SizingOf(Child)))
        {
            Extent = GetExtentAlongAxis(Child);
        }
        else
        {
            Extent = FillExtents.FindChecked(Child);
        }
        if (bHorizontal)
        {
            ChildOffsets.Add(Child, FIntPoint(Saturate(Pos), B.Y0));
            // The cross axis always gets the full size of the child area.
            ChildSizes.Add(Child, FIntPoint(Saturate(Extent), Saturate(BoundsHeight)));
        }
        else
        {
            ChildOffsets.Add(Child, FIntPoint(B.X0, Saturate(Pos)));
            ChildSizes.Add(Child, FIntPoint(Saturate(BoundsWidth), Saturate(Extent)));
        }
        Pos += Extent;
        // With Hidden overflow, the walk stops after the child that reaches the end. Later
        // children get no entry and are placed far off screen by GetOffsetForChildScreenObject.
        if (GetOverflowMode() == EQuorvinOverflowMode::Hidden && Pos >= End)
        {
            break;
        }
    }
}

// -------------------------------------------------------------------------------------------------
// The children's rectangles

bool UQVBoxElement::GetOffsetForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutOffset) const
{
    if (Child == nullptr)
    {
        return false;
    }
    switch (BoxOptions.ChildLayoutMode)
    {
    case EQuorvinChildLayoutMode::Single:
    case EQuorvinChildLayoutMode::Overlay:
    {
        const FQVIntRect Bounds = GetChildDrawBounds();
        // Single and Overlay put every child at the child area's top-left corner.
        OutOffset = FIntPoint(Bounds.X0, Bounds.Y0);
        return true;
    }
    case EQuorvinChildLayoutMode::Horizontal:
    case EQuorvinChildLayoutMode::Vertical:
    {
        const FIntPoint* Offset = ChildOffsets.Find(Child);
        // A child cut off by the box's Hidden overflow lies far outside every screen.
        OutOffset = Offset != nullptr ? *Offset : FIntPoint(MIN_int32, MIN_int32);
        return true;
    }
    default:
        // Other modes report no offset, so GetScreenRectForChildScreenObject starts the rectangle
        // at 0, 0.
        return false;
    }
}

bool UQVBoxElement::GetSizeForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutSize) const
{
    if (Child == nullptr)
    {
        return false;
    }
    switch (BoxOptions.ChildLayoutMode)
    {
    case EQuorvinChildLayoutMode::Single:
    case EQuorvinChildLayoutMode::Overlay:
    {
        OutSize = BoundsSize(GetChildDrawBounds());
        return true;
    }
    case EQuorvinChildLayoutMode::Horizontal:
    case EQuorvinChildLayoutMode::Vertical:
        if (const FIntPoint* Size = ChildSizes.Find(Child))
        {
            OutSize = *Size;
            return true;
        }
        // An axis child without an entry, such as one cut off by Hidden overflow, reports no size.
        return false;
    default:
        return false;
    }
}

FQVIntRect UQVBoxElement::GetScreenRectForChildScreenObject(UQuorvinScreenObject* Child)
{
    FQVIntRect Rect(0, 0, 0, 0);
    FIntPoint Offset;
    if (GetOffsetForChildScreenObject(Child, Offset))
    {
        Rect.X0 = Offset.X;
        Rect.Y0 = Offset.Y;
    }
    FIntPoint Size;
    if (!GetSizeForChildScreenObject(Child, Size))
    {
        // A child without a size takes the whole child area; for example, a cut-off child spans
        // from MIN_int32 to MIN_int32 plus the area's width.
        Size = BoundsSize(GetChildDrawBounds());
    }
    Rect.X1 = Saturate(static_cast<int64>(Rect.X0) + Size.X);
    Rect.Y1 = Saturate(static_cast<int64>(Rect.Y0) + Size.Y);
    return Rect;
}

// -------------------------------------------------------------------------------------------------
// Extent of the children

int32 UQVBoxElement::SumOfChildren(bool bHorizontal) const
{
    const EQuorvinSizingMode OwnSizing = bHorizontal ? GetHorizontalSizingMode() : GetVerticalSizingMode();
    int64 Sum = 0;
    // Every child counts, whatever the layout mode; null entries are skipped.
    for (const UQuorvinScreenObject* Child : GetChildScreenObjects(false))
    {
        if (Child == nullptr)
        {
            continue;
        }
        const EQuorvinSizingMode ChildSizing = bHorizontal ? Child->GetHorizontalSizingMode() : Child->GetVerticalSizingMode();
        // An Auto box measures its content; a Fill child would only measure the box back.
        if (OwnSizing == EQuorvinSizingMode::Auto && ChildSizing == EQuorvinSizingMode::Fill)
        {
            continue;
        }
        const FIntPoint Size = FQVMeasureCache::SizeOf(*Child);
        Sum += bHorizontal ? Size.X : Size.Y;
    }
    return Saturate(Sum);
}

int32 UQVBoxElement::GetHeightOfChildren() const
{
    QV_STACK_GATE(0);
    return SumOfChildren(false);
}

int32 UQVBoxElement::GetWidthOfChildren() const
{
    QV_STACK_GATE(0);
    return SumOfChildren(true);
}

int32 UQVBoxElement::GetGreatestChildScreenObjectWidth() const
{
    switch (BoxOptions.ChildLayoutMode)
    {
    case EQuorvinChildLayoutMode::Horizontal:
        // Children laid side by side add up their widths, so the sum is the width they need.
        return GetWidthOfChildren();
    case EQuorvinChildLayoutMode::NoChildren:
        // A box laid out as NoChildren reports no child width.
        return 0;
    default:
        return Super::GetGreatestChildScreenObjectWidth();
    }
}

int32 UQVBoxElement::GetGreatestChildScreenObjectHeight() const
{
    switch (BoxOptions.ChildLayoutMode)
    {
    case EQuorvinChildLayoutMode::Vertical:
        return GetHeightOfChildren();
    case EQuorvinChildLayoutMode::NoChildren:
        return 0;
    default:
        return Super::GetGreatestChildScreenObjectHeight();
    }
}
