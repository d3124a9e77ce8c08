#pragma once

// GL programs of material shaders: the backend's vertex stage (one triangle over the target) and
// prelude before each material's fragment body, compiled once per material and kept with the list
// of the material's uniforms.

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"
#include "OpenGLFunctions.h"

#include <string>
#include <unordered_map>
#include <vector>

struct FGLUniform
{
    FName Name;
    GLenum Type = 0;
    GLint Location = -1;
    // Samplers: the texture parameter; "<Name>_Info" vectors: the texture they describe.
    bool bTextureInfo = false;
};

struct FGLProgram
{
    GLuint Program = 0;
    std::vector<FGLUniform> Uniforms;
    GLint TargetSize = -1;
    GLint Tile = -1;
    GLint UV = -1;
};

class FOpenGLPrograms
{
public:
    explicit FOpenGLPrograms(const FOpenGLFunctions& InGL) : GL(InGL) {}
    ~FOpenGLPrograms();

    // The program of Shader; null when it does not compile or link (logged once).
    const FGLProgram* Find(const FMaterialShaderSource& Shader);
    // Compiles a fragment body on its own; the compiler's log when it fails, empty otherwise.
    FString CheckCompiles(const char* FragmentBody);

    // The prelude every fragment body follows.
    static const char* Prelude();

private:
    GLuint Compile(GLenum Stage, const std::string& Source, std::string& OutLog);
    bool Build(const char* FragmentBody, FGLProgram& Out, std::string& OutLog);

    const FOpenGLFunctions& GL;
    std::unordered_map<const FMaterialShaderSource*, FGLProgram> Programs;
    std::unordered_map<const FMaterialShaderSource*, bool> Failed;
};
