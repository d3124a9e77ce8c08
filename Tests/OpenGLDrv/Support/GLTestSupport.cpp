/*
 * Sets up the OpenGL test helpers: a backend that is started and stopped with a scope, and
 * materials whose CPU kernel and optional GLSL shader give the same pixels. Every material is a
 * UMaterial with a kernel and a shader (or none). The tint, broken and row-sum helpers wrap it in
 * a dynamic instance; the paired one is returned bare so callers can make their own instances.
 * Draw queues one tile over the whole target and flushes the canvas. Read and HoldsGPUDrawing then
 * look at the target's resource.
 */
#include "Support/GLTestSupport.h"

#include "RenderingThread.h"

namespace QVGLTest
{
FScopedGL::FScopedGL()
{
    // Start fills Renderer or Error. Its result is kept for IsStarted.
    bStarted = FOpenGLDrv::Start(Renderer, Error);
}

FScopedGL::~FScopedGL()
{
    // Stop runs even when Start failed.
    FOpenGLDrv::Stop();
}

namespace
{
const FName NameSource(TEXT("Source"));
const FName NameTint(TEXT("Tint"));
const FName NameOffset(TEXT("Offset"));
const FName NameNegate(TEXT("bNegate"));

void TintKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Source = Context.GetTexture(NameSource);
    const FLinearColor Tint = Context.GetVector(NameTint);
    const float Offset = Context.GetScalar(NameOffset);
    // bNegate is read as a scalar, as in the shader's QV_SWITCH test: above 0.5 flips the sign of
    // red. For example, S.R 0.5, Tint.R 1 and Offset 7 give 7.5, or -7.5 when negated.
    const float Sign = Context.GetScalar(NameNegate) > 0.5f ? -1.0f : 1.0f;
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        const FLinearColor S = Source.SampleNearest(Context.PixelU(X), V);
        // Only red gets Offset and Sign. OutRow is indexed from X0, so it holds X1 - X0 pixels.
        OutRow[X - X0] = FLinearColor((S.R * Tint.R + Offset) * Sign, S.G * Tint.G, S.B * Tint.B, S.A * Tint.A);
    }
}

const FMaterialShaderSource TintShader{R"GLSL(
uniform sampler2D Source;
uniform ivec4 Source_Info;
uniform vec4 Tint;
uniform float Offset;
QV_SWITCH(bNegate)
void main()
{
    ivec2 P = qvPixel();
    vec2 UV = vec2(qvPixelU(P.x), qvPixelV(P.y));
    vec4 S = qvTexel(Source, Source_Info, ivec2(floor(UV * vec2(Source_Info.xy))));
    float Sign = bNegate > 0.5 ? -1.0 : 1.0;
    qv_Out = vec4((S.r * Tint.r + Offset) * Sign, S.g * Tint.g, S.b * Tint.b, S.a * Tint.a);
}
)GLSL", nullptr};

// Row sums: a pre-pass one pixel wide and "Rows" high adds up each row of "Source" (output 0) and
// scales the sum by "Scale" (output 1); the material shows output 0 plus output 1 of its row.
FIntPoint RowSumSize(const FMaterialParameterSnapshot& Parameters)
{
    // Rows is stored as a float and truncated toward zero, so 3.9 gives a pre-pass 1 x 3.
    return FIntPoint(1, static_cast<int32>(Parameters.GetScalar(FName(TEXT("Rows")))));
}

const FMaterialPrePass RowSumPrePass{{R"GLSL(
uniform sampler2D Source;
uniform ivec4 Source_Info;
uniform float Scale;
layout(location = 1) out vec4 qv_Out1;
void main()
{
    vec4 Sum = vec4(0.0);
    for (int X = 0; X < Source_Info.x; ++X)
    {
        Sum += texelFetch(Source, ivec2(X, qvPixel().y), 0);
    }
    qv_Out = Sum;
    qv_Out1 = Sum * Scale;
}
)GLSL", nullptr}, 2, &RowSumSize};

const FMaterialShaderSource RowSumShader{R"GLSL(
uniform sampler2D qv_PrePass0;
uniform sampler2D qv_PrePass1;
void main()
{
    ivec2 Row = ivec2(0, qvPixel().y);
    qv_Out = texelFetch(qv_PrePass0, Row, 0) + texelFetch(qv_PrePass1, Row, 0);
}
)GLSL", nullptr, &RowSumPrePass};

void RowSumKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Source = Context.GetTexture(NameSource);
    FLinearColor Sum = FLinearColor::Transparent;
    // The whole row Y of Source is summed whatever X0 and X1 are, so every pixel of the row gets
    // the same value.
    for (int32 X = 0; X < Source.GetSizeX(); ++X)
    {
        Sum += Source.Texel(X, Y);
    }
    // Sum times (1 + Scale) matches the shader's output 0 plus output 1. For example, a row
    // summing to 2 with Scale 0.5 gives 3.
    const FLinearColor Row = Sum + Sum * Context.GetScalar(FName(TEXT("Scale")));
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Row;
    }
}

