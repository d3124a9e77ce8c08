#include "Actors/QVActorScreenMaterial.h"

#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Materials/MaterialShaderSource.h"
#include "Materials/MaterialShading.h"

const TCHAR* const QVActorScreenMaterial::DefaultPath =
    TEXT("Material'/Quorvin/Materials/Actor/Quorvin_ACTOR_SCREEN_OPAQUE_M.Quorvin_ACTOR_SCREEN_OPAQUE_M'");

namespace
{
void ActorScreenKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Screen = Context.GetTexture(TEXT("TermScreen"));
    const bool bShow = Context.GetScalar(TEXT("bShow")) > 0.0f && Screen.IsValid() && Screen.GetSizeX() > 0 && Screen.GetSizeY() > 0;
    const float Brightness = Context.GetScalar(TEXT("Brightness"));
    const float Opacity = Context.GetScalar(TEXT("Opacity"));
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        const FLinearColor Color = bShow ? Screen.Sample(Context.PixelU(X), V) : FLinearColor::Black;
        OutRow[X - X0] = FLinearColor(Color.R * Brightness, Color.G * Brightness, Color.B * Brightness, Opacity);
    }
}

// The same on a surface of the world view: the screen image at the mesh's texture coordinate
// (bilinear, as the image's default filter samples it), unlit, times the brightness, at the
// opacity.
const FMaterialShaderSource ActorScreenSurface{R"GLSL(
uniform sampler2D TermScreen;
uniform ivec4 TermScreen_Info;
uniform float bShow;
uniform float Brightness;
uniform float Opacity;
void main()
{
    bool Show = bShow > 0.0 && TermScreen_Info.x > 0 && TermScreen_Info.y > 0;
    vec4 Color = Show ? qvSampleLinear(TermScreen, TermScreen_Info, qv_SurfaceUV) : vec4(0.0, 0.0, 0.0, 1.0);
    qv_Out = vec4(Color.rgb * Brightness, Opacity);
}
)GLSL", nullptr};
} // namespace

UMaterial* QVActorScreenMaterial::LoadDefault()
{
    if (FContentMount::FindRegisteredAsset(DefaultPath) == nullptr)
    {
        if (UMaterial* Material = UMaterial::RegisterMaterial(DefaultPath, &ActorScreenKernel))
        {
            Material->SurfaceShader = &ActorScreenSurface;
            Material->SetDefaultScalar(TEXT("bShow"), 0.0f);
            Material->SetDefaultScalar(TEXT("Brightness"), 1.0f);
            Material->SetDefaultScalar(TEXT("Opacity"), 1.0f);
        }
    }
    return Cast<UMaterial>(StaticLoadObject(UMaterial::StaticClass(), nullptr, DefaultPath));
}
