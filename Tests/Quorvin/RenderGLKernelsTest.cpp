#include "GPURenderBackend.h"
#include "HAL/PlatformTime.h"
#include "OpenGLDrv.h"
#include "Materials/Material.h"
#include "Engine/AssetLoading.h"
#include "Rendering/QVTerminalMaterials.h"
#include "RenderingThread.h"
#include "Support/RenderRandomDraws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The terminal's shaders against their reference kernels on random draws: every switch, coloured
// glyphs, glyphs on two atlas pages and off their page's edges, grids smaller or larger than the
// target, textures of other sizes. The tolerance is RenderGLCompare's: 1e-4 per channel, but for
// pixels where the two sides' float arithmetic puts a point on different sides of a cell or texel
// edge (at most 1 in 100 of a small target's pixels).

namespace
{
using namespace QVRandomDraws;

constexpr float ChannelTolerance = 1.0e-4f;
constexpr double MaxEdgeShare = 1.0 / 100.0;

// The shader the material of Kind is registered with.
const FMaterialShaderSource* ShaderOf(EKind Kind)
{
    const TCHAR* Paths[] = {QVTerminalMaterials::RectanglesPath, QVTerminalMaterials::CellsPath, QVTerminalMaterials::OpacityMaskPath,
                            QVTerminalMaterials::GlowPath,       QVTerminalMaterials::AfterimagePath, QVTerminalMaterials::ScreenMasterPath};
    QVTerminalMaterials::EnsureRegistered();
    const UMaterial* Material = Cast<UMaterial>(FContentMount::FindRegisteredAsset(Paths[static_cast<int32>(Kind)]));
    return Material != nullptr ? Material->Shader : nullptr;
}

bool HasEmptyTexture(const FMaterialParameterSnapshot& Parameters)
{
    return Parameters.Textures.ContainsByPredicate([](const TPair<FName, FTextureSampler>& Texture) {
        const FTextureImage* Image = Texture.Value.GetImage();
        return Image != nullptr && (Image->SizeX <= 0 || Image->SizeY <= 0);
    });
}

// The draw on the GPU backend, read back; empty when the backend refused it.
TArray<FLinearColor> DrawOnGPU(const FDrawSetup& Setup, const FMaterialShaderSource& Shader)
{
    TSharedPtr<FTextureImage> Target = MakeShared<FTextureImage>(Setup.TargetX, Setup.TargetY, FLinearColor::Transparent);
    FMaterialShadeContext Context;
    Context.Parameters = &Setup.Parameters;
    Context.TargetSizeX = Context.TileSizeX = Setup.TargetX;
    Context.TargetSizeY = Context.TileSizeY = Setup.TargetY;
    FGPUMaterialDraw Draw;
    Draw.Shader = &Shader;
    Draw.Parameters = &Setup.Parameters;
    Draw.Context = &Context;
    Draw.X1 = Setup.TargetX;
    Draw.Y1 = Setup.TargetY;
    bool bDrawn = false;
    ENQUEUE_RENDER_COMMAND(DrawOnGPU)([&](FRHICommandListImmediate&) { bDrawn = GetGPURenderBackend()->DrawMaterial(*Target, Draw); });
    FlushRenderingCommands();
    if (!bDrawn)
    {
        return {};
    }
    SyncTextureImageToCPU(Target);
    return Target->GetLinearPixels();
}
} // namespace

TEST(RenderGLKernels, EveryShaderDrawsRandomDrawsAsItsReferenceKernelDoes)
{
    FScopedTestClock Clock([] { return 4321.25; });
    FString Renderer;
    FString Error;
    ASSERT_TRUE(FOpenGLDrv::Start(Renderer, Error)) << TCHAR_TO_UTF8(*Error);
    for (int32 KindIndex = 0; KindIndex < static_cast<int32>(EKind::Num); ++KindIndex)
    {
        const EKind Kind = static_cast<EKind>(KindIndex);
        const std::string Name = TCHAR_TO_UTF8(KindName(Kind));
        int32 Varied = 0;
        for (uint32 Seed = 1; Seed <= 16; ++Seed)
        {
            const FDrawSetup Setup = RandomDraw(Kind, Seed * 104729u + KindIndex);
            const TArray<FLinearColor> Expected = Setup.Shade(QVMaterialKernels::Reference(Kind));
            const FMaterialShaderSource* Shader = ShaderOf(Kind);
            ASSERT_NE(Shader, nullptr) << Name;
            const TArray<FLinearColor> Actual = DrawOnGPU(Setup, *Shader);
            if (Actual.IsEmpty() && HasEmptyTexture(Setup.Parameters))
            {
                // A texture of no pixels cannot live on the GPU: the CPU draws that one.
                continue;
            }
            ASSERT_EQ(Actual.Num(), Expected.Num()) << Name << " seed " << Seed << ": not drawn on the GPU";
            float WorstDifference = 0.0f;
            int32 Worst = -1;
            const int32 Off = CountDifferent(Expected, Actual, ChannelTolerance, WorstDifference, Worst);
            EXPECT_LE(Off, FMath::Max(1, static_cast<int32>(Expected.Num() * MaxEdgeShare)))
                << Name << " seed " << Seed << ": " << Off << " pixels differ, worst by " << WorstDifference << " at ("
                << Worst % Setup.TargetX << ", " << Worst / Setup.TargetX << ")";
            // Masks and one-texel-per-cell rectangles have few colours; the other pictures many.
            const bool bFewColours = Kind == EKind::OpacityMask || Kind == EKind::Rectangles;
            Varied += CountColours(Expected) >= (bFewColours ? 2 : 9) ? 1 : 0;
        }
        EXPECT_GT(Varied, 8) << Name;
    }
    FOpenGLDrv::Stop();
}
