/*
 * Base widget behaviour. A prepass computes desired sizes from the leaves up, and arranging drops
 * children that take no space. Painting caches the geometry, skips invisible widgets and stacks
 * each child's layers above the previous one. The setters bump an invalidation counter only when
 * the value changes. Focus queries go to the base application and answer false when there is none.
 */
#include "Widgets/SWidget.h"

#include "Application/SlateApplicationBase.h"
#include "Widgets/SNullWidget.h"

#include <cmath>

void SWidget::SlatePrepass(float LayoutScaleMultiplier)
{
    // Children go first so that ComputeDesiredSize can read their fresh desired sizes.
    for (const TSharedRef<SWidget>& Child : GetChildWidgets())
    {
        Child->SlatePrepass(LayoutScaleMultiplier);
    }
    // A widget that takes no space reports zero without calling ComputeDesiredSize.
    DesiredSize = Visibility.TakesSpace() ? ComputeDesiredSize(LayoutScaleMultiplier) : FVector2D(0.0, 0.0);
}

void SWidget::ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    TArray<FArrangedWidget> All;
    OnArrangeChildren(AllottedGeometry, All);
    for (FArrangedWidget& Child : All)
    {
        if (Child.Widget->GetVisibility().TakesSpace())
        {
            ArrangedChildren.Add(MoveTemp(Child));
        }
    }
}

int32 SWidget::Paint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                     float InheritedOpacity) const
{
    // The geometry is cached even for a hidden widget, so it stays current.
    CachedGeometry = AllottedGeometry;
    if (!Visibility.IsVisible())
    {
        return LayerId;
    }
    // Opacity multiplies down the tree; for example, 0.5 inherited times 0.5 of its own gives
    // 0.25.
    return OnPaint(AllottedGeometry, OutDrawElements, LayerId, InheritedOpacity * RenderOpacity);
}

int32 SWidget::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                       float InheritedOpacity) const
{
    return PaintArrangedChildren(AllottedGeometry, OutDrawElements, LayerId, InheritedOpacity);
}

int32 SWidget::PaintArrangedChildren(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements,
                                     int32 LayerId, float InheritedOpacity) const
{
    TArray<FArrangedWidget> Children;
    ArrangeChildren(AllottedGeometry, Children);
    // Returns the highest layer used, or LayerId when there are no children. For example, two
    // childless children under layer 3 paint on 4 and 5, and 5 is returned.
    int32 MaxLayer = LayerId;
    for (const FArrangedWidget& Child : Children)
    {
        // Each child starts above everything painted before it.
        MaxLayer = Child.Widget->Paint(Child.Geometry, OutDrawElements, MaxLayer + 1, InheritedOpacity);
    }
    return MaxLayer;
}

void SWidget::SetVisibility(EVisibility InVisibility)
{
    if (Visibility != InVisibility)
    {
        Visibility = InVisibility;
        Invalidate(EInvalidateWidgetReason::Visibility);
    }
}

void SWidget::SetRenderOpacity(float InOpacity)
{
    if (RenderOpacity != InOpacity)
    {
        RenderOpacity = InOpacity;
        Invalidate(EInvalidateWidgetReason::Paint);
    }
}

bool SWidget::GetCursor(EMouseCursor::Type& OutCursor) const
{
    if (bHasCursor)
    {
        OutCursor = Cursor;
    }
    // OutCursor is left untouched when no cursor was set.
    return bHasCursor;
}

void SWidget::SetCursor(EMouseCursor::Type InCursor)
{
    Cursor = InCursor;
    bHasCursor = true;
}

void SWidget::Invalidate(EInvalidateWidgetReason Reason)
{
    if (Reason != EInvalidateWidgetReason::None)
    {
        // Only a count is kept; the reason is not recorded.
        ++InvalidationCount;
    }
}

bool SWidget::HasKeyboardFocus() const
{
    // Returns false when there is no application, instead of failing the check in Get.
    return FSlateApplicationBase::IsInitialized() && FSlateApplicationBase::Get().GetKeyboardFocusedWidget().Get() == this;
}

bool SWidget::HasFocusedDescendants() const
{
    return FSlateApplicationBase::IsInitialized() && FSlateApplicationBase::Get().HasFocusedDescendants(*this);
}

void AlignChild(const FVector2D& SpaceSize, const FVector2D& ChildDesiredSize, EHorizontalAlignment HAlign,
                EVerticalAlignment VAlign, const FMargin& Padding, FVector2D& OutOffset, FVector2D& OutSize)
{
    // Padding wider than the space leaves zero, never a negative size.
    const double SpaceX = std::max(0.0, SpaceSize.X - Padding.Left - Padding.Right);
    const double SpaceY = std::max(0.0, SpaceSize.Y - Padding.Top - Padding.Bottom);
    const auto Place = [](double Space, double Desired, int Mode, double& Offset, double& Size)
    {
        // Mode: 0 fill, 1 start, 2 centre, 3 end.
        Size = Mode == 0 ? Space : std::min(Desired, Space);
        // For example, with a space of 100 and a desired 40: centre gives size 40 at offset 30,
        // end gives offset 60, and fill takes 100 at offset 0.
        Offset = Mode == 0 || Mode == 1 ? 0.0 : (Mode == 2 ? (Space - Size) * 0.5 : Space - Size);
    };
    double OffsetX = 0.0, SizeX = 0.0, OffsetY = 0.0, SizeY = 0.0;
    // This relies on the alignment enums having those numeric values.
    Place(SpaceX, ChildDesiredSize.X, static_cast<int>(HAlign), OffsetX, SizeX);
    Place(SpaceY, ChildDesiredSize.Y, static_cast<int>(VAlign), OffsetY, SizeY);
    OutOffset = FVector2D(Padding.Left + OffsetX, Padding.Top + OffsetY);
    OutSize = FVector2D(SizeX, SizeY);
}
