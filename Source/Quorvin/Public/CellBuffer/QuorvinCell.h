#pragma once

#include "CoreMinimal.h"
#include "ID/QuorvinID.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "QuorvinEnums.h"
#include "QuorvinCell.generated.h"

/** The main font's name. Made once: making a name looks it up in the shared name table. */
inline const FName& GetDefaultCellFontName()
{
    static const FName DefaultFontName(TEXT("DEFAULT"));
    return DefaultFontName;
}

/** One cell of a terminal: a glyph with its style, font, colours, brightness and origin. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinCell
{
    GENERATED_BODY()

public:
    /** The cell holds nothing that was drawn. */
    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    bool bEmpty = true;

    // The style sits beside bEmpty so the two bytes share one word: the cell is 60 bytes, and a
    // stored cell with its list link exactly one cache line.
    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    EQuorvinCellStyle CellStyle = EQuorvinCellStyle::Normal;

    /** Glyph code: a 16-bit character unit of text, or any other code a tileset or custom glyph uses. */
    int32 Glyph = 0;

    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    FName FontName = GetDefaultCellFontName();

    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    FLinearColor BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);

    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    FLinearColor FGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);

    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    float Brightness = 1.0f;

    /** The z-index given by the drawing call. */
    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell")
    int32 ZIndex = 0;

    UPROPERTY(BlueprintReadOnly, Category = "QuorvinCell",
              meta = (ToolTip = "The unique ID of the element that drew this cell, if any"))
    FQuorvinID ScreenObjectID = FQuorvinID(-1);

    /** Back to an empty cell; ZIndex and ScreenObjectID keep their values. */
    void Reset()
    {
        bEmpty = true;
        Glyph = 0;
        CellStyle = EQuorvinCellStyle::Normal;
        FontName = GetDefaultCellFontName();
        BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        FGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        Brightness = 1.0f;
    }

    bool IsSpace() const { return Glyph == 32; }
    bool HasGlyph() const { return Glyph != 0; }

    void Invert()
    {
        CellStyle = CellStyle == EQuorvinCellStyle::Invert ? EQuorvinCellStyle::Normal : EQuorvinCellStyle::Invert;
    }
};

/** Native helpers that build and edit cells. */
UCLASS(meta = (ToolTip = "QUORVIN CELL BLUEPRINT INTERFACE"))
class QUORVIN_API UQVCellBlueprintInterface : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /**
     * A drawn cell whose glyph is the first character of Glyph (a space when Glyph is empty);
     * BackgroundColor becomes BGColor and ForegroundColor FGColor.
     */
    FQuorvinCell MakeQuorvinCell(const FString& Glyph, EQuorvinCellStyle CellStyle, FName FontName,
                                 FLinearColor BackgroundColor, FLinearColor ForegroundColor, int32 ZIndex);

    /** Sets the cell's glyph to the first character of Glyph; an empty Glyph leaves the cell unchanged. */
    void SetGlyph(FQuorvinCell& Cell, const FString& Glyph);
};
