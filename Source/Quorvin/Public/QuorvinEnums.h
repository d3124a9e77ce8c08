#pragma once

// The module's shared enums: colour operations, cell style and the layout vocabulary.

#include "CoreMinimal.h"
#include "QuorvinEnums.generated.h"

UENUM(BlueprintType)
enum class EQuorvinColorOperation : uint8
{
    Preserve = 0 UMETA(ToolTip = "Preserve the current color"),
    Replace = 1 UMETA(ToolTip = "Replace the current color"),
    Multiply = 2 UMETA(ToolTip = "Multiply the colors together"),
    Add = 3 UMETA(ToolTip = "Add to the current color"),
    Subtract = 4 UMETA(ToolTip = "Subtract from the current color"),
};

UENUM(BlueprintType)
enum class EQuorvinColorChannel : uint8
{
    RGBA = 0,
    RGB = 1,
    R = 2,
    G = 3,
    B = 4,
    A = 5,
};

UENUM(BlueprintType)
enum class EQuorvinColorGradient : uint8
{
    BlendColors = 0,
    ColorWheel_Clockwise = 1,
    ColorWheel_Anticlockwise = 2,
};

UENUM(BlueprintType)
enum class EQuorvinColorPalette : uint8
{
    CGA = 0,
};

UENUM(BlueprintType)
enum class EQuorvinCellStyle : uint8
{
    Normal = 0,
    Invert = 1,
};

UENUM(BlueprintType)
enum class EQuorvinHorizontalAlign : uint8
{
    Left = 0,
    Center = 1,
    Right = 2,
};

UENUM(BlueprintType)
enum class EQuorvinVerticalAlign : uint8
{
    Top = 0,
    Center = 1,
    Bottom = 2,
};

// Fill takes the size of the screen rectangle, Auto fits the children, Fixed is the fixed size
// plus margins.
UENUM(BlueprintType)
enum class EQuorvinSizingMode : uint8
{
    Fill = 0,
    Auto = 1,
    Fixed = 2,
};

// Visible does not clip at this level, Hidden drops what lies outside, Wrap wraps it back into
// the rectangle.
UENUM(BlueprintType)
enum class EQuorvinOverflowMode : uint8
{
    Visible = 0,
    Hidden = 1,
    Wrap = 2,
};

// How a box element arranges its children.
UENUM(BlueprintType)
enum class EQuorvinChildLayoutMode : uint8
{
    Single = 0,
    Overlay = 1,
    Horizontal = 2,
    Vertical = 3,
    NoChildren = 4,
};
