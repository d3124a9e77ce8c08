// The six passes of a render chain: rectangles, cells, the cells' opacity mask, glow, afterimage
// and the master screen. Each names the targets it draws and reads, sets the parameters of its
// targets' material instances and draws them.

#include "Debug/QVLogUtils.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GPURenderBackend.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/Links/QVRenderChainLink_Afterimage.h"
#include "Rendering/Links/QVRenderChainLink_Cells.h"
#include "Rendering/Links/QVRenderChainLink_CellsOpacityMask.h"
#include "Rendering/Links/QVRenderChainLink_Glow.h"
#include "Rendering/Links/QVRenderChainLink_MasterScreen.h"
#include "Rendering/Links/QVRenderChainLink_Rectangles.h"
#include "Rendering/QVCellMaterialParams.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVParamName.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderChainHost.h"
#include "Rendering/QVRenderSizes.h"
#include "Rendering/QVRenderTexture.h"
#include "Rendering/QVRenderWorld.h"

namespace
{
// Vector parameters of a material take an FLinearColor, so a 2D value goes into R and G, with B at
// zero and alpha at one.
FLinearColor Vec(float X, float Y) { return FLinearColor(X, Y, 0.0f, 1.0f); }
// An integer size becomes a float pair; for example, 80x25 becomes (80, 25, 0, 1).
FLinearColor Vec(FIntPoint Size) { return Vec(static_cast<float>(Size.X), static_cast<float>(Size.Y)); }
// Switches reach the materials as scalar parameters: true becomes 1 and false becomes 0.
float Flag(bool bValue) { return bValue ? 1.0f : 0.0f; }

// The material instance of Name when the chain has that target and it has one; else null.
UMaterialInstanceDynamic* DynMatOf(const UQVRenderChain& Chain, EQVTexName Name)
{
    const UQVRenderTexture* Tex = Chain.GetTex(Name);
    return Tex ? Tex->DynMat : nullptr;
}

// Draws Name's target only when the chain has it, and otherwise does nothing, so the passes below
// can ask for optional targets without checking for them first.
void RenderTex(const UQVRenderChain& Chain, EQVTexName Name)
{
    if (UQVRenderTexture* Tex = Chain.GetTex(Name))
    {
        Tex->Render();
    }
}

// The cell parameters on Name's material, for Name's own size.
void SetCellParams(const IQVRenderChainHost* Host, const UQVRenderChain& Chain, EQVTexName Name)
{
    // Does nothing when the target or its material is missing; the size handed on is the target's
    // own, so targets of different sizes each get cell parameters that fit them.
    const UQVRenderTexture* Tex = Chain.GetTex(Name);
    if (Tex != nullptr && Tex->DynMat != nullptr)
    {
        QVCellMaterialParams::UpdateCellDynMat(Host, Tex->DynMat, Tex->GetSize(), Chain);
    }
}
} // namespace

// Rectangles -------------------------------------------------------------------------------------

void UQVRenderChainLink_Rectangles::ExtraInit() { RenderTexSet = {EQVTexName::Rectangles}; }

// Passes the rectangle count and the coordinate and colour data textures from the chain's data
// texture pack, together with the terminal size, to the rectangles material, then draws the
// target.
EQuorvinRenderChainLinkReply UQVRenderChainLink_Rectangles::Render()
{
    // When AlertIfInvalid reports a problem, the pass draws nothing and answers Broken; every pass
    // in this file begins the same way.
    if (AlertIfInvalid())
    {
        return EQuorvinRenderChainLinkReply::Broken;
    }
    const UQVRenderChain& TheChain = *Chain.Get();
    const UQVDataTexturePack* Pack = TheChain.DataTextures;
    // Parameters are set only when the target has a material, while RenderTex below still draws
    // any target the chain has.
    if (UMaterialInstanceDynamic* DynMat = DynMatOf(TheChain, EQVTexName::Rectangles))
    {
        DynMat->SetVectorParameterValue(QV_PARAM_NAME("TermSize"), Vec(Pack->TermMetrics.TermSize));
        // The count goes in as a float because the material takes only float scalars.
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("NumRectangles"), static_cast<float>(Pack->NumRectangles));
        DynMat->SetTextureParameterValue(QV_PARAM_NAME("RectangleCoords"), Pack->RectangleCoordsTexture);
        DynMat->SetTextureParameterValue(QV_PARAM_NAME("RectangleColors"), Pack->RectangleColorsTexture);
    }
    RenderTex(TheChain, EQVTexName::Rectangles);
    return EQuorvinRenderChainLinkReply::Done;
}

// Cells ------------------------------------------------------------------------------------------

