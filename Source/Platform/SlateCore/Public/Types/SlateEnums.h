#pragma once

// Alignment of a child in its slot, why keyboard focus moved, and why a widget asks to be drawn
// again.

#include "CoreMinimal.h"

enum EHorizontalAlignment : uint8
{
    HAlign_Fill,
    HAlign_Left,
    HAlign_Center,
    HAlign_Right,
};

enum EVerticalAlignment : uint8
{
    VAlign_Fill,
    VAlign_Top,
    VAlign_Center,
    VAlign_Bottom,
};

enum class EFocusCause : uint8
{
    /** A mouse press moved the focus. */
    Mouse,
    /** Keyboard navigation moved it. */
    Navigation,
    /** Code set it. */
    SetDirectly,
    /** Code cleared it. */
    Cleared,
    /** The focused widget went away. */
    OtherWidgetLostFocus,
    /** The window it lives in was activated. */
    WindowActivate,
};

enum class EInvalidateWidgetReason : uint8
{
    None,
    Layout,
    Paint,
    Visibility,
};
