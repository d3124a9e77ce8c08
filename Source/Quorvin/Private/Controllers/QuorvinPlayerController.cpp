/*
 * Player controller that holds an input-mode and focus record and puts it back when play ends.
 */
#include "Controllers/QuorvinPlayerController.h"

#include "Utils/QVInputUtils.h"

void AQuorvinPlayerController::BeginPlay()
{
    Super::BeginPlay();
}

void AQuorvinPlayerController::PlayerTick(float DeltaTime)
{
    Super::PlayerTick(DeltaTime);
}

void AQuorvinPlayerController::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Restored before Super::EndPlay, while the controller is still fully in play.
    QVInputUtils::RevertInputModeAndFocus(CachedInputModeAndFocus);
    Super::EndPlay(EndPlayReason);
}

void AQuorvinPlayerController::KeepInputModeAndFocus(const FQVCachedInputModeAndFocus& Record)
{
    // Comparing addresses skips copying the cached record onto itself.
    if (&Record != &CachedInputModeAndFocus)
    {
        CachedInputModeAndFocus = Record;
    }
}
