#pragma once

// The results of materials' pre-passes (MaterialShaderSource.h): each drawn into float textures
// of its own size and kept with the key of what it read, so later draws reading the same inputs
// (the other cell-grid passes of a frame) bind the kept textures instead of drawing it again.

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"
#include "OpenGLImages.h"
#include "OpenGLPrograms.h"

#include <vector>

class FOpenGLPrePasses
{
public:
    static constexpr int32 MaxOutputs = 4;

    FOpenGLPrePasses(const FOpenGLFunctions& InGL, FOpenGLImages& InImages, FOpenGLPrograms& InPrograms);
    // Deletes the kept textures (the context must be current).
    void Release();

    // The textures of PrePass's result for Parameters (0 for outputs it lacks, all 0 when it has
    // nothing to draw), drawn now unless kept; bOutDrew tells which. False when it cannot run on
    // the GPU (the material is then drawn on the CPU). Leaves the framebuffer and program bound
    // undefined: the caller binds its own.
    bool Find(const FMaterialPrePass& PrePass, const FMaterialParameterSnapshot& Parameters, GLuint (&OutTextures)[MaxOutputs],
              bool& bOutDrew);

private:
    struct FResult
    {
        std::vector<uint64> Key;
        int32 SizeX = 0;
        int32 SizeY = 0;
        GLuint Framebuffer = 0;
        GLuint Textures[MaxOutputs] = {};
        uint64 LastUse = 0;
    };
    // A slot for a new result: a free one, or the least recently used.
    FResult& Slot();
    bool MakeTargets(FResult& Result, int32 SizeX, int32 SizeY, int32 NumOutputs);
    void Delete(FResult& Result);

    const FOpenGLFunctions& GL;
    FOpenGLImages& Images;
    FOpenGLPrograms& Programs;
    std::vector<FResult> Results;
    // The key of the result asked for, kept between calls so its memory is reused.
    std::vector<uint64> Key;
    GLint MaxSize = 0;
    uint64 UseCount = 0;
};
