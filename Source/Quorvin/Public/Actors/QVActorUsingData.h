#pragma once

#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "QuorvinEnums.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class APlayerController;
class UQuorvinWidget;

/** The record of the current use of a terminal actor. */
struct QUORVIN_API FQVActorUsingData
{
    /** The hit that located the screen, its face index at least 0. */
    FHitResult UsingHit;
    TWeakObjectPtr<UQuorvinWidget> Widget;
    TWeakObjectPtr<APlayerController> PlayerController;
    TWeakObjectPtr<APawn> Pawn;
    TWeakObjectPtr<UStaticMeshComponent> Mesh;
    FVector PawnStartLocation = FVector::ZeroVector;
    FRotator PawnStartRotation = FRotator::ZeroRotator;
    /** Recorded when the use begins; no step reads it (the view returns with the pawn's rotation). */
    FRotator ControlStartRotation = FRotator::ZeroRotator;
    FVector MeshWorldScale = FVector::ZeroVector;
    FVector MeshSize = FVector::ZeroVector;
    EQuorvinSide SideHit = EQuorvinSide::Front;
};
