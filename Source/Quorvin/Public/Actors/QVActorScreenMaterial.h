#pragma once

// The plugin's default opaque screen material of terminal actors, a CPU row kernel served under
// its asset path: the terminal's image ("TermScreen") times "Brightness", with "Opacity" as alpha,
// and black while "bShow" is 0 or no image is bound.

#include "CoreMinimal.h"

class UMaterial;

namespace QVActorScreenMaterial
{
extern QUORVIN_API const TCHAR* const DefaultPath;

/** Registers the material on first use and loads it; null (logged by the loader) when it cannot be had. Game thread. */
QUORVIN_API UMaterial* LoadDefault();
} // namespace QVActorScreenMaterial
