#pragma once

// The inputs of one draw of a GL program, taken from the draw's parameters: its textures (made
// current on the GPU, one texture unit each, in the order of the program's uniforms) and its
// scalar, vector and texture-description uniforms.

#include "CoreMinimal.h"
#include "OpenGLImages.h"
#include "OpenGLPrograms.h"

#include <vector>

class FGLProgramInputs
{
public:
    static constexpr int32 MaxTextures = 64;

    FGLProgramInputs(const FOpenGLFunctions& InGL, FOpenGLImages& InImages, const FGLProgram& InProgram,
                     const FMaterialParameterSnapshot& InParameters)
        : GL(InGL), Images(InImages), Program(InProgram), Parameters(InParameters)
    {
    }

    // Whether every texture the program reads can live on the GPU; OutUnits receives how many
    // texture units they take (at most MaxTextures are bound).
    bool CanBind(int32& OutUnits) const;
    // Makes every texture's GPU copy current (uploads what changed on the CPU).
    void Prepare();
    // After Prepare: appends what a draw of the program reads (the program, the contents of its
    // textures by the revision their GPU copies hold, their sizes and address modes, every uniform
    // value), so two draws with the same key draw the same pixels.
    void AppendKey(std::vector<uint64>& Key) const;
    // After Prepare, with the program in use: binds the textures to units 0 .. and sets the
    // uniforms; returns the first unit left free.
    int32 Bind() const;

private:
    const FOpenGLFunctions& GL;
    FOpenGLImages& Images;
    const FGLProgram& Program;
    const FMaterialParameterSnapshot& Parameters;
    GLuint Textures[MaxTextures] = {};
    uint64 Versions[MaxTextures] = {};
    int32 NumTextures = 0;
};
