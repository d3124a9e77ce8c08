// Screen object: layout options, the geometry derived from the screen rectangle, overflow
// clipping, and handing screen rectangles down the tree.
//
// Sums and differences of cell coordinates are computed in 64 bits and saturated into the int32
// range, so extreme margins, offsets or rectangles never wrap around.

#include "ScreenObjects/QuorvinScreenObject.h"
#include "ScreenObjects/QVMeasureCache.h"

namespace
{
// This clamps a 64-bit value into the int32 range; for example, MAX_int32 + 1 gives MAX_int32 and
// MIN_int32 - 1 gives MIN_int32.
int32 Saturate(int64 Value)
{
    if (Value > MAX_int32)
    {
        return MAX_int32;
    }
    return Value < MIN_int32 ? MIN_int32 : static_cast<int32>(Value);
}

int32 AtLeastZero(int64 Value)
{
    // Negative values become 0 and large values saturate; for example, -5 gives 0.
    return Value < 0 ? 0 : Saturate(Value);
}

FQVIntMargin ClampedMargin(const FQVIntMargin& Margin)
{
    // Each side is floored at 0 independently, so (-3, 2, 0, 0) becomes (0, 2, 0, 0).
    return FQVIntMargin(AtLeastZero(Margin.Left), AtLeastZero(Margin.Top), AtLeastZero(Margin.Right),
                        AtLeastZero(Margin.Bottom));
}

FQVIntMargin AddClamped(const FQVIntMargin& A, const FQVIntMargin& B)
{
    // Each sum is computed in 64 bits before flooring; for example, a left side of 3 plus -10
    // gives 0, not -7.
    return FQVIntMargin(AtLeastZero(static_cast<int64>(A.Left) + B.Left), AtLeastZero(static_cast<int64>(A.Top) + B.Top),
                        AtLeastZero(static_cast<int64>(A.Right) + B.Right),
                        AtLeastZero(static_cast<int64>(A.Bottom) + B.Bottom));
}

bool IsZero(const FQVIntMargin& Margin)
{
    return Margin == FQVIntMargin(0, 0, 0, 0);
}

// This is the widest int32 rectangle. It serves as the starting clip when nothing clips, and as
// the gate's fallback in GetOverflowClipRect.
const FQVIntRect UnboundedRect(MIN_int32, MIN_int32, MAX_int32, MAX_int32);

/** The outer size along one axis, as the sizing mode decides it (before clamping at 0). */
int64 AxisSize(EQuorvinSizingMode Mode, int64 FillSize, bool bHasChildren, int64 PaddingSum, int64 MarginSum,
               int64 GreatestChild, int64 Fixed)
{
    // Auto without any child falls through to FillSize, just as Fill does. For Auto, padding 1+1,
    // margins 2+2 and a widest child of 20 give 26.
    if (Mode == EQuorvinSizingMode::Auto && bHasChildren)
    {
        return PaddingSum + MarginSum + GreatestChild;
    }
    if (Mode == EQuorvinSizingMode::Fixed)
    {
        // For Fixed, the fixed size excludes the margins, which are added outside it, while
        // padding is not added. A fixed 10 with margins 1+2 gives 13.
        return MarginSum + Fixed;
    }
    return FillSize;
}
}

// -------------------------------------------------------------------------------------------------
// Options

void UQuorvinScreenObject::SetLayoutOptions(FQuorvinScreenObjectLayoutOptions _LayoutOptions)
{
    // The whole block is replaced as passed: margins, padding and fixed size are not floored here,
    // and OnOffsetChanged does not fire.
    Options.Layout = _LayoutOptions;
    MarkRenderDirty();
}

namespace
{
/** Stores Value with every side raised to 0; false when Value equals the stored sides as passed. */
bool StoreSides(FQVIntMargin& Field, const FQVIntMargin& Value)
{
    if (Value == Field)
    {
        return false;
    }
    Field = ClampedMargin(Value);
    return true;
}

/** Adds Value side by side, saturating, then raises every side to 0; false for a zero Value. */
bool AddSides(FQVIntMargin& Field, const FQVIntMargin& Value)
{
    if (IsZero(Value))
    {
        return false;
    }
    Field = AddClamped(Field, Value);
    return true;
}
}

