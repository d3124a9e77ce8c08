#pragma once

// The GPU backend over one GL context: images, programs and the draws. Every call runs on the
// thread that owns the context.

#include "CoreMinimal.h"
#include "GPURenderBackend.h"
#include "OpenGLCompanions.h"
#include "OpenGLContext.h"
#include "OpenGLFunctions.h"
#include "OpenGLImages.h"
#include "OpenGLPairedDraws.h"
#include "OpenGLPrePasses.h"
#include "OpenGLPrograms.h"
#include "OpenGLWorldRenderer.h"

#include <atomic>
#include <memory>

class FOpenGLRenderBackend final : public IGPURenderBackend
{
public:
    // Makes the context current on the calling thread and loads GL; false with the reason. With
    // bForWindows the context is made so that it can draw into windows (OpenGLContext.h).
    bool Init(FString& OutError, bool bForWindows = false, FString* OutWindowError = nullptr);
    // Reads back GPU-only images, drops GL objects and the context (calling thread = owner).
    void Shutdown();

    FString GetDescription() const override { return FString(TEXT("OpenGL (")) + Renderer + TEXT(")"); }
    bool DrawMaterial(FTextureImage& Target, const FGPUMaterialDraw& Draw) override;
    void Clear(FTextureImage& Target, const FLinearColor& Color) override;
    void UpdateRegions(FTextureImage& Image, const FUpdateTextureRegion2D* Regions, uint32 NumRegions, uint64 RevisionBefore) override;
    void ReadBack(FTextureImage& Image) override;
    void BeginDrawGroup() override;
    void EndDrawGroup() override;

    const FString& GetRenderer() const { return Renderer; }
    void Finish();
    uint64 GetNumPasses() const { return NumPasses.load(std::memory_order_relaxed); }
    uint64 GetNumDrawCalls() const { return NumDrawCalls.load(std::memory_order_relaxed); }
    FOpenGLPrograms& GetPrograms() { return *Programs; }
    IWorldRenderBackend* GetWorldRenderer() { return World.get(); }
    const FOpenGLFunctions& GetGL() const { return GL; }
    FOpenGLImages& GetImages() { return *Images; }
    FOpenGLContext& GetContext() { return Context; }

private:
    void CheckThread() const;
    // Whether a draw of Shader with these parameters can run on the GPU (its programs build, its
    // textures bind).
    bool CanDraw(const FMaterialShaderSource& Shader, const FMaterialParameterSnapshot& Parameters);
    // Whether every texture the program reads can be bound (within the GPU's texture units).
    bool CanBindAll(const FGLProgram& Program, const class FGLProgramInputs& Inputs) const;
    // Draws the draw held for a partner, alone.
    void DrawHeld();
    // Draws the held draw and Draw, its partner into Target, in one pass.
    bool DrawPair(FTextureImage& Target, const FGPUMaterialDraw& Draw);
    // Draws Draw (parameters derived) into Target, and with Second the pair's second result into
    // Second's texture. bMarked: the target was marked drawn and counted when the draw came.
    bool Run(FTextureImage& Target, const FGPUMaterialDraw& Draw, FGLImage* Second, bool bMarked);
    // Second's texture as the bound framebuffer's second output; false (and none) when that fails.
    bool AttachSecond(const FGLImage& Second);
    void DetachSecond();

    FOpenGLContext Context;
    FOpenGLFunctions GL;
    std::shared_ptr<FOpenGLImages> Images;
    std::unique_ptr<FOpenGLPrograms> Programs;
    std::unique_ptr<FOpenGLWorldRenderer> World;
    std::unique_ptr<FOpenGLPrePasses> PrePasses;
    std::unique_ptr<FOpenGLCompanions> Companions;
    GLuint VertexArray = 0;
    GLint MaxTextureUnits = 16;
    uint32 OwnerThread = 0;
    FString Renderer;
    std::atomic<uint64> NumPasses{0};
    std::atomic<uint64> NumDrawCalls{0};
    FOpenGLPairedDraws Paired;
    bool bInDrawGroup = false;
};
