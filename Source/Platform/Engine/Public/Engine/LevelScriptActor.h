#pragma once

// ALevelScriptActor: the actor that carries a level's script. A level holds at most one; the
// level's script declares its events as functions of a subclass.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "LevelScriptActor.generated.h"

UCLASS()
class ENGINE_API ALevelScriptActor : public AActor
{
    GENERATED_BODY()
};
