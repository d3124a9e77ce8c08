#include "Rendering/Materials/QVTerminalShaders.h"

#include "Debug/QVLogUtils.h"
#include "Rendering/Materials/QVCellShading.h"
#include "Rendering/Materials/QVMaterialDraws.h"
#include "Rendering/QVShaderFiles.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
// Parameter names, made once: a name is looked up in the process-wide name table.
const FName NameBarrelDistortionStrength(TEXT("BarrelDistortionStrength"));
const FName NameDerivedAtlasClamped(TEXT("Derived_AtlasClamped"));
const FName NameDerivedAtlasFirstPage(TEXT("Derived_AtlasFirstPage"));
const FName NameDerivedAtlasMultiPage(TEXT("Derived_AtlasMultiPage"));
const FName NameDerivedBarrel(TEXT("Derived_Barrel"));
const FName NameDerivedGlowClamped(TEXT("Derived_GlowClamped"));
const FName NameDerivedGlowOpacity(TEXT("Derived_GlowOpacity"));
const FName NameDerivedGlowSourceIsFloat(TEXT("Derived_GlowSourceIsFloat"));
const FName NameDerivedGridCells(TEXT("Derived_GridCells"));
const FName NameDerivedGridOrigin(TEXT("Derived_GridOrigin"));
const FName NameDerivedJitterAmplitude(TEXT("Derived_JitterAmplitude"));
const FName NameDerivedJitterPhase(TEXT("Derived_JitterPhase"));
const FName NameDerivedPreRenderedInPlace(TEXT("Derived_PreRenderedInPlace"));
const FName NameUsePreRenderedCellsTexture(TEXT("bUsePreRenderedCellsTexture"));
const FName NameDerivedRollX(TEXT("Derived_RollX"));
const FName NameDerivedRollY(TEXT("Derived_RollY"));
const FName NameDerivedStaticFrameHigh(TEXT("Derived_StaticFrameHigh"));
const FName NameDerivedStaticFrameLow(TEXT("Derived_StaticFrameLow"));
const FName NameGlow(TEXT("Glow"));
const FName NameJitterAmplitude(TEXT("JitterAmplitude"));
const FName NamePreRenderedCellsTexture(TEXT("PreRenderedCellsTexture"));
const FName NameRenderSize(TEXT("RenderSize"));
const FName NameRollTimeX(TEXT("RollTimeX"));
const FName NameRollTimeY(TEXT("RollTimeY"));
const FName NameScreenSize(TEXT("ScreenSize"));
const FName NameTermSize(TEXT("TermSize"));
const FName NameEnableRoll(TEXT("bEnableRoll"));
const FName NameEnableJitter(TEXT("bEnableJitter"));
const FName NameJitterSpeed(TEXT("JitterSpeed"));
const FName NameBlurSource(TEXT("GaussianBlurScreenTexture"));
const FName NameOpacity(TEXT("Opacity"));
const FName NameOpacityBoost(TEXT("OpacityBoost"));

float FiniteOrZero(float Value) { return FMath::IsFinite(Value) ? Value : 0.0f; }

bool IsClamped(const FTextureSampler& Sampler) { return Sampler.GetAddressX() == TA_Clamp && Sampler.GetAddressY() == TA_Clamp; }

// The jitter's phase on the engine clock, as the CPU grid finds it, and which atlas pages are set.
void AddCellGridParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    static const auto Names = [] {
        std::array<std::pair<FName, FName>, 12> Made;
        for (int32 Page = 0; Page < 12; ++Page)
        {
            Made[Page] = {FName(*FString::Printf(TEXT("FontAtlasTexture_%d"), Page)), FName(*FString::Printf(TEXT("Derived_AtlasPage%d"), Page))};
        }
        return Made;
    }();
    bool bClamped = true;
    int32 NumPages = 0;
    int32 FirstPage = 0;
    for (int32 Index = 0; Index < static_cast<int32>(Names.size()); ++Index)
    {
        const FTextureSampler& Page = Context.GetTexture(Names[Index].first);
        const bool bSet = Page.GetImage() != nullptr;
        Out.SetScalar(Names[Index].second, bSet ? 1.0f : 0.0f);
        bClamped = bClamped && (!bSet || IsClamped(Page));
        FirstPage = bSet && NumPages == 0 ? Index : FirstPage;
        NumPages += bSet ? 1 : 0;
    }
    Out.SetScalar(NameDerivedAtlasClamped, bClamped ? 1.0f : 0.0f);
    Out.SetScalar(NameDerivedAtlasMultiPage, NumPages > 1 ? 1.0f : 0.0f);
    Out.SetScalar(NameDerivedAtlasFirstPage, static_cast<float>(FirstPage));
    // The grid, in the CPU grid's float arithmetic (QVCellShading::FCellGrid).
    const FLinearColor Term = Context.GetVector(NameTermSize);
    const FLinearColor Screen = Context.GetVector(NameScreenSize);
    FLinearColor Render = Context.GetVector(NameRenderSize);
    if (Render.R <= 0.0f || Render.G <= 0.0f)
    {
        Render = FLinearColor(static_cast<float>(Context.TargetSizeX), static_cast<float>(Context.TargetSizeY), 0.0f, 0.0f);
    }
    const int32 Columns = static_cast<int32>(Term.R);
    const int32 Rows = static_cast<int32>(Term.G);
    const bool bGrid = Columns > 0 && Rows > 0 && Screen.R > 0.0f && Screen.G > 0.0f;
    const float CellWidth = bGrid ? Screen.R / Columns : 1.0f;
    const float CellHeight = bGrid ? Screen.G / Rows : 1.0f;
    Out.SetVector(NameDerivedGridOrigin, FLinearColor((Render.R - Screen.R) * 0.5f, (Render.G - Screen.G) * 0.5f, 0.0f, 0.0f));
    Out.SetVector(NameDerivedGridCells, bGrid ? FLinearColor(1.0f / CellWidth, 1.0f / CellHeight, static_cast<float>(Columns),
                                                                         static_cast<float>(Rows))
                                                          : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    float Phase = 0.0f;
    float Amplitude = 0.0f;
    if (Context.GetScalar(NameEnableJitter) > 0.5f)
    {
        Phase = static_cast<float>(std::fmod(QVCellShading::EffectTime() * Context.GetScalar(NameJitterSpeed) * 0.1, 2.0 * PI));
        Amplitude = Context.GetScalar(NameJitterAmplitude) * 0.001f * CellWidth;
    }
    Out.SetScalar(NameDerivedJitterPhase, Phase);
    Out.SetScalar(NameDerivedJitterAmplitude, Amplitude);
}

void AddGlowParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    const float Opacity = FMath::Clamp(FiniteOrZero(Context.GetScalar(NameOpacity) + Context.GetScalar(NameOpacityBoost)), 0.0f, 16.0f);
    Out.SetScalar(NameDerivedGlowOpacity, Opacity);
    const FTextureImage* Source = Context.GetTexture(NameBlurSource).GetImage();
    Out.SetScalar(NameDerivedGlowSourceIsFloat, Source != nullptr && Source->IsFloat() ? 1.0f : 0.0f);
}

float Frac(float Value) { return Value - std::floor(Value); }


void AddOpacityMaskParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    AddCellGridParameters(Context, Out);
    const FTextureImage* Cells = Context.GetTexture(NamePreRenderedCellsTexture).GetImage();
    const bool bInPlace = Cells != nullptr && Cells->SizeX == Context.TargetSizeX && Cells->SizeY == Context.TargetSizeY;
    Out.SetScalar(NameDerivedPreRenderedInPlace, bInPlace ? 1.0f : 0.0f);
}

// Whether a mask draw reads a pre-rendered cells image of its own size: its pixels are then the
// mask of that image's, pixel for pixel.
bool MaskReadsCellsInPlace(const FMaterialParameterSnapshot& Parameters)
{
    return Parameters.GetScalar(NameUsePreRenderedCellsTexture) > 0.5f && Parameters.GetScalar(NameDerivedPreRenderedInPlace) > 0.5f;
}

// The cell pre-pass draws one pixel per cell of the grid, as the grid finds its columns and rows;
// none when the grid has none. Sizes past what any texture holds are passed on for the backend to
// refuse.
FIntPoint CellPrePassSize(const FMaterialParameterSnapshot& Parameters)
{
    const FLinearColor Term = Parameters.GetVector(NameTermSize);
    const FLinearColor Screen = Parameters.GetVector(NameScreenSize);
    if (!(Term.R >= 1.0f) || !(Term.G >= 1.0f) || !(Screen.R > 0.0f) || !(Screen.G > 0.0f))
    {
        return FIntPoint(0, 0);
    }
    constexpr float Most = 1 << 24;
    return FIntPoint(static_cast<int32>(FMath::Min(Term.R, Most)), static_cast<int32>(FMath::Min(Term.G, Most)));
}

void AddScreenMasterParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    AddCellGridParameters(Context, Out);
    Out.SetScalar(NameDerivedGlowClamped, IsClamped(Context.GetTexture(NameGlow)) ? 1.0f : 0.0f);
    const bool bRoll = Context.GetScalar(NameEnableRoll) > 0.5f;
    Out.SetScalar(NameDerivedBarrel, FiniteOrZero(Context.GetScalar(NameBarrelDistortionStrength)));
    Out.SetScalar(NameDerivedRollX, bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeX))) : 0.0f);
    Out.SetScalar(NameDerivedRollY, bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeY))) : 0.0f);
    // One noise frame for the whole draw, in two exact halves (a float holds 24 bits).
    const uint32 Frame = static_cast<uint32>(static_cast<int64>(QVCellShading::EffectTime() * 60.0));
    Out.SetScalar(NameDerivedStaticFrameLow, static_cast<float>(Frame & 0xFFFFu));
    Out.SetScalar(NameDerivedStaticFrameHigh, static_cast<float>(Frame >> 16));
}

