/*
 * Pairs one piece of dialogue text with the draw delay settings that control how it prints, as a
 * struct editable in Blueprints.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinDrawDelayData.h"
#include "QVCharacterDialogueSnippet.generated.h"

/** One piece of character dialogue and how it prints. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQVCharacterDialogueSnippet
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogueSnippet", meta = (ToolTip = "The text snippet to print"))
    FString Text;

    /* Governs the pacing as Text prints. Its fields are defined by FQuorvinDrawDelayData, not
       here. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogueSnippet", meta = (ToolTip = "The parameters for the draw delay."))
    FQuorvinDrawDelayData DrawDelayData;
};
