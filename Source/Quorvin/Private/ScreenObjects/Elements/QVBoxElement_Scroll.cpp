// Box element: queued scroll requests, the clamped offset, scrolling a child into view and the
// scroll bar's visibility and place.

#include "ScreenObjects/Elements/QVBoxElement.h"

#include "QVElementMath.h"

namespace
{
using QVElementMath::Saturate;
using QVElementMath::SaturatingAdd;
}

bool UQVBoxElement::CanScroll() const
{
    // Scrolling needs the option to be on, at least one child, and a horizontal or vertical
    // layout.
    return BoxOptions.bCanScroll && GetNumChildScreenObjects() > 0 && IsAxisLayout();
}

// -------------------------------------------------------------------------------------------------
// Requests

void UQVBoxElement::QueueScrollRequest(const FQVBoxScrollRequest& Request)
{
    // Requests only queue here; ProcessScrollRequests applies them on the next
    // ExtraRecalcLayoutMetrics.
    ScrollRequests.Add(Request);
}

void UQVBoxElement::Scroll(int32 ScrollDistance)
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::Scroll, ScrollDistance));
}

void UQVBoxElement::ScrollUp()
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::ScrollUp, 0));
}

void UQVBoxElement::ScrollDown()
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::ScrollDown, 0));
}

void UQVBoxElement::ScrollToTop()
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::ScrollToTop, 0));
}

void UQVBoxElement::ScrollToBottom()
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::ScrollToBottom, 0));
}

void UQVBoxElement::ScrollFromBottom(int32 Dist)
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::ScrollFromBottom, Dist));
}

void UQVBoxElement::SetScrollOffset(int32 _ScrollOffset)
{
    QueueScrollRequest(FQVBoxScrollRequest(EQVBoxScrollRequestType::SetScrollOffset, _ScrollOffset));
}

void UQVBoxElement::ScrollToChild(UQuorvinScreenObject* ScrollingChild, bool bDirection)
{
    FQVBoxScrollRequest Request(EQVBoxScrollRequestType::ScrollToChild, 0);
    Request.Child = ScrollingChild;
    Request.bDirection = bDirection;
    QueueScrollRequest(Request);
}

void UQVBoxElement::ProcessScrollRequests()
{
    if (!CanScroll())
    {
        // Requests made while the box cannot scroll are discarded, not kept for later.
        ScrollRequests.Empty();
        return;
    }
    // Newest first.
    while (ScrollRequests.Num() > 0)
    {
        // The request is read from the end of the queue and popped only after it has run.
        const FQVBoxScrollRequest Request = ScrollRequests.Last();
        switch (Request.Type)
        {
        case EQVBoxScrollRequestType::ScrollUp:
            SetScroll_Internal(SaturatingAdd(ScrollOffset, -1));
            break;
        case EQVBoxScrollRequestType::ScrollDown:
            SetScroll_Internal(SaturatingAdd(ScrollOffset, 1));
            break;
        case EQVBoxScrollRequestType::ScrollToTop:
            // Zero is always within range, so this case skips the clamp.
            ScrollOffset = 0;
            MarkRenderDirty();
            break;
        case EQVBoxScrollRequestType::ScrollToBottom:
            // Adding MAX_int32 saturates, and the clamp then brings the offset down to content
            // minus viewport.
            SetScroll_Internal(SaturatingAdd(ScrollOffset, MAX_int32));
            break;
        case EQVBoxScrollRequestType::Scroll:
            Scroll_Internal(Request.Value);
            break;
        case EQVBoxScrollRequestType::ScrollFromBottom:
            ScrollFromBottom_Internal(Request.Value);
            break;
        case EQVBoxScrollRequestType::SetScrollOffset:
            SetScroll_Internal(Request.Value);
            break;
        case EQVBoxScrollRequestType::ScrollToChild:
            ScrollToChild_Internal(Request.Child.Get(), Request.bDirection);
            break;
        }
        ScrollRequests.Pop();
    }
}

// -------------------------------------------------------------------------------------------------
// The offset

void UQVBoxElement::SetScroll_Internal(int64 Offset)
{
    // The offset is clamped first to 0 through MAX_int32 - 1, then, in axis layouts, to content
    // minus viewport. For example, content 50 and viewport 10 turn 45 into 40, while content 8 in
    // a viewport of 10 forces 0.
    ScrollOffset = static_cast<int32>(FMath::Clamp<int64>(Offset, 0, MAX_int32 - 1));
    if (IsAxisLayout())
    {
        const int32 Content = GetContentExtent();
        const int32 Viewport = GetViewportExtent();
        ScrollOffset = Content > Viewport ? FMath::Min(ScrollOffset, Saturate(static_cast<int64>(Content) - Viewport)) : 0;
    }
    MarkRenderDirty();
}

void UQVBoxElement::Scroll_Internal(int32 Delta)
{
    // A zero delta changes nothing and does not mark the box dirty.
    if (CanScroll() && Delta != 0)
    {
        SetScroll_Internal(SaturatingAdd(ScrollOffset, Delta));
    }
}

