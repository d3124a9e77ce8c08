// Box element: options, colours, child order, drawing (border, background and scroll bar) and the
// scroll keys and wheel.

#include "ScreenObjects/Elements/QVBoxElement.h"

#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "Themes/QuorvinTheme.h"

UQVBoxElement::UQVBoxElement()
{
    // The box draws no glyphs of its own; its border has its own colour.
    SetForegroundColorMode(EQuorvinScreenObjectColorMode::Transparent, false);
    // Marked dirty so the border and background are drawn on the first render.
    MarkRenderDirty();
}

// -------------------------------------------------------------------------------------------------
// Options

bool UQVBoxElement::SetChildLayoutMode(EQuorvinChildLayoutMode ChildLayoutMode)
{
    // An unchanged value returns false and leaves the render state alone; true tells the caller
    // that a redraw is queued.
    if (BoxOptions.ChildLayoutMode == ChildLayoutMode)
    {
        return false;
    }
    BoxOptions.ChildLayoutMode = ChildLayoutMode;
    MarkRenderDirty();
    return true;
}

bool UQVBoxElement::SetBoxStyle(EQuorvinBoxStyle _BoxStyle)
{
    if (BoxOptions.BoxStyle == _BoxStyle)
    {
        return false;
    }
    BoxOptions.BoxStyle = _BoxStyle;
    MarkRenderDirty();
    return true;
}

void UQVBoxElement::SetBoxOptions(FQuorvinBoxElementOptions _BoxOptions)
{
    BoxOptions = _BoxOptions;
    // Goes through the override, so the base background colour and BoxOptions stay in step.
    SetBackgroundColor(BoxOptions.BackgroundColor, false);
    // Custom scroll bar colours are switched off and reseeded from the current colours. The
    // getters then fall back to transparent and the theme foreground until SetScrollBarOptions
    // turns the custom colours on again.
    bUseCustomScrollBarBackgroundColor = false;
    bUseCustomScrollBarForegroundColor = false;
    CustomScrollBarBackgroundColor = GetBackgroundColor();
    CustomScrollBarForegroundColor = GetForegroundColor();
    MarkRenderDirty();
}

void UQVBoxElement::SetBackgroundColor(FLinearColor Color, bool bRecursive)
{
    Super::SetBackgroundColor(Color, false);
    // BoxOptions keeps the colour too, so neither this setter nor SetBoxOptions leaves the two
    // disagreeing.
    BoxOptions.BackgroundColor = Color;
}

void UQVBoxElement::SetScrollBarOptions(bool AlwaysShowScrollBar, bool ScrollBarTakesUpSpace, const FString& _ScrollBarChar,
                                       bool UseCustomBackgroundColor, FLinearColor CustomBackgroundColor,
                                       bool UseCustomForegroundColor, FLinearColor CustomForegroundColor)
{
    bAlwaysShowScrollBar = AlwaysShowScrollBar;
    bScrollBarTakesUpSpace = ScrollBarTakesUpSpace;
    // An empty string keeps the current bar glyph; otherwise only the first character is used, so
    // "#|" gives '#'.
    if (!_ScrollBarChar.IsEmpty())
    {
        ScrollBarChar = static_cast<uint32>(_ScrollBarChar[0]);
    }
    bUseCustomScrollBarBackgroundColor = UseCustomBackgroundColor;
    CustomScrollBarBackgroundColor = CustomBackgroundColor;
    bUseCustomScrollBarForegroundColor = UseCustomForegroundColor;
    CustomScrollBarForegroundColor = CustomForegroundColor;
    MarkRenderDirty();
}

void UQVBoxElement::SetScrollEnabled(bool CanScroll, bool ShowScrollBar)
{
    BoxOptions.bCanScroll = CanScroll;
    BoxOptions.bShowScrollBar = ShowScrollBar;
    MarkRenderDirty();
}

FLinearColor UQVBoxElement::GetScrollBarBackgroundColor() const
{
    return bUseCustomScrollBarBackgroundColor ? CustomScrollBarBackgroundColor : FLinearColor::Transparent;
}

FLinearColor UQVBoxElement::GetScrollBarForegroundColor() const
{
    // Without a custom colour, the handle uses the theme foreground, just as the track stays
    // transparent.
    return bUseCustomScrollBarForegroundColor ? CustomScrollBarForegroundColor : GetTermTheme_().FGColor;
}

// -------------------------------------------------------------------------------------------------
// Child order

void UQVBoxElement::SetReverseChildOrder(bool bReverse)
{
    if (bReverse == bReverseChildOrder)
    {
        return;
    }
    bReverseChildOrder = bReverse;
    // Only Overlay stacks children by layer key, so only there are the keys swapped; the axis
    // layouts read the flag through GetChildrenInLayoutOrder.
    if (BoxOptions.ChildLayoutMode == EQuorvinChildLayoutMode::Overlay)
    {
        ReverseChildLayerKeys();
    }
    MarkRenderDirty();
}

