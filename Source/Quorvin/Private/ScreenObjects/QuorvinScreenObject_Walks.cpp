// Screen object: visibility (hidden, soft hidden, transparent, off screen), the render-dirty mark,
// the tick walk, the render walk with occlusion, the propagation walks and the debug drawing.
//
// The walks iterate copies of the child, gadget and filter arrays, so a hook may add or remove
// children, gadgets and filters during any of them; a child removed during a walk is still visited
// in that walk.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "CoreGlobals.h"
#include "Filters/QuorvinFilter.h"
#include "Gadgets/QuorvinGadget.h"
#include "QuadTree/QVIntRectQuadTree.h"
#include "ScreenObjects/QVMeasureCache.h"
#include "UserWidgets/QuorvinWidget.h"

bool UQuorvinScreenObject::IsVisible(bool bIncludeParents) const
{
    if (bHidden || MasterOpacity <= 0.0f)
    {
        return false;
    }
    QV_STACK_GATE(false);
    const UQuorvinScreenObject* Parent = GetParentScreenObject();
    return bIncludeParents && Parent != nullptr ? Parent->IsVisible(true) : true;
}

bool UQuorvinScreenObject::ShouldOccludeOthers() const
{
    return MasterOpacity >= 1.0f && GetBackgroundColor().A >= 1.0f;
}

bool UQuorvinScreenObject::Show()
{
    if (!bHidden)
    {
        return false;
    }
    bHidden = false;
    ShowLayer(LayerKeyChain);
    OnShow();
    MarkRenderDirty();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnShowParentScreenObject();
        }
    }
    return true;
}

bool UQuorvinScreenObject::Hide()
{
    if (bHidden)
    {
        return false;
    }
    bHidden = true;
    HideLayer(LayerKeyChain);
    if (UQuorvinWidget* Widget = ParentWidget.Get(); Widget != nullptr && IsFocused())
    {
        Widget->MaybePopScreenObjectFocusStack();
    }
    OnHide();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnHideParentScreenObject();
        }
    }
    return true;
}

bool UQuorvinScreenObject::SoftShow()
{
    if (!bSoftHidden)
    {
        return false;
    }
    bSoftHidden = false;
    SoftShowLayer(LayerKeyChain);
    OnSoftShow();
    MarkRenderDirty();
    return true;
}

bool UQuorvinScreenObject::SoftHide()
{
    if (bSoftHidden)
    {
        return false;
    }
    bSoftHidden = true;
    SoftHideLayer(LayerKeyChain);
    OnSoftHide();
    return true;
}

void UQuorvinScreenObject::OnShowParentScreenObject()
{
    QV_STACK_GATE_VOID();
    MarkRenderDirty();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnShowParentScreenObject();
        }
    }
}

void UQuorvinScreenObject::OnHideParentScreenObject()
{
    QV_STACK_GATE_VOID();
    if (UQuorvinWidget* Widget = ParentWidget.Get(); Widget != nullptr && IsFocused())
    {
        Widget->MaybePopScreenObjectFocusStack();
    }
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnHideParentScreenObject();
        }
    }
}

void UQuorvinScreenObject::MarkRenderDirty()
{
    bRenderDirty = true;
    OnMarkRenderDirty();
}

bool UQuorvinScreenObject::ShouldTick_Implementation()
{
    return IsVisible(true) || bTicksWhenHidden;
}

bool UQuorvinScreenObject::ShouldRender_Implementation()
{
    // The dirty mark first: the visibility walk up the ancestors is the dearer half.
    return bRenderDirty && IsVisible(true);
}

bool UQuorvinScreenObject::ShowAllChildScreenObjects()
{
    QV_STACK_GATE(false);
    bool bAny = false;
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            bAny |= Child->Show();
        }
    }
    return bAny;
}

bool UQuorvinScreenObject::HideAllChildScreenObjects()
{
    QV_STACK_GATE(false);
    bool bAny = false;
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            bAny |= Child->Hide();
        }
    }
    return bAny;
}

void UQuorvinScreenObject::MarkAllChildrenRenderDirty()
{
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->MarkRenderDirty();
        }
    }
}

bool UQuorvinScreenObject::IsSubTreeRenderDirty() const
{
    if (!IsVisible(true))
    {
        return false;
    }
    if (bRenderDirty)
    {
        return true;
    }
    QV_STACK_GATE(false);
    for (const UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        if (Child != nullptr && !Child->IsRootObject() && Child->IsSubTreeRenderDirty())
        {
            return true;
        }
    }
    return false;
}

