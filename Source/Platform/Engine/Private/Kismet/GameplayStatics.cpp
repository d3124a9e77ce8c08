#include "Kismet/GameplayStatics.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const UWorld* World = WorldContextObject != nullptr ? WorldContextObject->GetWorld() : nullptr;
    return World != nullptr ? World->GetPlayerController(PlayerIndex) : nullptr;
}