// The tint material declaring a pairing: two draws differing only in "Tint" and "Source" may be
// drawn in one pass, the second's values read as "Pair_Tint" and "Pair_Source" and its result
// written to the second output.
const FMaterialPairing TintPairing{{{NameTint, FName(TEXT("Pair_Tint"))}, {NameSource, FName(TEXT("Pair_Source"))}}, {}};

// The second output is drawn only when the Derived_Paired switch is above 0.5. Otherwise it is
// zero.
const FMaterialShaderSource PairedTintShader{R"GLSL(
uniform sampler2D Source;
uniform ivec4 Source_Info;
uniform vec4 Tint;
uniform float Offset;
QV_SWITCH(bNegate)
QV_SWITCH(Derived_Paired)
uniform sampler2D Pair_Source;
uniform ivec4 Pair_Source_Info;
uniform vec4 Pair_Tint;
layout(location = 1) out vec4 qv_Out1;
vec4 Tinted(sampler2D S, ivec4 Info, vec4 T)
{
    ivec2 P = qvPixel();
    vec2 UV = vec2(qvPixelU(P.x), qvPixelV(P.y));
    vec4 C = qvTexel(S, Info, ivec2(floor(UV * vec2(Info.xy))));
    float Sign = bNegate > 0.5 ? -1.0 : 1.0;
    return vec4((C.r * T.r + Offset) * Sign, C.g * T.g, C.b * T.b, C.a * T.a);
}
void main()
{
    qv_Out = Tinted(Source, Source_Info, Tint);
    qv_Out1 = Derived_Paired > 0.5 ? Tinted(Pair_Source, Pair_Source_Info, Pair_Tint) : vec4(0.0);
}
)GLSL", nullptr, nullptr, nullptr, &TintPairing};

// NoSuchValue is never declared, so compiling the shader fails.
const FMaterialShaderSource BrokenShader{"void main() { qv_Out = NoSuchValue; }\n", nullptr};

UMaterialInstanceDynamic* MakeMaterial(const FMaterialShaderSource* Shader)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &TintKernel;
    Material->Shader = Shader;
    // A white default Tint leaves the sampled texture unchanged until a test sets Tint.
    Material->SetDefaultVector(NameTint, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    return UMaterialInstanceDynamic::Create(Material, nullptr);
}
} // namespace

UMaterialInstanceDynamic* MakeTintMaterial(bool bWithShader)
{
    return MakeMaterial(bWithShader ? &TintShader : nullptr);
}

UMaterial* MakePairedTintMaterial(bool bWithShader)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &TintKernel;
    Material->Shader = bWithShader ? &PairedTintShader : nullptr;
    Material->SetDefaultVector(NameTint, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    // No instance is created here. Each instance the caller makes from this one material can be
    // drawn as a partner.
    return Material;
}

UMaterialInstanceDynamic* MakeBrokenShaderMaterial()
{
    return MakeMaterial(&BrokenShader);
}

UMaterialInstanceDynamic* MakeRowSumMaterial(bool bWithShader)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RowSumKernel;
    // No default Tint is set because neither the row-sum kernel nor its shader reads Tint.
    Material->Shader = bWithShader ? &RowSumShader : nullptr;
    return UMaterialInstanceDynamic::Create(Material, nullptr);
}

bool Draw(UTextureRenderTarget2D* Target, UMaterialInterface* Material)
{
    FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
    // The tile starts at the origin and spans the target's full size, so every pixel is shaded
    // once. The returned value is DrawItem's, taken before the flush.
    const bool bDrawn = Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Material, FVector2D(Target->SizeX, Target->SizeY)));
    Canvas.Flush_GameThread();
    return bDrawn;
}

TArray<FLinearColor> Read(UTextureRenderTarget2D* Target)
{
    TArray<FLinearColor> Pixels;
    // The pixels are filled by the target's resource, row by row, SizeX times SizeY in all.
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    return Pixels;
}

bool HoldsGPUDrawing(UTextureRenderTarget2D* Target)
{
    // Queued rendering commands are flushed first, so draws still in flight have reached the image
    // before bGPUNewer is read.
    FlushRenderingCommands();
    return Target->GameThread_GetRenderTargetResource()->GetImage()->bGPUNewer;
}
} // namespace QVGLTest