// -------------------------------------------------------------------------------------------------
// Off screen and occlusion

TArray<FQVIntRect> UQuorvinScreenObject::GetVisiblePieces() const
{
    // Every ancestor's bounds measure the ancestors below it again: measured once each.
    const FQVMeasureCache Cache;
    TArray<FQVIntRect> Pieces;
    Pieces.Add(GetDrawRect());
    for (const UQuorvinScreenObject* Ancestor = GetParentScreenObject(); Ancestor != nullptr;
         Ancestor = Ancestor->GetParentScreenObject())
    {
        switch (Ancestor->GetOverflowMode())
        {
        case EQuorvinOverflowMode::Hidden:
        {
            const FQVIntRect Bounds = Ancestor->GetChildDrawBounds();
            for (FQVIntRect& Piece : Pieces)
            {
                Piece = Piece.Clip(Bounds);
            }
            break;
        }
        case EQuorvinOverflowMode::Wrap:
        {
            const FQVIntRect Bounds = Ancestor->GetChildDrawBounds();
            TArray<FQVIntRect> Wrapped;
            for (const FQVIntRect& Piece : Pieces)
            {
                if (Piece.Area64() > 0)
                {
                    Bounds.SplitWrapped(Piece, Wrapped);
                }
            }
            Pieces = MoveTemp(Wrapped);
            break;
        }
        default:
            break;
        }
    }
    return Pieces;
}

bool UQuorvinScreenObject::IsOffScreen() const
{
    for (const FQVIntRect& Piece : GetVisiblePieces())
    {
        if (Piece.Area64() > 0)
        {
            return false;
        }
    }
    return true;
}

FQVIntRect UQuorvinScreenObject::GetOcclusionRect() const
{
    const FQVMeasureCache Cache;
    FQVIntRect Rect = GetDrawRect();
    for (const UQuorvinScreenObject* Ancestor : GetParentScreenObjects())
    {
        const EQuorvinOverflowMode Mode = Ancestor->GetOverflowMode();
        if (Mode == EQuorvinOverflowMode::Hidden)
        {
            Rect = Rect.Clip(Ancestor->GetChildDrawBounds());
        }
        else if (Mode == EQuorvinOverflowMode::Wrap)
        {
            const FQVIntRect Bounds = Ancestor->GetChildDrawBounds();
            Rect = Bounds.Wrap(Rect).Clip(Bounds);
        }
    }
    return Rect;
}

bool UQuorvinScreenObject::UpdateOcclusion(const TArray<FQVIntRect>& Pieces, const FQVIntRectQuadTree& OcclusionTree)
{
    // Covered when nothing of it is on screen, or when every piece of it is covered; a wrapped
    // object shows through any uncovered piece, so one covered piece does not hide it.
    bool bOccluded = false;
    if (CanBeOccluded())
    {
        bOccluded = true;
        for (const FQVIntRect& Piece : Pieces)
        {
            if (Piece.Area64() == 0)
            {
                continue;
            }
            uint64 Covered = 0;
            TArray<FQVIntRect> Remaining;
            Remaining.Add(Piece);
            if (!OcclusionTree.GetOccludedArea(Piece, Piece.AreaUnsigned(), Covered, Remaining))
            {
                bOccluded = false;
                break;
            }
        }
    }
    if (bOccluded && !bSoftHidden)
    {
        bSoftHidden = true;
        SoftHideLayer(LayerKeyChain);
        OnSoftHide();
    }
    else if (!bOccluded && bSoftHidden)
    {
        bSoftHidden = false;
        SoftShowLayer(LayerKeyChain);
        OnSoftShow();
        MarkRenderDirty();
    }
    return bOccluded;
}

// -------------------------------------------------------------------------------------------------
// Tick and render walks

bool UQuorvinScreenObject::ScreenObjectTick(float DeltaTime, const FQVIntRect& InScreenRect)
{
    return TickWalk(DeltaTime, InScreenRect, true);
}

bool UQuorvinScreenObject::ScreenObjectHeldTick(const FQVIntRect& InScreenRect)
{
    return TickWalk(0.0f, InScreenRect, false);
}