void UQVRenderChainLink_Cells::ExtraInit()
{
    // The cells target is the one this pass draws; rectangles are listed as optional, to be used
    // when the chain has them.
    RenderTexSet = {EQVTexName::Cells};
    OptionalTexSet = {EQVTexName::Rectangles};
}

// Every cell parameter comes from QVCellMaterialParams for the cells target's size, and then the
// target is drawn.
EQuorvinRenderChainLinkReply UQVRenderChainLink_Cells::Render()
{
    if (AlertIfInvalid())
    {
        return EQuorvinRenderChainLinkReply::Broken;
    }
    const UQVRenderChain& TheChain = *Chain.Get();
    SetCellParams(GetHost(), TheChain, EQVTexName::Cells);
    RenderTex(TheChain, EQVTexName::Cells);
    return EQuorvinRenderChainLinkReply::Done;
}

// Cells opacity mask -----------------------------------------------------------------------------

void UQVRenderChainLink_CellsOpacityMask::ExtraInit()
{
    RenderTexSet = {EQVTexName::CellsOpacityMask};
    // The mask can start from the drawn cells picture or from the rectangles; neither has to
    // exist.
    OptionalTexSet = {EQVTexName::Cells, EQVTexName::Rectangles};
}

// Draws the cells opacity mask, either from the finished cells picture or by working the cells out
// itself when the chain has no cells target.
EQuorvinRenderChainLinkReply UQVRenderChainLink_CellsOpacityMask::Render()
{
    if (AlertIfInvalid())
    {
        return EQuorvinRenderChainLinkReply::Broken;
    }
    const UQVRenderChain& TheChain = *Chain.Get();
    const UQVRenderTexture* Mask = TheChain.GetTex(EQVTexName::CellsOpacityMask);
    const UQVRenderTexture* Cells = TheChain.GetTex(EQVTexName::Cells);
    // The pass answers Processing, and draws nothing, until the mask target is ready. When a cells
    // target exists, it also waits until that target has drawn at least once, since the mask reads
    // its picture. With no cells target, only the mask's readiness is checked.
    if (Mask == nullptr || !Mask->IsReady() || (Cells != nullptr && !Cells->HasRendered()))
    {
        return EQuorvinRenderChainLinkReply::Processing;
    }
    if (UMaterialInstanceDynamic* DynMat = Mask->DynMat)
    {
        // Tells the material which source it shades from: 1 means the pre-rendered cells texture,
        // 0 means its own cell parameters.
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bUsePreRenderedCellsTexture"), Flag(Cells != nullptr));
        DynMat->SetVectorParameterValue(QV_PARAM_NAME("RenderSize"), Vec(Mask->GetSize()));
        if (Cells != nullptr)
        {
            // The cells target's texture is read as it stands, so the mask matches what the cells
            // pass drew.
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("PreRenderedCellsTexture"), Cells->Tex);
        }
        else
        {
            // Without a cells picture, the mask material gets the full cell parameters for the
            // mask's own size.
            SetCellParams(GetHost(), TheChain, EQVTexName::CellsOpacityMask);
        }
    }
    RenderTex(TheChain, EQVTexName::CellsOpacityMask);
    return EQuorvinRenderChainLinkReply::Done;
}

// Glow -------------------------------------------------------------------------------------------

void UQVRenderChainLink_Glow::ExtraInit()
{
    // GlowCells holds the cells to be blurred; GlowA and GlowB take turns as source and
    // destination of the blur passes.
    RenderTexSet = {EQVTexName::GlowCells, EQVTexName::GlowA, EQVTexName::GlowB};
    OptionalTexSet = {EQVTexName::Rectangles};
}

