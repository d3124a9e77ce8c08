#pragma once

// The enums the draw-command payloads are described with: layer operations, box styles, text
// wrapping and image styles.

#include "CoreMinimal.h"
#include "QVPayloadEnums.generated.h"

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