bool UQuorvinScreenObject::TickWalk(float DeltaTime, const FQVIntRect& InScreenRect, bool bTimePasses)
{
    QV_STACK_GATE(false);
    if (const UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        DebugStats = Parent->DebugStats;
    }
    const uint64 Frame = GFrameCounter.load();
    if (LastTickFrame == Frame)
    {
        return false;
    }
    LastTickFrame = Frame;
    ScreenObjectInit(ParentWidget);
    // A held frame lays the object out but runs none of its ticks.
    const bool bShouldTick = bTimePasses && ShouldTick();

    bool bChanged = UpdateScreenRect(InScreenRect, true);
    // A hook that takes the object off the screen (a gadget, OnAddedToScreen, OnTickStart) ends its
    // part in this frame: it is not announced as added again, and its children are neither ticked
    // nor announced while it is off the screen, so they are announced once it is back.
    const UQuorvinScreenObject* const ParentBefore = GetParentScreenObject();
    const auto LeftTheTree = [this, ParentBefore] { return ParentBefore != nullptr && GetParentScreenObject() != ParentBefore; };
    // Gadgets tick whether or not the object is visible.
    for (UQuorvinGadget* Gadget : bTimePasses ? TArray<UQuorvinGadget*>(Gadgets) : TArray<UQuorvinGadget*>())
    {
        if (Gadget != nullptr)
        {
            bChanged |= Gadget->GadgetTick(DeltaTime);
        }
    }
    if (LeftTheTree())
    {
        return bChanged;
    }
    if (!bAddedToScreen)
    {
        bAddedToScreen = true;
        OnAddedToScreen();
        if (LeftTheTree())
        {
            return bChanged;
        }
    }
    ExtraRecalcLayoutMetrics();
    if (bShouldTick)
    {
        bChanged |= OnTickStart(DeltaTime);
        if (LeftTheTree())
        {
            return bChanged;
        }
    }

    // Lowest key first; each child's rectangle is asked for just before its visit. The copy holds
    // the children: a hook that removes one and collects garbage does not free it under the walk.
    const TArray<TStrongObjectPtr<UQuorvinScreenObject>> Sorted = GetSortedChildrenHeldForWalk();
    for (int32 Index = Sorted.Num() - 1; Index >= 0; --Index)
    {
        UQuorvinScreenObject* Child = Sorted[Index].Get();
        Child->TickWalk(DeltaTime, GetScreenRectForChildScreenObject(Child), bTimePasses);
    }

    if (bShouldTick)
    {
        const bool bEndChanged = OnTickEnd(DeltaTime);
        for (UQuorvinFilter* Filter : TArray<UQuorvinFilter*>(Filters))
        {
            if (Filter != nullptr)
            {
                bFilterStackDirty |= Filter->FilterTick(DeltaTime);
            }
        }
        bChanged |= bEndChanged || bFilterStackDirty;
    }
    if (bChanged)
    {
        MarkRenderDirty();
    }
    return bChanged;
}

namespace
{
/** A child drawn behind its parent: a negative key in its chain's last link, or no chain at all. */
bool IsBehindParent(const TStrongObjectPtr<UQuorvinScreenObject>& Child)
{
    const TArray<FQVLayerKeyLink>& Links = Child->GetLayerKeyChain().Links;
    return Links.Num() == 0 || Links.Last().Key.Value < 0;
}
}

bool UQuorvinScreenObject::Render(bool bForceRender, FQVIntRectQuadTree& OcclusionTree)
{
    QV_STACK_GATE(false);
    if (!bIsAlive)
    {
        return false;
    }
    const uint64 Frame = GFrameCounter.load();
    if (LastRenderFrame == Frame)
    {
        return false;
    }
    // The countdown keeps falling on every visit; it stops at the smallest int32 instead of wrapping
    // round to a pause of two billion frames.
    if (RenderPauseFrames > MIN_int32)
    {
        --RenderPauseFrames;
    }
    if (RenderPauseFrames > 0)
    {
        return false;
    }
    LastRenderFrame = Frame;
    if (bFilterStackDirty)
    {
        OnFilterStackChanged();
    }

    // Children with keys of 0 and above lie in front of this object: they render first. The copy
    // holds them: a render hook that removes a sibling and collects garbage frees none of them.
    const TArray<TStrongObjectPtr<UQuorvinScreenObject>> Sorted = GetSortedChildrenHeldForWalk();
    int32 Index = 0;
    for (; Index < Sorted.Num() && !IsBehindParent(Sorted[Index]); ++Index)
    {
        Sorted[Index]->Render(bForceRender, OcclusionTree);
    }

    const TArray<FQVIntRect> Pieces = GetVisiblePieces();
    const bool bOccluded = UpdateOcclusion(Pieces, OcclusionTree);
    bool bRendered = false;
    bool bVisible = !bOccluded && IsVisible(true);
    if (bVisible && (bForceRender || ShouldRender()))
    {
        OnRender();
        for (UQuorvinGadget* Gadget : TArray<UQuorvinGadget*>(Gadgets))
        {
            if (Gadget != nullptr)
            {
                Gadget->GadgetRender();
            }
        }
        bRendered = true;
        // The hooks may have hidden it.
        bVisible = IsVisible(true);
    }
    // An opaque object hides what renders after it: its children behind it and what lies behind.
    if (bVisible && ShouldOccludeOthers())
    {
        for (const FQVIntRect& Piece : Pieces)
        {
            OcclusionTree.Insert(Piece);
        }
    }

    for (; Index < Sorted.Num(); ++Index)
    {
        Sorted[Index]->Render(bForceRender, OcclusionTree);
    }

    if (bDrawDebugOutline)
    {
        DrawDebugOutline(FLinearColor::Red);
    }
    if (bDrawDebugRowNumbers)
    {
        DrawDebugRowNumbers();
    }
    if (bRendered)
    {
        bRenderDirty = false;
    }
    return true;
}

