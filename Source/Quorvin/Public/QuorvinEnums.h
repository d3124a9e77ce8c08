#pragma once

// The module's shared enums: colour operations, cell style, the layout vocabulary, layer write
// modes and the draw-command payloads' operations, box styles, text wrapping, image styles and the
// screen worker's command types.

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

/** How a layer keeps its cells between frames. */
UENUM(BlueprintType, meta = (ToolTip = "Set in each cell buffer payload"))
enum class EQuorvinLayerWriteMode : uint8
{
    ClearEveryFrame = 0 UMETA(ToolTip = "Entire layer is wiped clean at the beginning of the draw frame before being written to"),
    Overwrite = 1 UMETA(ToolTip = "Write operations overwrite the layer's current contents"),
};

/** What a layer-operation payload does to its layer or to the buffer. */
UENUM(BlueprintType)
enum class EQuorvinCellBufferOperation : uint8
{
    None = 0,
    InitLayer = 1,
    SetCellBufferMode = 2,
    ClearLayer = 3,
    MoveLayer = 4,
    DeleteLayer = 5,
    DeleteAllLayers = 6,
    ShowLayer = 7,
    HideLayer = 8,
    SoftShowLayer = 9,
    SoftHideLayer = 10,
    SetLayerOpacity = 11,
    SetLayerBrightness = 12,
    ScrollLayer = 13,
    RemoveScreenObject = 14,
};

/** The border a box is drawn with. */
UENUM(BlueprintType)
enum class EQuorvinBoxStyle : uint8
{
    NoBorder = 0,
    SolidColor = 1,
    SingleLineLight = 2,
    WindowA = 3,
    WindowB = 4,
    WindowC = 5,
};

/** How drawn text continues when it reaches the right edge of its draw rectangle. */
UENUM(BlueprintType)
enum class EQuorvinTextWrapMode : uint8
{
    None = 0,
    Character = 1,
    Word = 2,
};

/** How an image's pixels become cells. */
UENUM(BlueprintType)
enum class EQuorvinImageStyle : uint8
{
    RectanglePixel = 0,
    SquarePixel = 1,
    SingleChar = 2,
    RandomChar = 3,
    END = 4 UMETA(Hidden),
};

/** The type of a screen worker command. */
UENUM(BlueprintType)
enum class EQuorvinEvent : uint8
{
    None = 0,
    ThemeChanged = 1,
    TermSizeChanged = 2,
    FontSizeChanged = 3,
    ResetCursorPosition = 4,
    SetSpecialScreenMode = 5,
    LoadFont = 6,
    ResetFontAtlas = 7,
};

UENUM(BlueprintType, meta = (ToolTip = "All screen effects"))
enum class EQuorvinScreenEffect : uint8
{
    Static = 0,
    Glow = 1,
    Afterimage = 2,
    Jitter = 3,
    Scanlines = 4,
    BarrelDistortion = 5,
    Roll = 6,
    Flicker = 7,
    END = 8 UMETA(Hidden),
};
