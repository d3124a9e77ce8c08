#pragma once

// The window's picture on the GPU (GPUWindowPresenter.h): a linear 32-bit float picture (the CPU
// painter's precision, and faster to blend into than halves on a software rasterizer) kept in a texture
// of its own, boxes drawn into the changed region of it with straight-alpha blending, and the whole
// picture encoded as sRGB into the window's back buffer, then swapped. Every call runs on the
// thread that owns the context.

#include "CoreMinimal.h"
#include "GPUWindowPresenter.h"
#include "OpenGLContext.h"
#include "OpenGLFunctions.h"
#include "OpenGLImages.h"
#include "OpenGLPrograms.h"

class FOpenGLWindowPresenter final : public IGPUWindowPresenter
{
public:
    FOpenGLWindowPresenter(const FOpenGLFunctions& InGL, FOpenGLImages& InImages, FOpenGLPrograms& InPrograms, FOpenGLContext& InContext)
        : GL(InGL), Images(InImages), Programs(InPrograms), Context(InContext)
    {
    }

    bool Draw(const FGPUPictureUpdate& Update) override;
    void ReadPicture(TArray<FLinearColor>& Out, int32& OutWidth, int32& OutHeight) override;

    // Deletes the GL objects (before the context goes).
    void Release();

private:
    // The box program of one sampling mode (0 tint, 1 nearest, 2 bilinear, 3 one texel per pixel)
    // with or without the frame test.
    struct FBoxProgram
    {
        GLuint Program = 0;
        GLint Rect = -1, PictureSize = -1, Box = -1, Frame = -1, Tint = -1, ImageRect = -1, Image = -1, ImageInfo = -1;
    };

    const FBoxProgram* FindBoxProgram(int32 Mode, bool bFrameOnly);
    bool EnsurePicture(int32 Width, int32 Height);
    void ReleasePicture();
    void DrawBox(const FGPUPictureBox& Box, const FIntRect& Region);
    bool Show();

    const FOpenGLFunctions& GL;
    FOpenGLImages& Images;
    FOpenGLPrograms& Programs;
    FOpenGLContext& Context;
    FBoxProgram BoxPrograms[4][2];
    bool bBoxProgramFailed[4][2] = {};
    GLuint ShowProgram = 0;
    GLint ShowPictureSize = -1;
    GLint ShowOffset = -1;
    bool bShowProgramFailed = false;
    GLuint PictureTexture = 0;
    GLuint PictureFramebuffer = 0;
    int32 Width = 0;
    int32 Height = 0;
};