bool UQuorvinScreenObject::MarkRenderDirtyIf(bool bChanged)
{
    // The result is passed through so that each setter can return whether it changed anything in
    // one expression.
    if (bChanged)
    {
        MarkRenderDirty();
    }
    return bChanged;
}

bool UQuorvinScreenObject::SetMargin(FQVIntMargin Margin)
{
    return MarkRenderDirtyIf(StoreSides(Options.Layout.Margin, Margin));
}

bool UQuorvinScreenObject::AddMargin(FQVIntMargin Margin)
{
    return MarkRenderDirtyIf(AddSides(Options.Layout.Margin, Margin));
}

FQVIntMargin UQuorvinScreenObject::GetMargin() const
{
    return Options.Layout.Margin;
}

bool UQuorvinScreenObject::SetPadding(FQVIntMargin Padding)
{
    return MarkRenderDirtyIf(StoreSides(Options.Layout.Padding, Padding));
}

bool UQuorvinScreenObject::AddPadding(FQVIntMargin Padding)
{
    return MarkRenderDirtyIf(AddSides(Options.Layout.Padding, Padding));
}

FQVIntMargin UQuorvinScreenObject::GetPadding() const
{
    return Options.Layout.Padding;
}

bool UQuorvinScreenObject::SetOffset(FIntPoint Offset)
{
    // The offset may be negative and is stored unclamped. OnOffsetChanged fires only when the
    // value differs.
    if (Offset == Options.Layout.Offset)
    {
        return false;
    }
    Options.Layout.Offset = Offset;
    MarkRenderDirty();
    OnOffsetChanged();
    return true;
}

bool UQuorvinScreenObject::AddOffset(FIntPoint Offset)
{
    if (Offset == FIntPoint(0, 0))
    {
        return false;
    }
    const FIntPoint Old = Options.Layout.Offset;
    // The addition saturates; for example, X = MAX_int32 - 1 plus 5 gives MAX_int32.
    Options.Layout.Offset = FIntPoint(Saturate(static_cast<int64>(Old.X) + Offset.X), Saturate(static_cast<int64>(Old.Y) + Offset.Y));
    MarkRenderDirty();
    OnOffsetChanged();
    return true;
}

FIntPoint UQuorvinScreenObject::GetOffset() const
{
    return Options.Layout.Offset;
}

bool UQuorvinScreenObject::SetFixedSize(const FIntPoint& FixedSize)
{
    // The comparison uses the value as passed, and negative axes are stored as 0.
    if (FixedSize == Options.Layout.FixedSize)
    {
        return false;
    }
    Options.Layout.FixedSize = FIntPoint(AtLeastZero(FixedSize.X), AtLeastZero(FixedSize.Y));
    MarkRenderDirty();
    return true;
}

bool UQuorvinScreenObject::AddFixedSize(const FIntPoint& FixedSize)
{
    if (FixedSize == FIntPoint(0, 0))
    {
        return false;
    }
    const FIntPoint Old = Options.Layout.FixedSize;
    // For example, (5, 5) plus (-8, 2) gives (0, 7).
    Options.Layout.FixedSize = FIntPoint(AtLeastZero(static_cast<int64>(Old.X) + FixedSize.X),
                                         AtLeastZero(static_cast<int64>(Old.Y) + FixedSize.Y));
    MarkRenderDirty();
    return true;
}

namespace
{
/** Stores Value into Field; false when it was already there. */
template <typename T>
bool StoreIfChanged(T& Field, T Value)
{
    if (Field == Value)
    {
        return false;
    }
    Field = Value;
    return true;
}
}

bool UQuorvinScreenObject::SetHorizontalAlign(EQuorvinHorizontalAlign Align)
{
    return MarkRenderDirtyIf(StoreIfChanged(Options.Layout.HorizontalAlign, Align));
}

bool UQuorvinScreenObject::SetVerticalAlign(EQuorvinVerticalAlign Align)
{
    return MarkRenderDirtyIf(StoreIfChanged(Options.Layout.VerticalAlign, Align));
}

