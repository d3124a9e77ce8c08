#include "Engine/GameViewportClient.h"

UWorld* UGameViewportClient::GetWorld() const
{
    return World.Get();
}