void UQVBoxElement::ReverseChildLayerKeys()
{
    // Null entries are dropped so that every index holds a child with a key.
    TArray<UQuorvinScreenObject*> Children = GetChildScreenObjects(false);
    Children.Remove(nullptr);
    TArray<FQVLayerKey> Targets;
    TSet<int32> Used;
    // Targets[i] is the key of the child at the mirrored index; for example, keys 5, 7, 9 become
    // targets 9, 7, 5.
    for (int32 Index = Children.Num() - 1; Index >= 0; --Index)
    {
        Targets.Add(Children[Index]->GetLayerKey());
        Used.Add(Children[Index]->GetLayerKey_());
    }
    // A child cannot take a key a sibling still holds (its layer would replace the sibling's), so
    // every child that moves first steps aside to a key nobody holds, then takes its new key.
    int64 Spare = MIN_int32;
    for (int32 Index = 0; Index < Children.Num(); ++Index)
    {
        if (Children[Index]->GetLayerKey() == Targets[Index])
        {
            continue;
        }
        // Spare climbs from MIN_int32 past every held key. In the 5, 7, 9 example, the first child
        // parks at MIN_int32, the middle one keeps 7 and the last parks at MIN_int32 + 1.
        while (Used.Contains(static_cast<int32>(Spare)))
        {
            ++Spare;
        }
        Used.Add(static_cast<int32>(Spare));
        Children[Index]->SetLayerKey(FQVLayerKey(static_cast<int32>(Spare)));
    }
    // With every moving child parked, no target is still held by a sibling.
    for (int32 Index = 0; Index < Children.Num(); ++Index)
    {
        Children[Index]->SetLayerKey(Targets[Index]);
    }
}

// -------------------------------------------------------------------------------------------------
// Drawing

void UQVBoxElement::OnRender_Implementation()
{
    // The bar is drawn only for vertical layouts, and then only when it is forced or when the
    // children overflow the view.
    if (BoxOptions.ChildLayoutMode == EQuorvinChildLayoutMode::Vertical && CanScroll() && bScrollBarVisible &&
        (bAlwaysShowScrollBar || GetContentExtent() > GetViewportExtent()))
    {
        DrawScrollBar();
    }
    DrawBox(GetDrawRect(), BoxOptions, GetForegroundColor(), GetBackgroundColor(), 0, true);
}

void UQVBoxElement::DrawScrollBar()
{
    const int64 Content = GetContentExtent();
    const int64 Viewport = GetViewportExtent();
    const FQVIntRect Bar = GetScrollBarRect();
    // Ratio is how far through the scrollable range the offset lies. For example, content 50,
    // viewport 10 and offset 20 give 20 / 40 = 0.5 and a handle at row Y0 + 4, with 4.5 truncated.
    const float Ratio = Content > Viewport ? static_cast<float>(ScrollOffset) / static_cast<float>(Content - Viewport) : 0.0f;
    const int64 HandleRow = static_cast<int64>(static_cast<float>(Viewport - 1) * Ratio + static_cast<float>(Bar.Y0));
    const FLinearColor Track = GetScrollBarBackgroundColor();
    const FLinearColor Handle = GetScrollBarForegroundColor();

    TSharedRef<FQVSetCellsPayload> Payload = MakePayload<FQVSetCellsPayload>(MAX_int32, true);
    // One cell per viewport row from the bar's top, each with the highest possible Z index.
    for (int64 Y = Bar.Y0; Y < static_cast<int64>(Bar.Y0) + Viewport; ++Y)
    {
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.CellStyle = EQuorvinCellStyle::Normal;
        Cell.FontName = FName(TEXT("DEFAULT"));
        Cell.Brightness = 1.0f;
        Cell.ZIndex = MAX_int32;
        Cell.ScreenObjectID = GetID();
        Cell.Glyph = TEXT(' ');
        Cell.FGColor = Handle;
        Cell.BGColor = Track;
        if (Y == HandleRow)
        {
            if (ScrollBarChar == TEXT(' '))
            {
                // A blank handle is a full cell in the handle colour.
                Cell.BGColor = Handle;
            }
            else
            {
                Cell.Glyph = static_cast<int32>(ScrollBarChar);
            }
        }
        Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(Bar.X0, static_cast<int32>(Y)), Cell));
    }
    DispatchPayload(Payload);
}

// -------------------------------------------------------------------------------------------------
// Keys and wheel

bool UQVBoxElement::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl and Alt combinations are left to other handlers.
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    const FQVIntRect Bounds = GetChildDrawBounds();
    // A page is the height of the child area, clamped to int32. The scroll is only queued and is
    // applied on the next layout pass.
    const int32 Page = static_cast<int32>(FMath::Min<int64>(Bounds.Height(), MAX_int32));
    if (KeyEvent.Key == EKeys::Home)
    {
        ScrollToTop();
    }
    else if (KeyEvent.Key == EKeys::End)
    {
        ScrollToBottom();
    }
    else if (KeyEvent.Key == EKeys::PageUp)
    {
        Scroll(-Page);
    }
    else if (KeyEvent.Key == EKeys::PageDown)
    {
        Scroll(Page);
    }
    else
    {
        return false;
    }
    return true;
}

bool UQVBoxElement::OnMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent)
{
    // A zero delta counts as a scroll down. The wheel is always reported as handled, even when the
    // box cannot scroll.
    if (InMouseEvent.GetWheelDelta() > 0.0f)
    {
        ScrollUp();
    }
    else
    {
        ScrollDown();
    }
    return true;
}
