/*
 * Reports how the component responds to a channel: Ignore when collision is off or physics-only,
 * else the stored per-channel response.
 */
#include "Components/PrimitiveComponent.h"

ECollisionResponse UPrimitiveComponent::GetCollisionResponseToChannel(ECollisionChannel Channel) const
{
    if (CollisionEnabled == ECollisionEnabled::NoCollision || CollisionEnabled == ECollisionEnabled::PhysicsOnly)
    {
        return ECR_Ignore;
    }
    return Responses.GetResponse(Channel);
}
