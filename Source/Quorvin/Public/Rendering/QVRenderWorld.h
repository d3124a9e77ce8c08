#pragma once

#include "CoreMinimal.h"

class UObject;
class UWorld;

namespace QVRenderWorld
{
/** The first world found through Object and its outers (a root screen gives its host's world); else null. */
QUORVIN_API UWorld* Find(const UObject* Object);
} // namespace QVRenderWorld
