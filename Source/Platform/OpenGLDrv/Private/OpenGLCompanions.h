#pragma once

// Companion results (FMaterialCompanion): a draw of a material that declares one also writes, to
// its program's second output, what a later draw of the follower material would compute from the
// draw's target alone; the follower's draw then takes that texture in place of its own (the two
// swap their GL textures) and draws nothing. A full-size pass is saved whenever the follower
// comes; when it stopped coming, the next draw leaves the second output out.

#include "CoreMinimal.h"
#include "GPURenderBackend.h"
#include "Materials/MaterialShaderSource.h"
#include "OpenGLFunctions.h"
#include "OpenGLImages.h"

class FOpenGLCompanions
{
public:
    explicit FOpenGLCompanions(const FOpenGLFunctions& InGL) : GL(InGL) {}

    // A draw of a follower whose result a companion holds: the companion becomes Target's texture
    // (with Target's framebuffer made current). False when no companion answers the draw.
    bool TryTake(FOpenGLImages& Images, FTextureImage& Target, const FGPUMaterialDraw& Draw, const FMaterialParameterSnapshot& Parameters);
    // Before the program of a draw is chosen: whether the draw writes its companion too; sets
    // the switches the program reads in Parameters.
    bool Plan(FTextureImage& Target, const FGPUMaterialDraw& Draw, FMaterialParameterSnapshot& Parameters);
    // With Target's framebuffer current: adds the companion texture as the second output.
    bool Attach(FGLImage& Data, const FTextureImage& Target);
    // After the draw (and MarkDrawn): back to one output; the companion goes with the target's
    // new revision.
    void Detach(FGLImage& Data, const FTextureImage& Target, const FMaterialCompanion& Kind);

private:
    const FOpenGLFunctions& GL;
};