// Draws the cells into GlowCells, then blurs them back and forth between GlowA and GlowB. The
// result always ends up in GlowA, which the master screen reads.
EQuorvinRenderChainLinkReply UQVRenderChainLink_Glow::Render()
{
    if (AlertIfInvalid())
    {
        return EQuorvinRenderChainLinkReply::Broken;
    }
    const UQVRenderChain& TheChain = *Chain.Get();
    const FQuorvinEffectsOptions& Options = TheChain.EffectsOptions;
    // The cell parameters are set first; the ScreenSize set just below then takes their place on
    // this material.
    SetCellParams(GetHost(), TheChain, EQVTexName::GlowCells);
    if (UMaterialInstanceDynamic* CellsMat = DynMatOf(TheChain, EQVTexName::GlowCells))
    {
        // The cell grid shrinks with the target, so the glow lines up with the cells it comes from.
        const FIntPoint Grid = QVRenderSizes::GetCellGridSize(TheChain.DataTextures->TermMetrics);
        const float Scale = QVRenderSizes::GetGlowScale(Options);
        // The grid size is scaled in floats, without rounding; for example, an 80x25 grid at scale
        // 0.5 gives (40, 12.5).
        CellsMat->SetVectorParameterValue(QV_PARAM_NAME("ScreenSize"), Vec(Grid.X * Scale, Grid.Y * Scale));
    }
    RenderTex(TheChain, EQVTexName::GlowCells);

    UMaterialInstanceDynamic* MatA = DynMatOf(TheChain, EQVTexName::GlowA);
    UMaterialInstanceDynamic* MatB = DynMatOf(TheChain, EQVTexName::GlowB);
    // Without both blur targets, only the unblurred glow cells are drawn and the pass is done.
    if (MatA == nullptr || MatB == nullptr)
    {
        return EQuorvinRenderChainLinkReply::Done;
    }
    MatA->SetScalarParameterValue(QV_PARAM_NAME("Opacity"), Options.GlowOpacity);
    MatA->SetScalarParameterValue(QV_PARAM_NAME("OpacityBoost"), Options.GlowOpacityBoost);
    // A blurs along rows and B along columns, so each A-after-B step is a two-pass, separable
    // Gaussian blur.
    MatA->SetScalarParameterValue(QV_PARAM_NAME("bHorizontal"), 1.0f);
    MatB->SetScalarParameterValue(QV_PARAM_NAME("Opacity"), Options.GlowOpacity);
    MatB->SetScalarParameterValue(QV_PARAM_NAME("OpacityBoost"), Options.GlowOpacityBoost);
    MatB->SetScalarParameterValue(QV_PARAM_NAME("bHorizontal"), 0.0f);

    // The first horizontal pass reads the glow cells.
    MatA->SetTextureParameterValue(QV_PARAM_NAME("GaussianBlurScreenTexture"), TheChain.GetTarget(EQVTexName::GlowCells));
    RenderTex(TheChain, EQVTexName::GlowA);
    // Each round, B blurs A's output and A blurs B's output, so A always holds the latest result.
    // With GlowIterations at 0 there is a single horizontal pass; at 2 there are five passes (A,
    // B, A, B, A); a negative count acts like 0.
    for (int32 Iteration = 0; Iteration < Options.GlowIterations; ++Iteration)
    {
        MatB->SetTextureParameterValue(QV_PARAM_NAME("GaussianBlurScreenTexture"), TheChain.GetTarget(EQVTexName::GlowA));
        RenderTex(TheChain, EQVTexName::GlowB);
        MatA->SetTextureParameterValue(QV_PARAM_NAME("GaussianBlurScreenTexture"), TheChain.GetTarget(EQVTexName::GlowB));
        RenderTex(TheChain, EQVTexName::GlowA);
    }
    return EQuorvinRenderChainLinkReply::Done;
}

// Afterimage -------------------------------------------------------------------------------------

void UQVRenderChainLink_Afterimage::ExtraInit()
{
    // Each layer, foreground and background, has an A and a B target; the pass draws into A and
    // swaps the pair every frame.
    RenderTexSet = {EQVTexName::AfterimageFG_A, EQVTexName::AfterimageFG_B, EQVTexName::AfterimageBG_A, EQVTexName::AfterimageBG_B};
    OptionalTexSet = {EQVTexName::Rectangles};
}

