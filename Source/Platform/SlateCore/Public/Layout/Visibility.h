#pragma once

// EVisibility: whether a widget takes space, is drawn, and can be hit by the mouse (itself and its
// children apart).

#include "CoreMinimal.h"

struct SLATECORE_API EVisibility
{
    /** Drawn, takes space, hit by the mouse. */
    static const EVisibility Visible;
    /** Not drawn and takes no space. */
    static const EVisibility Collapsed;
    /** Not drawn but takes space. */
    static const EVisibility Hidden;
    /** Drawn; neither it nor its children are hit by the mouse. */
    static const EVisibility HitTestInvisible;
    /** Drawn; it is not hit by the mouse, its children may be. */
    static const EVisibility SelfHitTestInvisible;

    EVisibility() : Value(VIS_Visible) {}

    bool operator==(const EVisibility& Other) const { return Value == Other.Value; }
    bool operator!=(const EVisibility& Other) const { return Value != Other.Value; }

    bool IsVisible() const { return (Value & VIS_DrawnMask) != 0; }
    bool IsHitTestVisible() const { return (Value & VIS_SelfHitTest) != 0; }
    bool AreChildrenHitTestVisible() const { return (Value & VIS_ChildrenHitTest) != 0; }
    FString ToString() const;

private:
    enum : uint8
    {
        VIS_SelfHitTest = 1 << 0,
        VIS_ChildrenHitTest = 1 << 1,
        VIS_Drawn = 1 << 2,
        VIS_TakesSpace = 1 << 3,
        VIS_DrawnMask = VIS_Drawn,
        VIS_Visible = VIS_SelfHitTest | VIS_ChildrenHitTest | VIS_Drawn | VIS_TakesSpace,
        VIS_Collapsed = 0,
        VIS_Hidden = VIS_TakesSpace,
        VIS_HitTestInvisible = VIS_Drawn | VIS_TakesSpace,
        VIS_SelfHitTestInvisible = VIS_ChildrenHitTest | VIS_Drawn | VIS_TakesSpace,
    };
    explicit EVisibility(uint8 InValue) : Value(InValue) {}

public:
    /** Takes space in its parent's layout (everything but Collapsed). */
    bool TakesSpace() const { return (Value & VIS_TakesSpace) != 0; }

private:
    uint8 Value;
};
