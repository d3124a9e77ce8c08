#pragma once

// The terminal's six materials, CPU row kernels served under the plugin's asset paths.

#include "CoreMinimal.h"

class UMaterial;

namespace QVTerminalMaterials
{
extern QUORVIN_API const TCHAR* const RectanglesPath;
extern QUORVIN_API const TCHAR* const CellsPath;
extern QUORVIN_API const TCHAR* const OpacityMaskPath;
extern QUORVIN_API const TCHAR* const GlowPath;
extern QUORVIN_API const TCHAR* const AfterimagePath;
extern QUORVIN_API const TCHAR* const ScreenMasterPath;

/** Registers every material whose path serves nothing now (all on first use). Game thread. */
QUORVIN_API void EnsureRegistered();

/**
 * The material served at Path (one of the paths above), registered first when needed. Looked up
 * again only after the content mount's assets changed, so a frame's links find their materials
 * without parsing paths. Game thread.
 */
QUORVIN_API UMaterial* Get(const TCHAR* Path);

/**
 * Draws the materials with the scalar reference kernels (true) or the fast ones (false, the
 * default) from the next draw queued on. Game thread.
 */
QUORVIN_API void UseReferenceKernels(bool bReference);
} // namespace QVTerminalMaterials
