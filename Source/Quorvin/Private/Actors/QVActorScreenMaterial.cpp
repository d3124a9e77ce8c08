/*
 * Registers a built-in screen material on first load and then loads it by its fixed path. The
 * material's per-pixel kernel shows a terminal texture scaled by a brightness and given a fixed
 * opacity.
 */
#include "Actors/QVActorScreenMaterial.h"

#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Materials/MaterialShaderSource.h"
#include "Materials/MaterialShading.h"
#include "Rendering/Materials/QVTerminalShaders.h"

const TCHAR* const QVActorScreenMaterial::DefaultPath =
    TEXT("Material'/Quorvin/Materials/Actor/Quorvin_ACTOR_SCREEN_OPAQUE_M.Quorvin_ACTOR_SCREEN_OPAQUE_M'");

namespace
{
void ActorScreenKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Screen = Context.GetTexture(TEXT("TermScreen"));
    // Nothing is sampled until bShow is raised and a non-empty TermScreen texture is bound; until
    // then every pixel is black.
    const bool bShow = Context.GetScalar(TEXT("bShow")) > 0.0f && Screen.IsValid() && Screen.GetSizeX() > 0 && Screen.GetSizeY() > 0;
    const float Brightness = Context.GetScalar(TEXT("Brightness"));
    const float Opacity = Context.GetScalar(TEXT("Opacity"));
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        const FLinearColor Color = bShow ? Screen.Sample(Context.PixelU(X), V) : FLinearColor::Black;
        // Brightness scales the colour channels only; Opacity replaces alpha instead of scaling
        // the sampled one.
        OutRow[X - X0] = FLinearColor(Color.R * Brightness, Color.G * Brightness, Color.B * Brightness, Opacity);
    }
}
} // namespace

UMaterial* QVActorScreenMaterial::LoadDefault()
{
    // Registering only when no asset is found keeps repeated calls from registering the material
    // again.
    if (FContentMount::FindRegisteredAsset(DefaultPath) == nullptr)
    {
        if (UMaterial* Material = UMaterial::RegisterMaterial(DefaultPath, &ActorScreenKernel))
        {
            Material->SurfaceShader = QVTerminalShaders::ActorScreenSurface();
            // bShow starts at 0, so a fresh screen stays black until UpdateScreen turns it on.
            Material->SetDefaultScalar(TEXT("bShow"), 0.0f);
            Material->SetDefaultScalar(TEXT("Brightness"), 1.0f);
            Material->SetDefaultScalar(TEXT("Opacity"), 1.0f);
        }
    }
    return Cast<UMaterial>(StaticLoadObject(UMaterial::StaticClass(), nullptr, DefaultPath));
}