void UQVBoxElement::ScrollFromBottom_Internal(int32 Dist)
{
    if (!IsAxisLayout())
    {
        return;
    }
    const int32 Delta = Saturate(static_cast<int64>(Dist) - GetContentExtent());
    Scroll_Internal(Delta);
}

int32 UQVBoxElement::GetScrollOffsetFromBottom() const
{
    // For example, content 50 and offset 40 give 10.
    return IsAxisLayout() ? Saturate(static_cast<int64>(GetContentExtent()) - ScrollOffset) : 0;
}

bool UQVBoxElement::IsScrolledToBottom() const
{
    if (!IsAxisLayout())
    {
        return false;
    }
    const int64 Content = GetContentExtent();
    const int64 Viewport = GetViewportExtent();
    // Content that fits the view has nothing below it: it is at its bottom whatever the offset.
    return Content <= Viewport || Viewport == Content - ScrollOffset;
}

void UQVBoxElement::ScrollToChild_Internal(UQuorvinScreenObject* Child, bool bDirection)
{
    if (!CanScroll() || !IsValid(Child))
    {
        return;
    }
    const int64 Viewport = GetViewportExtent();
    const int64 Extent = GetExtentAlongAxis(Child);
    int64 FarEdge = 0;
    for (const UQuorvinScreenObject* Walked : GetChildrenInLayoutOrder())
    {
        // FarEdge sums the extents in layout order up to and including the child, so it is the
        // child's far edge measured from the start of the content.
        FarEdge += GetExtentAlongAxis(Walked);
        if (Walked == Child)
        {
            break;
        }
    }
    // When everything up to the child fits in the view, offset zero already shows the child whole.
    if (FarEdge <= Viewport)
    {
        SetScroll_Internal(0);
        return;
    }
    const int64 NearEdge = FarEdge - Extent;
    // Only a child not fully in view moves the offset. For example, extents 5, 5, 5, 5, viewport
    // 8, offset 0 and the third child give FarEdge 15 and NearEdge 10. Then bDirection true sets
    // the offset to 7, aligning the child's far edge with the view's end, and false sets it to 10,
    // putting its near edge at the top.
    if (FarEdge > ScrollOffset + Viewport || ScrollOffset > NearEdge)
    {
        SetScroll_Internal(bDirection ? FarEdge - Viewport : NearEdge);
    }
}

// -------------------------------------------------------------------------------------------------
// The scroll bar

bool UQVBoxElement::ShouldShowScrollBar() const
{
    QV_STACK_GATE(false);
    if (!CanScroll() || !BoxOptions.bShowScrollBar)
    {
        return false;
    }
    const FQVIntRect R = GetDrawRect();
    // Width leaves out the bar column when the shown bar takes space, so the content is compared
    // with the room left for it.
    const int64 Right = static_cast<int64>(R.X1) - (bScrollBarVisible && bScrollBarTakesUpSpace ? 1 : 0);
    const int64 Width = Right - R.X0;
    const int64 Height = static_cast<int64>(R.Y1) - R.Y0;
    // Too narrow is judged on the whole draw width: leaving out the column the shown bar takes
    // would hide a bar two columns wide on the next pass and show it again on the one after.
    if (static_cast<int64>(R.X1) - R.X0 < 2)
    {
        return false;
    }
    if (bAlwaysShowScrollBar)
    {
        return true;
    }
    if (IsHorizontal())
    {
        return GetWidthOfChildren() > Width;
    }
    // A vertical box with no rows never shows the bar.
    return Height >= 1 && GetHeightOfChildren() > Height;
}

FQVIntRect UQVBoxElement::GetScrollBarRect() const
{
    const FQVIntRect R = GetDrawRect();
    // The bar takes the last column, or the one to the left of it when it takes space. A border
    // moves it one column in and trims a row at the top and bottom; for example, X0 0 and X1 20
    // with both give column 18.
    int64 X = static_cast<int64>(R.X1) - (bScrollBarVisible && bScrollBarTakesUpSpace ? 1 : 0);
    int64 Top = R.Y0;
    int64 Bottom = R.Y1;
    if (BoxOptions.BoxStyle != EQuorvinBoxStyle::NoBorder)
    {
        X -= 1;
        Top += 1;
        Bottom -= 1;
    }
    // A bar that takes no space lies over the box's last column, never right of the box.
    X = FMath::Min<int64>(X, static_cast<int64>(R.X1) - 1);
    return FQVIntRect(Saturate(X), Saturate(Top), Saturate(X + 1), Saturate(Bottom));
}

FQVIntRect UQVBoxElement::GetDrawRect_WithoutScrollBarPadding() const
{
    FQVIntRect Rect = GetDrawRect();
    if (bScrollBarVisible && bScrollBarTakesUpSpace)
    {
        // Removes the bar's column from the right when the bar is shown and takes space.
        Rect.X1 = Saturate(static_cast<int64>(Rect.X1) - 1);
    }
    return Rect;
}
