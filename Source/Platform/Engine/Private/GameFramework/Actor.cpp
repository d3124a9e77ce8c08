#include "GameFramework/Actor.h"

#include "Engine/Level.h"
#include "Engine/World.h"

ULevel* AActor::GetLevel() const
{
    return GetTypedOuter<ULevel>();
}

UWorld* AActor::GetWorld() const
{
    const ULevel* Level = GetLevel();
    return Level != nullptr ? Level->GetWorld() : nullptr;
}

bool AActor::Destroy()
{
    if (bActorIsBeingDestroyed)
    {
        return true;
    }
    UWorld* World = GetWorld();
    return World != nullptr && World->DestroyActor(this);
}