bool UQuorvinScreenObject::SetHorizontalSizingMode(EQuorvinSizingMode Sizing)
{
    return MarkRenderDirtyIf(StoreIfChanged(Options.Layout.HorizontalSizingMode, Sizing));
}

bool UQuorvinScreenObject::SetVerticalSizingMode(EQuorvinSizingMode Sizing)
{
    return MarkRenderDirtyIf(StoreIfChanged(Options.Layout.VerticalSizingMode, Sizing));
}

bool UQuorvinScreenObject::SetOverflowMode(EQuorvinOverflowMode Mode)
{
    // The overflow mode lives in Options rather than Options.Layout, so SetLayoutOptions leaves it
    // alone.
    return MarkRenderDirtyIf(StoreIfChanged(Options.OverflowMode, Mode));
}

// -------------------------------------------------------------------------------------------------
// Geometry

FIntPoint UQuorvinScreenObject::GetScreenSize() const
{
    // This is the size of ScreenRect, the rectangle handed down by the parent, not the object's
    // own absolute size.
    return FIntPoint(GetScreenWidth(), GetScreenHeight());
}

int32 UQuorvinScreenObject::GetScreenWidth() const
{
    // The difference is taken in 64 bits and saturated but not floored, so an inverted rectangle
    // gives a negative width.
    return Saturate(static_cast<int64>(ScreenRect.X1) - ScreenRect.X0);
}

int32 UQuorvinScreenObject::GetScreenHeight() const
{
    return Saturate(static_cast<int64>(ScreenRect.Y1) - ScreenRect.Y0);
}

FIntPoint UQuorvinScreenObject::GetAbsoluteSize() const
{
    // Both axes below may measure the same children.
    const FQVMeasureCache Cache;
    const FQVIntMargin M = GetMargin();
    const FQVIntMargin P = GetPadding();
    const FIntPoint F = Options.Layout.FixedSize;
    // The flag is true only when at least one entry is non-null, so an array holding only nulls
    // sizes like an empty one.
    bool bHasChildren = false;
    for (const UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        bHasChildren |= Child != nullptr;
    }
    // Fill uses the ScreenRect width. The widest child is measured only for Auto with children, so
    // other modes skip measuring the children.
    const int64 W = AxisSize(Options.Layout.HorizontalSizingMode, static_cast<int64>(ScreenRect.X1) - ScreenRect.X0,
                             bHasChildren, static_cast<int64>(P.Left) + P.Right, static_cast<int64>(M.Left) + M.Right,
                             bHasChildren && Options.Layout.HorizontalSizingMode == EQuorvinSizingMode::Auto
                                 ? GetGreatestChildScreenObjectWidth()
                                 : 0,
                             F.X);
    const int64 H = AxisSize(Options.Layout.VerticalSizingMode, static_cast<int64>(ScreenRect.Y1) - ScreenRect.Y0,
                             bHasChildren, static_cast<int64>(P.Top) + P.Bottom, static_cast<int64>(M.Top) + M.Bottom,
                             bHasChildren && Options.Layout.VerticalSizingMode == EQuorvinSizingMode::Auto
                                 ? GetGreatestChildScreenObjectHeight()
                                 : 0,
                             F.Y);
    // Negative sizes become 0; for example, an inverted ScreenRect under Fill gives 0.
    return FIntPoint(AtLeastZero(W), AtLeastZero(H));
}

