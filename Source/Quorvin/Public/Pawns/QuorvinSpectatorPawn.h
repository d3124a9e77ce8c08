#pragma once

// AQuorvinSpectatorPawn: a free-flying spectator pawn whose movement and look axes have names of
// its own ("QuorvinSpectatorPawn_..."), mapped to a QWERTY or a Dvorak key layout, so that a
// player can fly up to an in-world terminal and use it.

#include "CoreMinimal.h"
#include "GameFramework/SpectatorPawn.h"
#include "QuorvinSpectatorPawn.generated.h"

UCLASS(NotPlaceable, Config = Game, HideCategories = (Navigation), meta = (ToolTip = "QuorvinSpectatorPawn"))
class QUORVIN_API AQuorvinSpectatorPawn : public ASpectatorPawn
{
    GENERATED_BODY()

public:
    /** Registers the axis mappings (each set once per process) and binds the seven axes. */
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|SpectatorPawn",
              meta = (ExposeOnSpawn = "true",
                      ToolTip = "If true, swaps input key bindings to Dvorak keyboard layout. Restart the editor after changing this to remove the previous key bindings."))
    bool bDvorakKeyboard = false;
};
