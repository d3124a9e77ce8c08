#pragma once

#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UQuorvinWidget;

/** One screen assignment of a terminal actor: the mesh whose slots show a terminal. */
struct QUORVIN_API FQVScreenMeshData
{
    TWeakObjectPtr<UStaticMeshComponent> Mesh;
    TWeakObjectPtr<UQuorvinWidget> Widget;
    EQuorvinAxisPair SizeAxisPair = EQuorvinAxisPair::YZ;
};