FIntPoint UQuorvinScreenObject::GetAbsoluteOffset() const
{
    const FIntPoint Size = GetAbsoluteSize();
    const FIntPoint O = GetOffset();
    const int64 SW = static_cast<int64>(ScreenRect.X1) - ScreenRect.X0;
    const int64 SH = static_cast<int64>(ScreenRect.Y1) - ScreenRect.Y0;

    int64 X = ScreenRect.X0;
    switch (Options.Layout.HorizontalAlign)
    {
    case EQuorvinHorizontalAlign::Center:
        // Spare space is halved with integer division: an 11-wide rectangle and a size of 4 give
        // X0 + 3. An object wider than the rectangle stays at X0 instead of moving left.
        X = SW > Size.X ? ScreenRect.X0 + (SW - Size.X) / 2 : ScreenRect.X0;
        break;
    case EQuorvinHorizontalAlign::Right:
        // Right alignment puts the right edge on X1, so an object wider than the rectangle starts
        // left of X0.
        X = static_cast<int64>(ScreenRect.X1) - Size.X;
        break;
    default:
        break;
    }
    int64 Y = ScreenRect.Y0;
    switch (Options.Layout.VerticalAlign)
    {
    case EQuorvinVerticalAlign::Center:
        Y = SH > Size.Y ? ScreenRect.Y0 + (SH - Size.Y) / 2 : ScreenRect.Y0;
        break;
    case EQuorvinVerticalAlign::Bottom:
        Y = static_cast<int64>(ScreenRect.Y1) - Size.Y;
        break;
    default:
        break;
    }
    // The offset is added after alignment, so it shifts the aligned position; the sum saturates.
    return FIntPoint(Saturate(X + O.X), Saturate(Y + O.Y));
}

FQVIntRect UQuorvinScreenObject::GetAbsoluteRect() const
{
    const FIntPoint Offset = GetAbsoluteOffset();
    const FIntPoint Size = GetAbsoluteSize();
    // This is the outer rectangle, margins included.
    return FQVIntRect(Offset.X, Offset.Y, Saturate(static_cast<int64>(Offset.X) + Size.X),
                      Saturate(static_cast<int64>(Offset.Y) + Size.Y));
}

FIntPoint UQuorvinScreenObject::GetDrawOffset() const
{
    const FIntPoint Offset = GetAbsoluteOffset();
    const FQVIntMargin M = GetMargin();
    // The draw area starts inside the left and top margins.
    return FIntPoint(Saturate(static_cast<int64>(Offset.X) + M.Left), Saturate(static_cast<int64>(Offset.Y) + M.Top));
}

FIntPoint UQuorvinScreenObject::GetDrawSize() const
{
    const FIntPoint Size = GetAbsoluteSize();
    const FQVIntMargin M = GetMargin();
    // For example, a width of 20 with margins 3+4 gives 13; margins larger than the size give 0.
    return FIntPoint(AtLeastZero(static_cast<int64>(Size.X) - M.Left - M.Right),
                     AtLeastZero(static_cast<int64>(Size.Y) - M.Top - M.Bottom));
}

FQVIntRect UQuorvinScreenObject::GetDrawRect() const
{
    const FIntPoint Offset = GetDrawOffset();
    const FIntPoint Size = GetDrawSize();
    return FQVIntRect(Offset.X, Offset.Y, Saturate(static_cast<int64>(Offset.X) + Size.X),
                      Saturate(static_cast<int64>(Offset.Y) + Size.Y));
}

FQVIntRect UQuorvinScreenObject::GetChildDrawBounds() const
{
    const FQVIntRect Draw = GetDrawRect();
    const FQVIntMargin P = GetPadding();
    // The draw rectangle is inset by the padding. The result is saturated but not floored, so
    // padding wider than the draw area leaves X0 above X1.
    return FQVIntRect(Saturate(static_cast<int64>(Draw.X0) + P.Left), Saturate(static_cast<int64>(Draw.Y0) + P.Top),
                      Saturate(static_cast<int64>(Draw.X1) - P.Right), Saturate(static_cast<int64>(Draw.Y1) - P.Bottom));
}

FQVIntRect UQuorvinScreenObject::GetClippedDrawRect() const
{
    // This is the draw rectangle cut by the same overflow rectangle that GetClippedAbsoluteRect
    // uses.
    return GetDrawRect().Clip(GetOverflowClipRect());
}

FQVIntRect UQuorvinScreenObject::GetClippedAbsoluteRect() const
{
    return GetAbsoluteRect().Clip(GetOverflowClipRect());
}

