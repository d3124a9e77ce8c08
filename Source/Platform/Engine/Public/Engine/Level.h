#pragma once

// ULevel: a collection of actors inside a world. Its actors list is what keeps them alive.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Level.generated.h"

class AActor;
class ALevelScriptActor;
class UWorld;

UCLASS()
class ENGINE_API ULevel : public UObject
{
    GENERATED_BODY()

public:
    UWorld* GetWorld() const override;

    /** The level's actors in the order they were spawned; a destroyed actor is taken out. */
    UPROPERTY()
    TArray<TObjectPtr<AActor>> Actors;

    /** The world the level belongs to. */
    UPROPERTY()
    TObjectPtr<UWorld> OwningWorld;

    /** The actor carrying the level's script; null when the level has none. */
    ALevelScriptActor* GetLevelScriptActor() const { return LevelScriptActor; }

    /** Set by whoever loads or builds the level with its script. */
    UPROPERTY()
    TObjectPtr<ALevelScriptActor> LevelScriptActor;
};
