/*
 * Finds an object's world by walking its outer chain, returning the first non-null GetWorld
 * result, or nullptr when none has one.
 */
#include "Rendering/QVRenderWorld.h"

#include "UObject/Object.h"

UWorld* QVRenderWorld::Find(const UObject* Object)
{
    for (const UObject* Current = Object; Current != nullptr; Current = Current->GetOuter())
    {
        if (UWorld* World = Current->GetWorld())
        {
            return World;
        }
    }
    return nullptr;
}