FQVIntRect UQuorvinScreenObject::GetOverflowClipRect() const
{
    QV_STACK_GATE(UnboundedRect);
    // Every ancestor's bounds measure the ancestors below it again: measured once each.
    const FQVMeasureCache Cache;
    FQVIntRect Rect = UnboundedRect;
    // The object's own Hidden mode clips to its draw rectangle, padding included. A Hidden
    // ancestor clips to its child bounds, which lie inside its padding. Wrap and other modes add
    // no clip here.
    if (Options.OverflowMode == EQuorvinOverflowMode::Hidden)
    {
        Rect = GetDrawRect();
    }
    for (const UQuorvinScreenObject* Ancestor : GetParentScreenObjects())
    {
        if (Ancestor->GetOverflowMode() == EQuorvinOverflowMode::Hidden)
        {
            Rect = Rect.Clip(Ancestor->GetChildDrawBounds());
        }
    }
    return Rect;
}

TArray<FQVDrawOverflowData> UQuorvinScreenObject::GetDrawOverflowData(bool& bClipToDrawRect) const
{
    TArray<FQVDrawOverflowData> Levels;
    QV_STACK_GATE(Levels);
    const FQVMeasureCache Cache;
    // bClipToDrawRect stays true only when the object itself is Hidden or Wrap and every ancestor
    // is Hidden.
    bClipToDrawRect = true;
    // Current indexes the open Hidden entry that later Hidden ancestors narrow. It is INDEX_NONE
    // when no Hidden run is open.
    int32 Current = INDEX_NONE;
    const auto Append = [&Levels](EQuorvinOverflowMode Mode, const FQVIntRect& Rect)
    {
        FQVDrawOverflowData Level;
        Level.OverflowMode = Mode;
        Level.Rect = Rect;
        return Levels.Add(Level);
    };

    switch (Options.OverflowMode)
    {
    case EQuorvinOverflowMode::Hidden:
        Current = Append(EQuorvinOverflowMode::Hidden, GetDrawRect());
        break;
    case EQuorvinOverflowMode::Wrap:
        // The object's own Wrap entry opens no Hidden run, so a Hidden parent above it appends a
        // new entry.
        Append(EQuorvinOverflowMode::Wrap, GetDrawRect());
        break;
    default:
        bClipToDrawRect = false;
        break;
    }

    for (const UQuorvinScreenObject* Ancestor : GetParentScreenObjects())
    {
        switch (Ancestor->GetOverflowMode())
        {
        case EQuorvinOverflowMode::Hidden:
            // Consecutive Hidden levels merge into a single entry. For example, if the object and
            // its parent are Hidden, the grandparent is Wrap and the great-grandparent is Hidden,
            // the entries are: the object's rectangle clipped by the parent, then the
            // grandparent's Wrap, then the great-grandparent's Hidden.
            if (Current != INDEX_NONE)
            {
                Levels[Current].Rect = Levels[Current].Rect.Clip(Ancestor->GetChildDrawBounds());
            }
            else
            {
                Current = Append(EQuorvinOverflowMode::Hidden, Ancestor->GetChildDrawBounds());
            }
            break;
        case EQuorvinOverflowMode::Wrap:
            bClipToDrawRect = false;
            Append(EQuorvinOverflowMode::Wrap, Ancestor->GetChildDrawBounds());
            // A Wrap ends the open run. Ancestors with other modes neither end it nor add an
            // entry.
            Current = INDEX_NONE;
            break;
        default:
            bClipToDrawRect = false;
            break;
        }
    }
    return Levels;
}

// -------------------------------------------------------------------------------------------------
// Children's space

FQVIntRect UQuorvinScreenObject::GetScreenRectForChildScreenObject(UQuorvinScreenObject* Child)
{
    // Every child gets the same rectangle, the padded draw area; the Child argument does not
    // change it here.
    return GetChildDrawBounds();
}

bool UQuorvinScreenObject::GetOffsetForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutOffset) const
{
    // Objects that are not children get false, and OutOffset is left untouched.
    if (Child == nullptr || !ChildScreenObjects.Contains(Child))
    {
        return false;
    }
    const FQVIntRect Bounds = GetChildDrawBounds();
    OutOffset = FIntPoint(Bounds.X0, Bounds.Y0);
    return true;
}

