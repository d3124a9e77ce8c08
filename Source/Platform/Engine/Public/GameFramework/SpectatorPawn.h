#pragma once

// ASpectatorPawn: the free-flying pawn of a player who watches rather than plays.

#include "CoreMinimal.h"
#include "GameFramework/DefaultPawn.h"
#include "SpectatorPawn.generated.h"

UCLASS()
class ENGINE_API ASpectatorPawn : public ADefaultPawn
{
    GENERATED_BODY()
};
