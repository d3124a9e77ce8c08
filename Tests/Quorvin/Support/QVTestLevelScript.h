#pragma once

// A level script for the level-event tests: one declared event, and callable functions that are
// not events and so must never be reached by a typed command.

#include "CoreMinimal.h"
#include "Engine/LevelScriptActor.h"
#include "QVTestLevelScript.generated.h"

UCLASS()
class AQVTestLevelScript : public ALevelScriptActor
{
    GENERATED_BODY()

public:
    UFUNCTION(BlueprintNativeEvent)
    void OpenDoor(int32 Door, FString Who);
    virtual void OpenDoor_Implementation(int32 Door, FString Who)
    {
        Calls.Add(FString::Printf(TEXT("OpenDoor(%d,%s)"), Door, *Who));
    }

    UFUNCTION(BlueprintCallable)
    void SelfDestruct() { Calls.Add(TEXT("SelfDestruct")); }

    TArray<FString> Calls;
};
