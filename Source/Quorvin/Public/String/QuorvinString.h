/*
 * Declares the Blueprint-facing text type of the terminal drawing code: a style record applied to
 * every cell of a drawn string, and a struct pairing an FString with such a style. The glyph
 * string type is built from it and converts back to it, carrying a style of the same type
 * alongside its glyphs.
 */
#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "QuorvinString.generated.h"

/** The style every cell of a drawn string gets. */
USTRUCT(BlueprintType, Blueprintable)
struct QUORVIN_API FQuorvinStringStyle
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Style")
    EQuorvinCellStyle CellStyle = EQuorvinCellStyle::Normal;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Style")
    FName FontName = FName(TEXT("DEFAULT"));

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Style",
              meta = (ToolTip = "If true, use BackgroundColor and Foreground color for the cell's colors.\n\nIf false, the TermTheme foreground color will be used as the ForegroundColor, and BackgroundColor will be transparent."))
    bool bUseCustomColors = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Style")
    FLinearColor ForegroundColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    /* Defaults to fully transparent black, so with custom colours on, a background shows only once
       a visible colour is set. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Style")
    FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Style",
              meta = (ToolTip = "Set cell brightness (only relevant when term screen displayed on QuorvinActor)"))
    float Brightness = 1.0f;
};

/** A Blueprint-facing text with the style its cells get when drawn. */
USTRUCT(BlueprintType, Blueprintable)
struct QUORVIN_API FQuorvinString
{
    GENERATED_BODY()

public:
    /* Conversion to a glyph string keeps only line feeds and characters of code 32 and above,
       dropping any other control characters. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|String")
    FString String;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|String")
    FQuorvinStringStyle Style;
};
