#include "Kismet/GameplayStatics.h"

#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "Sound/SoundBase.h"
#include "GameFramework/PlayerController.h"

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const UWorld* World = WorldContextObject != nullptr ? WorldContextObject->GetWorld() : nullptr;
    return World != nullptr ? World->GetPlayerController(PlayerIndex) : nullptr;
}

UAudioComponent* UGameplayStatics::CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
                                                 float PitchMultiplier, float /*StartTime*/, USoundConcurrency* /*ConcurrencySettings*/,
                                                 bool /*bPersistAcrossLevelTransition*/, bool bAutoDestroy)
{
    UWorld* World = WorldContextObject != nullptr ? WorldContextObject->GetWorld() : nullptr;
    if (Sound == nullptr || World == nullptr)
    {
        return nullptr;
    }
    UAudioComponent* Component = NewObject<UAudioComponent>(World);
    Component->SetSound(Sound);
    Component->VolumeMultiplier = VolumeMultiplier;
    Component->PitchMultiplier = PitchMultiplier;
    Component->bAutoDestroy = bAutoDestroy;
    return Component;
}
