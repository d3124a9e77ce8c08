#pragma once

// The world view on the GL backend: the captured triangles in one vertex buffer, a depth buffer
// attached to the target's framebuffer while the view is drawn, and one program per surface
// shader (the lit base colour for materials without one). Made, used and destroyed on the thread
// that owns the context.

#include "CoreMinimal.h"
#include "OpenGLFunctions.h"
#include "OpenGLImages.h"
#include "OpenGLPrograms.h"
#include "WorldRenderBackend.h"

#include <unordered_map>

class FOpenGLWorldRenderer final : public IWorldRenderBackend
{
public:
    FOpenGLWorldRenderer(const FOpenGLFunctions& InGL, FOpenGLImages& InImages, FOpenGLPrograms& InPrograms, GLint InMaxTextureUnits);
    ~FOpenGLWorldRenderer() override;
    FOpenGLWorldRenderer(const FOpenGLWorldRenderer&) = delete;
    FOpenGLWorldRenderer& operator=(const FOpenGLWorldRenderer&) = delete;

    bool DrawWorld(FTextureImage& Target, const FWorldViewDraw& View, FString& OutError) override;

    // The fragment stage's lines between the material prelude and a surface shader's body.
    static const char* SurfacePrelude();

private:
    // The program of a surface shader (null: the lit base colour); null with the log when it does
    // not build (remembered, so it is not built again).
    const FGLProgram* ProgramFor(const FMaterialShaderSource* Shader, FString& OutError);
    bool AttachDepth(GLuint Framebuffer, int32 SizeX, int32 SizeY, FString& OutError);
    bool DrawSections(const FWorldViewDraw& View, GLuint Framebuffer, bool bTranslucent, FString& OutError);

    const FOpenGLFunctions& GL;
    FOpenGLImages& Images;
    FOpenGLPrograms& MaterialPrograms;
    GLint MaxTextureUnits = 16;
    uint32 OwnerThread = 0;
    GLuint VertexArray = 0;
    GLuint VertexBuffer = 0;
    GLuint DepthBuffer = 0;
    int32 DepthSizeX = 0;
    int32 DepthSizeY = 0;
    std::unordered_map<const FMaterialShaderSource*, FGLProgram> Programs;
    std::unordered_map<const FMaterialShaderSource*, FString> Failed;
};