bool UQuorvinScreenObject::GetSizeForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutSize) const
{
    if (Child == nullptr || !ChildScreenObjects.Contains(Child))
    {
        return false;
    }
    const FQVIntRect Bounds = GetChildDrawBounds();
    // The size is not floored, so padding that inverts the bounds gives a negative size.
    OutSize = FIntPoint(Saturate(static_cast<int64>(Bounds.X1) - Bounds.X0), Saturate(static_cast<int64>(Bounds.Y1) - Bounds.Y0));
    return true;
}

int32 UQuorvinScreenObject::GetGreatestChildScreenObjectWidth() const
{
    int32 Greatest = 0;
    for (const UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        // Fill children are left out because a Fill child's width is its ScreenRect width, which
        // this object hands down from its own size. Counting them would make Auto sizing depend on
        // itself.
        if (Child != nullptr && Child->GetHorizontalSizingMode() != EQuorvinSizingMode::Fill)
        {
            Greatest = FMath::Max(Greatest, FQVMeasureCache::SizeOf(*Child).X);
        }
    }
    return Greatest;
}

int32 UQuorvinScreenObject::GetGreatestChildScreenObjectHeight() const
{
    int32 Greatest = 0;
    for (const UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        if (Child != nullptr && Child->GetVerticalSizingMode() != EQuorvinSizingMode::Fill)
        {
            Greatest = FMath::Max(Greatest, FQVMeasureCache::SizeOf(*Child).Y);
        }
    }
    return Greatest;
}

// -------------------------------------------------------------------------------------------------
// Screen rectangles

bool UQuorvinScreenObject::UpdateScreenRect(const FQVIntRect& NewRect, bool bUpdateChildren)
{
    // An unchanged rectangle returns false before the gate, so no snapshots, layer init or hooks
    // run.
    if (NewRect == ScreenRect)
    {
        return false;
    }
    QV_STACK_GATE(false);
    ScreenRect = NewRect;
    // The object's own snapshots take the new draw rectangle (no rebuild hook fires). The subtree's
    // inherited snapshots must not keep the old one: the children take the new stack before their
    // own rectangles change (and hand it on with their own snapshots), and those whose rectangles
    // stay pass it down below them afterwards. So each object's stacks change once per change,
    // however deep the subtree.
    UpdateFilterPayloadStack();
    const TArray<TWeakObjectPtr<UQuorvinScreenObject>> Inheriting = PassFilterPayloadsToChildren();
    // The layer is initialised again for the current chain after every rectangle change, before
    // OnScreenRectChanged and before the children's rectangles are updated.
    InitLayer(LayerKeyChain);
    OnScreenRectChanged();
    if (bUpdateChildren)
    {
        UpdateChildScreenRects();
    }
    // Weak pointers are used because a child may be destroyed during the child updates above; such
    // children are skipped.
    for (const TWeakObjectPtr<UQuorvinScreenObject>& Child : Inheriting)
    {
        if (Child.IsValid())
        {
            Child->HandDownFilterPayloads();
        }
    }
    MarkRenderDirty();
    return true;
}

void UQuorvinScreenObject::UpdateChildScreenRects()
{
    // Children are visited front-most first, since the sort is by descending key, and each
    // recurses through its own children.
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        Child->UpdateScreenRect(GetScreenRectForChildScreenObject(Child), true);
    }
}

void UQuorvinScreenObject::RecalcLayoutMetrics()
{
    // This runs only this object's hook; the recursive form below covers the subtree.
    ExtraRecalcLayoutMetrics();
}

void UQuorvinScreenObject::RecalcLayoutMetricsRecursive(bool bChildrenFirst)
{
    QV_STACK_GATE_VOID();
    // bChildrenFirst chooses the order at the top level only. Descendants always get false, so
    // below the top each object runs its own hook before its children's.
    if (!bChildrenFirst)
    {
        ExtraRecalcLayoutMetrics();
    }
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->RecalcLayoutMetricsRecursive(false);
        }
    }
    if (bChildrenFirst)
    {
        ExtraRecalcLayoutMetrics();
    }
}
