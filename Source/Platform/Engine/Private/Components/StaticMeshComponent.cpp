#include "Components/StaticMeshComponent.h"

#include "Engine/StaticMesh.h"

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (NewMesh == StaticMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    return true;
}
