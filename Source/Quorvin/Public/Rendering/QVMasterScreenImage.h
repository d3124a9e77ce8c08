#pragma once

// Saves the terminal image a renderer has published, for looking at a frame outside the engine.

#include "CoreMinimal.h"

class UQuorvinRenderer;

namespace QVMasterScreenImage
{
/**
 * Waits for the queued draws and writes the renderer's published master screen to FilePath as PNG
 *. False, with an error logged, when no image is published yet or the
 * file cannot be written. Game thread.
 */
QUORVIN_API bool WritePNG(const UQuorvinRenderer* Renderer, const FString& FilePath);
} // namespace QVMasterScreenImage
