#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "QuorvinBoxElementOptions.generated.h"

/** How a box element lays out its children and draws its border and background. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinBoxElementOptions
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    EQuorvinChildLayoutMode ChildLayoutMode = EQuorvinChildLayoutMode::Overlay;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    EQuorvinBoxStyle BoxStyle = EQuorvinBoxStyle::NoBorder;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    FLinearColor BorderColor = FLinearColor::White;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    FLinearColor BackgroundColor = FLinearColor::Transparent;

    /** A solid border goes out as four fast rectangles instead of cells. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    bool bFastBorder = true;

    /** The background goes out as one fast rectangle instead of cells. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    bool bFastBackground = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    bool bCanScroll = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BoxElementOptions")
    bool bShowScrollBar = false;
};
