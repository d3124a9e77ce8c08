#pragma once

// The names of a render chain's textures, the products its links make, and a link's reply.

#include "CoreMinimal.h"
#include "QVRenderTypes.generated.h"

UENUM(BlueprintType, meta = (ToolTip = "All texture names used by QuorvinRenderer system"))
enum class EQVTexName : uint8
{
    ForegroundColors = 0 UMETA(ToolTip = "PRIMITIVE DATA"),
    BackgroundColors = 1,
    GlyphHeaders = 2,
    GlyphCoords = 3,
    FontAtlasPage = 4,
    RectangleCoords = 5,
    RectangleColors = 6,
    Rectangles = 7 UMETA(ToolTip = "RECTANGLES"),
    Cells = 8 UMETA(ToolTip = "TERM CELLS"),
    CellsOpacityMask = 9,
    GlowCells = 10 UMETA(ToolTip = "GLOW EFFECT"),
    GlowA = 11,
    GlowB = 12,
    AfterimageFG_A = 13 UMETA(ToolTip = "AFTERIMAGE EFFECT"),
    AfterimageFG_B = 14,
    AfterimageBG_A = 15,
    AfterimageBG_B = 16,
    MasterScreen = 17 UMETA(ToolTip = "MASTER SCREEN"),
    ExtraCellData = 18 UMETA(ToolTip = "EXTRA CELL DATA"),
    END = 19 UMETA(Hidden),
};

UENUM(BlueprintType, meta = (ToolTip = "Different render products (textures) produced by QuorvinRenderer"))
enum class EQVRenderProduct : uint8
{
    MasterScreen = 0,
    Rectangles = 1,
    Cells = 2,
    Glow = 3,
    Afterimage = 4,
    CellsOpacityMask = 5,
    END = 6 UMETA(Hidden),
};

UENUM(BlueprintType)
enum class EQuorvinRenderChainLinkReply : uint8
{
    /** The link stays and runs again later. */
    Processing = 0,
    /** The link is removed. */
    Done = 1,
    /** The chain is abandoned. */
    Broken = 2,
};

USTRUCT(BlueprintType)
struct QUORVIN_API FQVTexNameSet
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Renderer")
    TSet<EQVTexName> TexNames;
};

namespace QVRenderNames
{
/** The enumerator's name ("Glow"), or "Unknown" beyond the last. */
QUORVIN_API FString ProductName(EQVRenderProduct Product);
QUORVIN_API FString TexName(EQVTexName Name);
} // namespace QVRenderNames
