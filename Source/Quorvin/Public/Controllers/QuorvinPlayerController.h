#pragma once

// AQuorvinPlayerController: a player controller that remembers, on behalf of the terminal widget,
// the input mode and keyboard focus the player had before a terminal took the focus, and gives
// them back when it leaves play.

#include "CoreMinimal.h"
#include "GameFramework/PlayerController.h"
#include "Structs/QVCachedInputModeAndFocus.h"
#include "Utils/QVInputModeAndFocusKeeper.h"
#include "QuorvinPlayerController.generated.h"

UCLASS(NotPlaceable, Config = Game, HideCategories = (Collision, Rendering, Transformation))
class QUORVIN_API AQuorvinPlayerController : public APlayerController, public IQVInputModeAndFocusKeeper
{
    GENERATED_BODY()

public:
    void BeginPlay() override;
    void PlayerTick(float DeltaTime) override;
    /** Gives back the recorded input mode, focus and cursor (when a terminal recorded them), then leaves play. */
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    /** Copy of the terminal widget's record, written when a terminal takes the focus for this controller. */
    FQVCachedInputModeAndFocus CachedInputModeAndFocus;

    // IQVInputModeAndFocusKeeper
    void KeepInputModeAndFocus(const FQVCachedInputModeAndFocus& Record) override;
};