EQuorvinRenderChainLinkReply UQVRenderChainLink_Afterimage::Render()
{
    if (AlertIfInvalid())
    {
        return EQuorvinRenderChainLinkReply::Broken;
    }
    // The chain is not const here because the pass swaps its targets.
    UQVRenderChain& TheChain = *Chain.Get();
    IQVRenderChainHost* Host = GetHost();
    // On the chain's first run, the four targets are only seeded from the host's last afterimages,
    // with bINIT at 1; there is no fading and no swap.
    if (TheChain.bIsFirstRun)
    {
        // Every target starts from the newest afterimage of whichever chain drew last (the two
        // targets of a layer may be drawn in one pass).
        const FGPUDrawGroupScope DrawGroup;
        for (const EQVTexName Name : {EQVTexName::AfterimageFG_A, EQVTexName::AfterimageFG_B, EQVTexName::AfterimageBG_A,
                                      EQVTexName::AfterimageBG_B})
        {
            if (UMaterialInstanceDynamic* DynMat = DynMatOf(TheChain, Name))
            {
                const bool bForeground = Name == EQVTexName::AfterimageFG_A || Name == EQVTexName::AfterimageFG_B;
                DynMat->SetScalarParameterValue(QV_PARAM_NAME("bINIT"), 1.0f);
                DynMat->SetTextureParameterValue(QV_PARAM_NAME("Afterimage"), Host->GetLastAfterimageTexture(bForeground));
            }
            // Draws each target even when it has no material, as RenderTex does for any target the
            // chain has.
            RenderTex(TheChain, Name);
        }
        return EQuorvinRenderChainLinkReply::Done;
    }

    // After the swap, this frame draws into the target that was B, while last frame's picture,
    // recorded by the host, is in the old A. No target is read and written by the same draw.
    TheChain.SwapTargets(EQVTexName::AfterimageFG_A, EQVTexName::AfterimageFG_B);
    TheChain.SwapTargets(EQVTexName::AfterimageBG_A, EQVTexName::AfterimageBG_B);
    float Fade = 0.0f;
    if (const UWorld* World = QVRenderWorld::Find(this))
    {
        const float FadeSpeed = TheChain.EffectsOptions.AfterimageFadeSpeed;
        // Fade is the share of the afterimage to remove this frame: delta time over the fade
        // speed. For example, 0.016 s over a speed of 0.5 gives 0.032. A speed of zero or below
        // means no fading.
        Fade = FadeSpeed > 0.0f ? World->GetDeltaSeconds() / FadeSpeed : 0.0f;
    }
    else
    {
        // Without a world, Fade stays 0 and both layers are still drawn.
        QVLogUtils::Error(TEXT("UQVRenderChainLink_Afterimage::Render() :: World is nullptr."));
    }
    // The two layers read the same cells: a GPU backend may draw them in one pass.
    const FGPUDrawGroupScope DrawGroup;
    // The foreground layer goes first, then the background; each draws only its A target.
    for (const bool bForeground : {true, false})
    {
        const EQVTexName Name = bForeground ? EQVTexName::AfterimageFG_A : EQVTexName::AfterimageBG_A;
        UQVRenderTexture* Tex = TheChain.GetTex(Name);
        // A layer whose A target is missing is skipped entirely and is not recorded with the host.
        if (Tex == nullptr)
        {
            continue;
        }
        if (UMaterialInstanceDynamic* DynMat = Tex->DynMat)
        {
            // The cell parameters are set for the A target's size before the afterimage parameters
            // are added.
            SetCellParams(Host, TheChain, Name);
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("bINIT"), 0.0f);
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("bForeground"), Flag(bForeground));
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("OpacityMod"), TheChain.EffectsOptions.AfterimageOpacity);
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("FadeOpacity"), Fade);
            UTextureRenderTarget2D* Last = Host->GetLastAfterimageTexture(bForeground);
            // The last afterimage is read only when its size equals this target's. After a resize,
            // for example, the old picture is not read, and bBLANK is set to 0 instead.
            if (Last != nullptr && FIntPoint(Last->SizeX, Last->SizeY) == Tex->GetSize())
            {
                DynMat->SetTextureParameterValue(QV_PARAM_NAME("Afterimage"), Last);
                DynMat->SetScalarParameterValue(QV_PARAM_NAME("bBLANK"), 1.0f);
            }
            else
            {
                DynMat->SetScalarParameterValue(QV_PARAM_NAME("bBLANK"), 0.0f);
            }
        }
        // Records this frame's A target as the layer's last afterimage before drawing it. The next
        // frame, or another chain's first run, reads this target; this happens even when the
        // target has no material.
        Host->SetLastAfterimageTexture(bForeground, Tex->Tex);
        Tex->Render();
    }
    return EQuorvinRenderChainLinkReply::Done;
}

// Master screen ----------------------------------------------------------------------------------

void UQVRenderChainLink_MasterScreen::ExtraInit()
{
    RenderTexSet = {EQVTexName::MasterScreen};
    // Every input of the master screen is optional: glow, afterimages and rectangles are used only
    // when the chain has them.
    OptionalTexSet = {EQVTexName::Rectangles, EQVTexName::GlowA, EQVTexName::AfterimageFG_A, EQVTexName::AfterimageBG_A};
}