// -------------------------------------------------------------------------------------------------
// Propagation walks

void UQuorvinScreenObject::OnTermResize(const FQVIntRect& TermRect)
{
    QV_STACK_GATE_VOID();
    UpdateScreenRect(TermRect, true);
    InitLayer(LayerKeyChain);
    ExtraOnTermResize();
    for (UQuorvinFilter* Filter : TArray<UQuorvinFilter*>(Filters))
    {
        if (Filter != nullptr)
        {
            Filter->OnTermResize();
        }
    }
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->OnTermResize(TermRect);
        }
    }
    MarkRenderDirty();
}

void UQuorvinScreenObject::OnTermThemeChanged()
{
    QV_STACK_GATE_VOID();
    InitLayer(LayerKeyChain);
    ExtraOnTermThemeChanged();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->OnTermThemeChanged();
        }
    }
    MarkRenderDirty();
}

void UQuorvinScreenObject::OnFontSizeChanged()
{
    QV_STACK_GATE_VOID();
    InitLayer(LayerKeyChain);
    ExtraOnFontSizeChanged();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->OnFontSizeChanged();
        }
    }
    MarkRenderDirty();
}

void UQuorvinScreenObject::OnTickPaused()
{
    QV_STACK_GATE_VOID();
    ExtraOnTickPaused();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->OnTickPaused();
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Debug drawing, on top of the object's layer

void UQuorvinScreenObject::DrawDebugOutline(FLinearColor Color)
{
    FQuorvinBoxElementOptions Box;
    Box.ChildLayoutMode = EQuorvinChildLayoutMode::Overlay;
    Box.BoxStyle = EQuorvinBoxStyle::SolidColor;
    Box.BorderColor = FLinearColor(Color.R, Color.G, Color.B, 0.7f);
    Box.BackgroundColor = FLinearColor(0.0f, 0.0f, 1.0f, 0.0f);
    Box.bFastBorder = false;
    Box.bFastBackground = false;
    Box.bCanScroll = false;
    Box.bShowScrollBar = false;
    DrawBox(GetAbsoluteRect(), Box, FLinearColor::Transparent, FLinearColor::Transparent, MAX_int32, true);
}

void UQuorvinScreenObject::DrawDebugPoint(const FQVCoord& Loc, FLinearColor Color)
{
    FQuorvinStringStyle Style;
    Style.bUseCustomColors = true;
    Style.ForegroundColor = FLinearColor::White;
    Style.BackgroundColor = Color;
    Style.Brightness = 1.0f;
    SetCell(TEXT(' '), Style, Loc, MAX_int32, true);
}

void UQuorvinScreenObject::DrawDebugRowNumbers()
{
    FQuorvinString Number;
    Number.Style.bUseCustomColors = false;
    Number.Style.ForegroundColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Number.Style.BackgroundColor = FLinearColor(0.0f, 0.3f, 0.8f, 1.0f);
    Number.Style.Brightness = 1.0f;
    const int32 NumRows = GetAbsoluteSize().Y;
    for (int32 Row = 0; Row < NumRows; ++Row)
    {
        Number.String = FString::FromInt(Row);
        DrawText(Number, FQVCoord(0, Row), EQuorvinTextWrapMode::None, MAX_int32, false);
    }
}
