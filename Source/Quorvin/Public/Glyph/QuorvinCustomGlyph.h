/*
 * Describes one texture drawn in place of a glyph code, overriding both tilesets and font faces.
 * Glyph maps index these by UnicodeNum, and a later entry with the same code wins. The remaining
 * fields fit the texture to the cell: it is tinted with the foreground colour unless
 * bUseActualColor is set. Alignment matters only when the glyph leaves part of the cell empty, as
 * with bMaintainAspectRatio or a Scale below 1.
 */
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "QuorvinEnums.h"
#include "QuorvinCustomGlyph.generated.h"

/** A texture bound to a glyph code, overriding tilesets and font faces. */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN CUSTOM GLYPH"))
struct QUORVIN_API FQuorvinCustomGlyph
{
    GENERATED_BODY()

public:
    /* The key of the glyph-map index. It can be any int32 glyph code, not only a real character,
       since name maps may give negative codes. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph", meta = (ToolTip = "The unicode character number."))
    int32 UnicodeNum = 0;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph",
              meta = (ToolTip = "If true, the texture's actual colors will be used when rendering\nthe glyph to the term screen.\n\nIf false, the glyph is tinted with the cell's foreground color."))
    bool bUseActualColor = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph",
              meta = (ToolTip = "If true, the aspect ratio of the glyph will be maintained\n(the glyph will not stretch to fill the cell).\n\nIf false, the glyph stretches to fill the cell."))
    bool bMaintainAspectRatio = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph",
              meta = (ToolTip = "Horizontal align of glyph in term cell, if width does not fill cell."))
    EQuorvinHorizontalAlign HorizontalAlign = EQuorvinHorizontalAlign::Center;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph",
              meta = (ToolTip = "Vertical align of glyph in term cell, if height does not fill cell."))
    EQuorvinVerticalAlign VerticalAlign = EQuorvinVerticalAlign::Center;

    /* Clamped to [0, 1] in the editor; 0.5 draws the glyph at half the cell size, and the
       alignment fields then place it. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph",
              meta = (ClampMin = "0.0", ClampMax = "1.0", ToolTip = "The glyph can be scaled down.\n\n1.0 = Full term cell size."))
    float Scale = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glyph", meta = (ToolTip = "The glyph texture."))
    UTexture2D* Texture = nullptr;
};