// Hands the master screen material everything it composes: cells, background colour, flips, each
// screen effect, glow and afterimages. Then it draws the target.
EQuorvinRenderChainLinkReply UQVRenderChainLink_MasterScreen::Render()
{
    if (AlertIfInvalid())
    {
        return EQuorvinRenderChainLinkReply::Broken;
    }
    const UQVRenderChain& TheChain = *Chain.Get();
    const IQVRenderChainHost* Host = GetHost();
    const UQVRenderTexture* Master = TheChain.GetTex(EQVTexName::MasterScreen);
    UMaterialInstanceDynamic* DynMat = Master ? Master->DynMat : nullptr;
    if (DynMat != nullptr)
    {
        const FQuorvinEffectsOptions& Options = TheChain.EffectsOptions;
        SetCellParams(Host, TheChain, EQVTexName::MasterScreen);
        DynMat->SetVectorParameterValue(QV_PARAM_NAME("RenderSize"), Vec(Master->GetSize()));
        // The master screen gets the unscaled cell grid, whereas the glow cells get the grid
        // scaled to the glow target.
        DynMat->SetVectorParameterValue(QV_PARAM_NAME("ScreenSize"), Vec(QVRenderSizes::GetCellGridSize(TheChain.DataTextures->TermMetrics)));
        DynMat->SetVectorParameterValue(QV_PARAM_NAME("BGColor"), TheChain.BGColor);
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bReverseVideo"), Flag(Host->IsReverseVideoActive()));
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bFlipHorizontal"), Flag(TheChain.bFlipHorizontal));
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bFlipVertical"), Flag(TheChain.bFlipVertical));

        // Each effect's switch is set every frame, but its settings only while it is on, so while
        // it is off the material keeps whatever values it was last given.
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableStatic"), Flag(Options.bEnableStaticEffect));
        if (Options.bEnableStaticEffect)
        {
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("StaticStrength"), Options.StaticStrength);
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("StaticPixelScale"), Options.StaticPixelScale);
            DynMat->SetVectorParameterValue(QV_PARAM_NAME("StaticColor"), Options.StaticColor);
        }
        UTextureRenderTarget2D* Glow = TheChain.GetTarget(EQVTexName::GlowA);
        // Glow is switched on only when the option is set and the chain has a GlowA target to
        // read.
        const bool bGlow = Options.bEnableGlowEffect && Glow != nullptr;
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableGlow"), Flag(bGlow));
        if (bGlow)
        {
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("Glow"), Glow);
        }
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableScanLines"), Flag(Options.bEnableScanLinesEffect));
        if (Options.bEnableScanLinesEffect)
        {
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("ScanLinesGap"), static_cast<float>(Options.ScanLinesGap));
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("ScanLinesThickness"), static_cast<float>(Options.ScanLinesThickness));
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("ScanLinesOpacity"), Options.ScanLinesOpacity);
        }
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableBarrelDistortion"), Flag(Options.bEnableBarrelDistortionEffect));
        if (Options.bEnableBarrelDistortionEffect)
        {
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("BarrelDistortionStrength"), Options.BarrelDistortionStrength);
        }
        // Roll applies only when the option is on and the host's active roll effect is a
        // UQVRollEffect; otherwise Cast gives null and roll is switched off.
        const UQVRollEffect* Roll =
            Options.bEnableRollEffect ? Cast<UQVRollEffect>(Host->GetActiveScreenEffect(EQuorvinScreenEffect::Roll)) : nullptr;
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableRoll"), Flag(Roll != nullptr));
        if (Roll != nullptr)
        {
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("RollTimeX"), Roll->GetRollTimeX());
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("RollTimeY"), Roll->GetRollTimeY());
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("RollSpeedX"), Roll->GetRollSpeedX());
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("RollSpeedY"), Roll->GetRollSpeedY());
        }
        // Flicker follows the same rule as roll: the option must be on and the host's active
        // flicker effect must be a UQVFlickerEffect.
        const UQVFlickerEffect* Flicker =
            Options.bEnableFlickerEffect ? Cast<UQVFlickerEffect>(Host->GetActiveScreenEffect(EQuorvinScreenEffect::Flicker)) : nullptr;
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableFlicker"), Flag(Flicker != nullptr));
        if (Flicker != nullptr)
        {
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("FlickerOpacity"), Flicker->GetFlickerOpacity());
        }
        UTextureRenderTarget2D* AfterimageFG = TheChain.GetTarget(EQVTexName::AfterimageFG_A);
        UTextureRenderTarget2D* AfterimageBG = TheChain.GetTarget(EQVTexName::AfterimageBG_A);
        // Afterimage needs both layers' A targets; if either one is missing, the effect is
        // switched off even when its option is on.
        const bool bAfterimage = Options.bEnableAfterimageEffect && AfterimageFG != nullptr && AfterimageBG != nullptr;
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableAfterimage"), Flag(bAfterimage));
        if (bAfterimage)
        {
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("Afterimage_FG"), AfterimageFG);
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("Afterimage_BG"), AfterimageBG);
        }
    }
    // The target is drawn even when it has no material, so parameters left over from an earlier
    // frame stay in use.
    RenderTex(TheChain, EQVTexName::MasterScreen);
    return EQuorvinRenderChainLinkReply::Done;
}
