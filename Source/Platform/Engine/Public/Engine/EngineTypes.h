#pragma once

// Enumerations shared by the world's collision queries and the actor life cycle.

#include "CoreMinimal.h"

/** The channels a trace or sweep runs on. */
enum ECollisionChannel : int32
{
    ECC_WorldStatic = 0,
    ECC_WorldDynamic,
    ECC_Pawn,
    ECC_Visibility,
    ECC_Camera,
    ECC_PhysicsBody,
    ECC_Vehicle,
    ECC_Destructible,
    ECC_MAX,
};

/** How a component answers a channel: not at all, as an overlap, or as a blocking hit. */
enum ECollisionResponse : uint8
{
    ECR_Ignore = 0,
    ECR_Overlap,
    ECR_Block,
    ECR_MAX,
};

namespace ECollisionEnabled
{
/** Whether a component takes part in queries at all. */
enum Type : uint8
{
    NoCollision,
    QueryOnly,
    PhysicsOnly,
    QueryAndPhysics,
};
} // namespace ECollisionEnabled

namespace EEndPlayReason
{
/** Why an actor leaves play. */
enum Type : uint8
{
    Destroyed,
    LevelTransition,
    EndPlayInEditor,
    RemovedFromWorld,
    Quit,
};
} // namespace EEndPlayReason