// A shader read from its files with the material's view of it; kept for the life of the process,
// since materials hold pointers to it. A shader whose files cannot be read is logged once, naming
// the file, and stays unusable: its material's draws run on the CPU kernels.
struct FBuiltShader
{
    FBuiltShader(const TCHAR* File, void (*Derived)(const FMaterialShadeContext&, FMaterialParameterSnapshot&),
                 const FMaterialPrePass* PrePass = nullptr, const FMaterialCompanion* Companion = nullptr,
                 const FMaterialPairing* Pairing = nullptr, const std::string& Before = std::string())
        : Loaded(QVShaderFiles::Load(File))
    {
        if (!Loaded.IsValid())
        {
            QVLogUtils::Error(FString::Printf(TEXT("Quorvin shaders: %s; the material's draws run on the CPU"), *Loaded.Error));
            return;
        }
        Loaded.Text = Before + Loaded.Text;
        Source = {Loaded.Text.c_str(), Derived, PrePass, Companion, Pairing, Loaded.SourceNames.c_str()};
    }

    const FMaterialShaderSource* Get() const { return Loaded.IsValid() ? &Source : nullptr; }

    FQVShaderSource Loaded;
    FMaterialShaderSource Source;
};

// The pre-pass of every material that reads the cell grid: its result serves all of a frame's
// cell-grid draws. Null when its files cannot be read.
const FMaterialPrePass* CellPrePass()
{
    static const FBuiltShader Shader(TEXT("/Quorvin/QVCellPrePass.glsl"), nullptr);
    static const FMaterialPrePass PrePass{Shader.Source, 4, &CellPrePassSize};
    return Shader.Get() != nullptr ? &PrePass : nullptr;
}

// The blur's weights, the CPU kernel's own, as constants of the program rather than per-pixel work.
std::string GlowWeightsGLSL()
{
    static_assert(QVMaterialDraws::GlowRadius == 5, "the glow shader takes five taps each side");
    const float* Weights = QVMaterialDraws::GlowWeights();
    std::string Text = "const float QV_GLOW_WEIGHTS[6] = float[6](";
    for (int32 Tap = 0; Tap <= 5; ++Tap)
    {
        char Number[32];
        std::snprintf(Number, sizeof(Number), "%.9g%s", Weights[Tap], Tap < 5 ? ", " : ");\n");
        Text += Number;
    }
    return Text;
}

// A material that reads the cell grid: drawn on the GPU only with its pre-pass.
const FMaterialShaderSource* CellGridShader(const FBuiltShader& Shader) { return CellPrePass() != nullptr ? Shader.Get() : nullptr; }
} // namespace

namespace QVTerminalShaders
{
const FMaterialShaderSource* Rectangles()
{
    static const FBuiltShader Shader(TEXT("/Quorvin/QVRectangles.glsl"), nullptr);
    return Shader.Get();
}

const FMaterialShaderSource* Cells()
{
    // The opacity mask of the cells target, drawn beside it for the mask pass that reads it.
    static const FMaterialCompanion Mask{OpacityMask(), NamePreRenderedCellsTexture, &MaskReadsCellsInPlace};
    static const FBuiltShader Shader(TEXT("/Quorvin/QVCells.glsl"), &AddCellGridParameters, CellPrePass(),
                                     Mask.Follower != nullptr ? &Mask : nullptr);
    return CellGridShader(Shader);
}

const FMaterialShaderSource* OpacityMask()
{
    static const FBuiltShader Shader(TEXT("/Quorvin/QVOpacityMask.glsl"), &AddOpacityMaskParameters, CellPrePass());
    return CellGridShader(Shader);
}

const FMaterialShaderSource* Glow()
{
    static const FBuiltShader Shader(TEXT("/Quorvin/QVGlow.glsl"), &AddGlowParameters, nullptr, nullptr, nullptr, GlowWeightsGLSL());
    return Shader.Get();
}

const FMaterialShaderSource* Afterimage()
{
    // The foreground and background layers of a frame read the same cells: drawn together where
    // the backend can. The jitter's phase is read from the clock once per draw; the pair takes the
    // first's.
    static const FMaterialPairing Pairing{{{FName(TEXT("bForeground")), FName(TEXT("Pair_bForeground"))},
                                           {FName(TEXT("bBLANK")), FName(TEXT("Pair_bBLANK"))},
                                           {FName(TEXT("Afterimage")), FName(TEXT("Pair_Afterimage"))},
                                           {FName(TEXT("OpacityMod")), FName(TEXT("Pair_OpacityMod"))},
                                           {FName(TEXT("FadeOpacity")), FName(TEXT("Pair_FadeOpacity"))}},
                                          {NameDerivedJitterPhase}};
    static const FBuiltShader Shader(TEXT("/Quorvin/QVAfterimage.glsl"), &AddCellGridParameters, CellPrePass(), nullptr, &Pairing);
    return CellGridShader(Shader);
}

const FMaterialShaderSource* ScreenMaster()
{
    static const FBuiltShader Shader(TEXT("/Quorvin/QVScreenMaster.glsl"), &AddScreenMasterParameters, CellPrePass());
    return CellGridShader(Shader);
}

const FMaterialShaderSource* ActorScreenSurface()
{
    static const FBuiltShader Shader(TEXT("/Quorvin/QVActorScreenSurface.glsl"), nullptr);
    return Shader.Get();
}
} // namespace QVTerminalShaders
