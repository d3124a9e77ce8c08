/*
 * Pairs a dynamic instance of a material with a float RGBA render target that the material is
 * drawn into, both outered to this object. Create builds and checks both, and Render draws through
 * the world reached from the outer chain. ReadyFrame holds a frame counter value that must be
 * passed before Render or IsReady succeed, so a new object waits one frame and Resize moves the
 * gate forward. bHasRendered is cleared by a resize or by PrepareForReuse, and set when Render
 * gets past the gate.
 */
#include "Rendering/QVRenderTexture.h"

#include "CellBuffer/QVTextureUtils.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/QVRenderWorld.h"
#include "Rendering/QVTextureUtils.h"

namespace
{
// Clamp addressing on both axes, PF_FloatRGBA and forced linear gamma; CreateRenderTarget clamps
// the size to the device and names the target.
UTextureRenderTarget2D* MakeTarget(FIntPoint Size, UObject* Outer, FLinearColor ClearColor, bool bSRGB)
{
    return TextureUtils::CreateRenderTarget(Size.X, Size.Y, Outer, ClearColor, bSRGB, TA_Clamp, TA_Clamp, PF_FloatRGBA, true);
}
} // namespace

// Starting at the current frame means Render and IsReady refuse until the counter has moved on at
// least once.
UQVRenderTexture::UQVRenderTexture() : ReadyFrame(GFrameCounter.load()) {}

UQVRenderTexture* UQVRenderTexture::Create(UObject* Outer, UMaterialInterface* Material, FIntPoint Size, bool bInSRGB,
                                           FLinearColor ClearColor, bool bInClearBeforeRender)
{
    if (Outer == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! UQVRenderTexture::Create() :: Parent is nullptr."));
        return nullptr;
    }
    if (Material == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! UQVRenderTexture::Create() :: Material is nullptr."));
        return nullptr;
    }
    UQVRenderTexture* RenderTexture = NewObject<UQVRenderTexture>(Outer);
    RenderTexture->Mat = Material;
    // Render draws this instance, not Mat.
    RenderTexture->DynMat = UMaterialInstanceDynamic::Create(Material, RenderTexture);
    RenderTexture->bClearBeforeRender = bInClearBeforeRender;
    RenderTexture->Tex = MakeTarget(Size, RenderTexture, ClearColor, bInSRGB);
    RenderTexture->bSRGB = bInSRGB;
    // Checked after every member is set; on failure nullptr is returned even though the object was
    // already made.
    if (!RenderTexture->IsValid())
    {
        QVLogUtils::Error(TEXT("ERROR! UQVRenderTexture::Create() :: FrameTex is invalid."));
        return nullptr;
    }
    return RenderTexture;
}

// The same gate as Render: false until GFrameCounter is past ReadyFrame.
bool UQVRenderTexture::IsReady() const { return IsValid() && GFrameCounter.load() > ReadyFrame; }

FIntPoint UQVRenderTexture::GetSize() const { return Tex ? FIntPoint(Tex->SizeX, Tex->SizeY) : FIntPoint(0, 0); }

// True only when the clamped size differs from the current one; an unchanged size leaves
// ReadyFrame and bHasRendered as they were.
bool UQVRenderTexture::Resize(FIntPoint Size)
{
    const int32 Max = TextureUtils::GetMaxTextureDimension();
    TextureUtils::ClampTextureSize(Size.X, Size.Y, Max, Max, true);
    if (Size == GetSize())
    {
        return false;
    }
    // The new resource is made on the render thread: drawable two frames later.
    ReadyFrame = GFrameCounter.load() + 1;
    bHasRendered = false;
    if (Tex == nullptr)
    {
        // With no target yet, a new one is made with a black clear colour rather than the one
        // given to Create.
        Tex = MakeTarget(Size, this, FLinearColor::Black, bSRGB);
    }
    else
    {
        Tex->ResizeTarget(static_cast<uint32>(Size.X), static_cast<uint32>(Size.Y));
    }
    return true;
}

// bHasRendered is cleared even when the size is unchanged and Resize returns early.
void UQVRenderTexture::PrepareForReuse(FIntPoint Size)
{
    bHasRendered = false;
    Resize(Size);
}

bool UQVRenderTexture::Render()
{
    if (!IsValid() || GFrameCounter.load() <= ReadyFrame)
    {
        return false;
    }
    // Set before drawing, so a failed draw still counts as rendered.
    bHasRendered = true;
    return TextureUtils::DrawMaterialToRenderTarget(QVRenderWorld::Find(this), Tex, DynMat, bClearBeforeRender);
}

void UQVRenderTexture::ReleaseTextureResource()
{
    // Releases only when a render resource exists.
    if (Tex != nullptr && Tex->GetResource() != nullptr)
    {
        Tex->ReleaseResource();
    }
}
