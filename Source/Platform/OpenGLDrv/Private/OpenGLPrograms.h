#pragma once

// GL programs of material shaders: the backend's vertex stage (one triangle over the target) and
// prelude before each material's fragment body, compiled once per material and kept with the list
// of the material's uniforms. Flags a body declares with QV_SWITCH(Name) are constants of the
// program: one program is built per combination of their values that draws use, so the compiler
// drops the branches they rule out (a software rasterizer runs both sides of every branch).

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"
#include "Materials/MaterialShaderSource.h"
#include "OpenGLFunctions.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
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
    // The samplers "qv_PrePass0" .. "qv_PrePass3" of the results of the material's pre-pass.
    GLint PrePass[4] = {-1, -1, -1, -1};
};

class FOpenGLPrograms
{
public:
    explicit FOpenGLPrograms(const FOpenGLFunctions& InGL) : GL(InGL) {}
    ~FOpenGLPrograms();

    // The program of Shader for the switch values in Parameters; null when it does not compile or
    // link (logged once per shader).
    const FGLProgram* Find(const FMaterialShaderSource& Shader, const FMaterialParameterSnapshot& Parameters);
    // Compiles a fragment body on its own; the compiler's log when it fails, empty otherwise.
    FString CheckCompiles(const char* FragmentBody);

    // The prelude every fragment body follows.
    static const char* Prelude();

    // Links a program of a vertex stage of the caller's and a fragment stage of the prelude,
    // FragmentHead and FragmentBody, listing its uniforms as material programs do; false with the
    // compiler's or linker's log.
    bool BuildWithVertexStage(const char* VertexStage, const std::string& FragmentHead, const char* FragmentBody, FGLProgram& Out,
                              std::string& OutLog);

private:
    GLuint Compile(GLenum Stage, const std::string& Source, std::string& OutLog);
    bool Build(const char* FragmentBody, const std::string& Defines, FGLProgram& Out, std::string& OutLog);
    bool Link(const char* VertexStage, const std::string& FragmentStage, FGLProgram& Out, std::string& OutLog);
    // The names in the body's QV_SWITCH(Name) declarations, found once per shader, as text and as
    // the parameter names they read (made once: a name is looked up in the name table).
    struct FSwitches
    {
        std::vector<std::string> Names;
        std::vector<FName> Parameters;
    };
    const FSwitches& SwitchesOf(const FMaterialShaderSource& Shader);

    const FOpenGLFunctions& GL;
    std::map<std::pair<const FMaterialShaderSource*, uint64>, FGLProgram> Programs;
    std::unordered_map<const FMaterialShaderSource*, FSwitches> Switches;
    std::unordered_map<const FMaterialShaderSource*, bool> Failed;
};
