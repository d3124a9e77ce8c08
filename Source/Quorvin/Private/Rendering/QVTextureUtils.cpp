#include "Rendering/QVTextureUtils.h"

#include "CanvasTypes.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInterface.h"
#include "RenderingThread.h"

#include <atomic>

namespace
{
// Numbers every texture and render target made here; the name takes the value before the step.
std::atomic<int32> GQVTextureNameCounter{0};

FName NextTextureName(const TCHAR* Prefix)
{
    return FName(*FString::Printf(TEXT("%s_%d"), Prefix, GQVTextureNameCounter.fetch_add(1)));
}

int32 NextPowerOfTwo(int32 Value)
{
    int32 Result = 1;
    while (Result < Value && Result < (1 << 30))
    {
        Result <<= 1;
    }
    return Result;
}

void ClampToDevice(int32& Width, int32& Height)
{
    const int32 Max = TextureUtils::GetMaxTextureDimension();
    TextureUtils::ClampTextureSize(Width, Height, Max, Max, true);
}
} // namespace

int32 TextureUtils::PeekTextureNameCounter()
{
    return GQVTextureNameCounter.load();
}

UTexture2D* TextureUtils::CreateUITexture(int32 Width, int32 Height, bool bSRGB, EPixelFormat Format, bool bPowerOfTwo)
{
    if (!IsInGameThread())
    {
        QVLogUtils::Error(TEXT("TextureUtils CreateUITexture(): Not in game thread. Texture creation aborted."));
        return nullptr;
    }
    if (bPowerOfTwo)
    {
        Width = NextPowerOfTwo(Width);
        Height = NextPowerOfTwo(Height);
    }
    ClampToDevice(Width, Height);
    UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, Format, NextTextureName(TEXT("QuorvinTexture")));
    if (Texture == nullptr)
    {
        return nullptr;
    }
    Texture->CompressionSettings = TC_EditorIcon;
    Texture->LODGroup = TEXTUREGROUP_UI;
    Texture->MipGenSettings = TMGS_NoMipmaps;
    Texture->SRGB = bSRGB;
    Texture->NeverStream = true;
    Texture->AddressX = TA_Clamp;
    Texture->AddressY = TA_Clamp;
    Texture->UpdateResource();
    return Texture;
}

UTextureRenderTarget2D* TextureUtils::CreateRenderTarget(int32 Width, int32 Height, UObject* Outer, FLinearColor ClearColor, bool bSRGB,
                                                         TextureAddress AddressX, TextureAddress AddressY, EPixelFormat Format,
                                                         bool bForceLinearGamma)
{
    if (Outer == nullptr)
    {
        return nullptr;
    }
    ClampToDevice(Width, Height);
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(Outer, UTextureRenderTarget2D::StaticClass(),
                                                                       NextTextureName(TEXT("QuorvinRenderTarget")));
    if (Target == nullptr)
    {
        return nullptr;
    }
    Target->AddressX = AddressX;
    Target->AddressY = AddressY;
    Target->Filter = TF_Nearest;
    Target->ClearColor = ClearColor;
    Target->bAutoGenerateMips = false;
    Target->SRGB = bSRGB;
    Target->InitCustomFormat(static_cast<uint32>(Width), static_cast<uint32>(Height), Format, bForceLinearGamma);
    return Target;
}

bool TextureUtils::RecreateDataTexture(UTexture2D*& Texture, int32 Width, int32 Height, bool bSRGB, EPixelFormat Format)
{
    // The same limits as a new texture: a rebuilt one never gets a side below 1 or above the
    // device's largest side, and asking again for the same oversized size changes nothing.
    ClampToDevice(Width, Height);
    if (Texture == nullptr)
    {
        Texture = CreateUITexture(Width, Height, bSRGB, Format, false);
        return true;
    }
    if (Texture->GetSizeX() == Width && Texture->GetSizeY() == Height && Texture->SRGB == bSRGB && Texture->GetPixelFormat() == Format)
    {
        return false;
    }
    DeleteTextureData(Texture);
    // The mip holds whole blocks, so a side that is not a multiple of the block size still has
    // room for its last row and column of blocks.
    const int64 NumBytes = CalcTextureMipBytes(Width, Height, Format);
    FTexturePlatformData* Data = new FTexturePlatformData();
    Data->SizeX = Width;
    Data->SizeY = Height;
    Data->PixelFormat = Format;
    FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
    Mip.SizeX = Width;
    Mip.SizeY = Height;
    Mip.BulkData.Lock(LOCK_READ_WRITE);
    Mip.BulkData.Realloc(FMath::Clamp<int64>(NumBytes, 0, MAX_int32));
    Mip.BulkData.Unlock();
    Texture->SetPlatformData(Data);
    Texture->SRGB = bSRGB;
    Texture->UpdateResource();
    return true;
}

void TextureUtils::DeleteTextureData(UTexture2D* Texture)
{
    if (Texture == nullptr)
    {
        return;
    }
    FTexturePlatformData* Data = Texture->GetPlatformData();
    Texture->SetPlatformData(nullptr);
    if (IsInRenderingThread())
    {
        delete Data;
    }
    else
    {
        ENQUEUE_RENDER_COMMAND(Quovin_DeleteMip)([Data](FRHICommandListImmediate&) { delete Data; });
    }
    Texture->ReleaseResource();
}

bool TextureUtils::DrawMaterialToRenderTarget(UWorld* World, UTextureRenderTarget2D* Target, UMaterialInterface* Material, bool bClear)
{
    if (World == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: World is nullptr."));
        return false;
    }
    if (Target == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: RendTarg is nullptr."));
        return false;
    }
    if (Material == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: Material is nullptr."));
        return false;
    }
    FTextureRenderTargetResource* Resource = Target->GameThread_GetRenderTargetResource();
    // Besides the size, a target without an image (never initialised, or released) cannot be drawn.
    if (Target->SizeX <= 0 || Target->SizeY <= 0 || Resource == nullptr ||
        Resource->GetSizeXY() != FIntPoint(Target->SizeX, Target->SizeY))
    {
        QVLogUtils::Error(TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: RendTarg is invalid."));
        return false;
    }
    // The clear goes first, so the tile is drawn over it; the canvas leaves the clear out when
    // the tile covers the whole target. A refused tile queues nothing, its clear included.
    FCanvas Canvas(Resource, World, FCanvas::CDM_DeferDrawing, 1.0f);
    const FCanvasTileItem Tile(FVector2D(0.0, 0.0), Material, FVector2D(Target->SizeX, Target->SizeY), FVector2D(0.0, 0.0),
                               FVector2D(1.0, 1.0));
    if (bClear)
    {
        Canvas.Clear(Target->ClearColor);
    }
    if (!Canvas.DrawItem(Tile))
    {
        Canvas.DiscardPending();
        QVLogUtils::Error(FString::Printf(TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: Material %s could not be drawn into %s."),
                                          *Material->GetName(), *Target->GetName()));
        return false;
    }
    Canvas.Flush_GameThread();
    return true;
}
