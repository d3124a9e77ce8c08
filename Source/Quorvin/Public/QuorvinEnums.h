#pragma once

// The module's shared enums: colour operations, cell style, the layout vocabulary, layer write
// modes, the draw-command payloads' operations, box styles, text wrapping, image styles, the
// screen worker's command types, and the screen objects' parent, filter and colour modes.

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

/** Where a terminal's host widget is shown, as the widget reports it. */
UENUM(BlueprintType)
enum class EQuorvinParentMode : uint8
{
    Viewport = 0,
    Widget = 1,
    QuorvinActor = 2,
};

/** Which filter payloads a screen object's drawings carry and which its children inherit. */
UENUM(BlueprintType)
enum class EQuorvinFilterMode : uint8
{
    All = 0 UMETA(ToolTip = "All filters, both inherited and self"),
    SelfOnly = 1 UMETA(ToolTip = "Self filters only"),
    InheritedOnly = 2 UMETA(ToolTip = "Inherited filters only"),
    None = 3 UMETA(ToolTip = "No filters"),
    None_Passthrough = 4 UMETA(ToolTip = "Same as None, but inherited filters will pass through to sub-objects"),
};

/** Where a screen object's foreground or background colour comes from. */
UENUM(BlueprintType)
enum class EQuorvinScreenObjectColorMode : uint8
{
    TermTheme = 0 UMETA(ToolTip = "Use the color from the currently loaded Quorvin Theme"),
    Transparent = 1 UMETA(ToolTip = "Fully transparent"),
    Inherit = 2 UMETA(ToolTip = "Inherit color from parent, or term theme if no parent"),
    Custom = 3 UMETA(ToolTip = "Use custom defined color"),
};

/**
 * A side of a mesh in the mesh's own frame: Front faces +X, Back -X, Right +Y, Left -Y, Top +Z,
 * Bottom -Z. A camera that looks at a side stands on that side and looks back at the mesh.
 */
UENUM(BlueprintType)
enum class EQuorvinSide : uint8
{
    Front = 0,
    Back = 1,
    Left = 2,
    Right = 3,
    Top = 4,
    Bottom = 5,
};

/** How the font's pixel size follows the host widget's geometry scale. */
UENUM(BlueprintType)
enum class EQuorvinFontScalingMode : uint8
{
    Fixed = 0 UMETA(ToolTip = "The font is applied at scale 1.0"),
    ScaleToViewport = 1 UMETA(ToolTip = "The font scales with the widget's geometry scale"),
};

/** Which applets a shell may launch by their command name. */
UENUM(BlueprintType)
enum class EQuorvinListMode : uint8
{
    All = 0,
    Whitelist = 1,
    Blacklist = 2,
};

/** How a terminal actor picks the render size of a terminal on one of its meshes. */
UENUM(BlueprintType)
enum class EQuorvinActorScreenResolutionMode : uint8
{
    FromMeshSize = 0 UMETA(ToolTip = "Pixels per world unit times the mesh's size"),
    Fixed = 1 UMETA(ToolTip = "The fixed screen size"),
    MatchViewport = 2 UMETA(ToolTip = "The viewport's height, the width following the mesh's aspect ratio"),
};

/** Which two mesh axes give a screen's width (first letter) and height (second letter). */
UENUM(BlueprintType)
enum class EQuorvinAxisPair : uint8
{
    YZ = 0,
    XZ = 1,
    YX = 2,
    XY = 3,
};
