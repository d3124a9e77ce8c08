/*
 * Pairs each of a screen object's two colours with a mode that says where that colour comes from.
 * By default the foreground comes from the terminal theme and the background is transparent, while
 * the explicit colours start as opaque white and opaque black.
 */
#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "QuorvinScreenObjectStyleOptions.generated.h"

/** A screen object's colours and how they resolve. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinScreenObjectStyleOptions
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectStyleOptions", meta = (ToolTip = "The color mode used for the ScreenObject's foreground color"))
    EQuorvinScreenObjectColorMode ForegroundColorMode = EQuorvinScreenObjectColorMode::TermTheme;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectStyleOptions", meta = (ToolTip = "The color mode used for the ScreenObject's background color"))
    EQuorvinScreenObjectColorMode BackgroundColorMode = EQuorvinScreenObjectColorMode::Transparent;

    /* Each colour is stored apart from its mode rather than replaced by it, so switching a mode
       back brings back the colour chosen earlier. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectStyleOptions")
    FLinearColor ForegroundColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectStyleOptions")
    FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectStyleOptions")
    bool bBlendForegroundColors = false;
};
