/*
 * Fills a cell-grid dynamic material's parameters for one draw from the chain's data-texture pack,
 * its background colour and effects options, and the host's active screen effects. Each group has
 * a 0/1 scalar flag: bAnyCells, bAnyRectangles, bTextureRectangles or bEnableJitter. A group's
 * textures or values are set only when its flag is 1, so a material must read the flag before it
 * samples them. Atlas page parameter names come from AtlasPageName, which builds them once for
 * every call to share.
 */
#include "Rendering/QVCellMaterialParams.h"

#include "Debug/QVLogUtils.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVParamName.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderChainHost.h"
#include "Rendering/QVRenderSizes.h"

// Page must lie in 0..MaxAtlasPages-1, because the array is indexed without a range check.
const FName& QVCellMaterialParams::AtlasPageName(int32 Page)
{
    // Every cell-grid draw of every frame sets or reads them all: the names are made once.
    static const TArray<FName> Names = [] {
        TArray<FName> Made;
        for (int32 Index = 0; Index < MaxAtlasPages; ++Index)
        {
            Made.Add(FName(*FString::Printf(TEXT("FontAtlasTexture_%d"), Index)));
        }
        return Made;
    }();
    return Names[Page];
}

void QVCellMaterialParams::UpdateCellDynMat(const IQVRenderChainHost* Host, UMaterialInstanceDynamic* DynMat, FIntPoint RenderSize,
                                            const UQVRenderChain& Chain)
{
    // On any missing input the function logs an error and sets nothing, so the material keeps the
    // values the previous call gave it.
    if (Host == nullptr || Host->GetRenderScreen() == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! QuorvinRenderer::UpdateCellDynMat() :: ParentScreen is nullptr."));
        return;
    }
    if (DynMat == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! QuorvinRenderer::UpdateCellDynMat() :: DynMat is nullptr."));
        return;
    }
    const UQVDataTexturePack* Pack = Chain.DataTextures;
    if (Pack == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! QuorvinRenderer::UpdateCellDynMat() :: Chain.DataTextures is nullptr."));
        return;
    }
    const bool bAnyCells = Pack->AnyCellData();
    DynMat->SetScalarParameterValue(QV_PARAM_NAME("bAnyCells"), bAnyCells ? 1.0f : 0.0f);
    if (bAnyCells)
    {
        DynMat->SetTextureParameterValue(QV_PARAM_NAME("TermFGColorsTexture"), Pack->FGColorTexture);
        DynMat->SetTextureParameterValue(QV_PARAM_NAME("TermBGColorsTexture"), Pack->BGColorTexture);
        DynMat->SetTextureParameterValue(QV_PARAM_NAME("GlyphHeaderTexture"), Pack->GlyphHeadersTexture);
        DynMat->SetTextureParameterValue(QV_PARAM_NAME("GlyphCoordsTexture"), Pack->GlyphCoordsTexture);
    }
    const FQVTermMetrics& Metrics = Pack->TermMetrics;
    // TermSize is the grid in cells and ScreenSize is the same grid in pixels: cells of 10x20 in
    // an 80x24 terminal give 800x480.
    DynMat->SetVectorParameterValue(QV_PARAM_NAME("TermSize"), FLinearColor(Metrics.TermSize.X, Metrics.TermSize.Y, 0.0f, 1.0f));
    const FIntPoint Grid = QVRenderSizes::GetCellGridSize(Metrics);
    DynMat->SetVectorParameterValue(QV_PARAM_NAME("ScreenSize"), FLinearColor(Grid.X, Grid.Y, 0.0f, 1.0f));
    DynMat->SetVectorParameterValue(QV_PARAM_NAME("RenderSize"), FLinearColor(RenderSize.X, RenderSize.Y, 0.0f, 1.0f));
    DynMat->SetVectorParameterValue(QV_PARAM_NAME("TermBGColor"), Chain.BGColor);

    const bool bAnyRectangles = Pack->AnyRectangleData();
    DynMat->SetScalarParameterValue(QV_PARAM_NAME("bAnyRectangles"), bAnyRectangles ? 1.0f : 0.0f);
    if (bAnyRectangles)
    {
        // When the chain has a drawn rectangles target, the material gets that target. Without
        // one, it gets the count and the two raw data textures and shades the rectangles itself.
        UTextureRenderTarget2D* RectanglesTarget = Chain.GetTarget(EQVTexName::Rectangles);
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("bTextureRectangles"), RectanglesTarget ? 1.0f : 0.0f);
        if (RectanglesTarget != nullptr)
        {
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("RectanglesTexture"), RectanglesTarget);
        }
        else
        {
            DynMat->SetScalarParameterValue(QV_PARAM_NAME("NumRectangles"), static_cast<float>(Pack->NumRectangles));
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("RectangleCoords"), Pack->RectangleCoordsTexture);
            DynMat->SetTextureParameterValue(QV_PARAM_NAME("RectangleColors"), Pack->RectangleColorsTexture);
        }
    }
    // All MaxAtlasPages names are set on every draw. Pages the pack lacks get null, so no page
    // from an earlier, longer atlas stays bound.
    for (int32 Page = 0; Page < MaxAtlasPages; ++Page)
    {
        UTexture2D* PageTexture = Pack->FontAtlasTextures.IsValidIndex(Page) ? Pack->FontAtlasTextures[Page] : nullptr;
        DynMat->SetTextureParameterValue(AtlasPageName(Page), PageTexture);
    }
    // Jitter needs both the option and an active jitter effect on the host, and its speed,
    // amplitude and period are set only then.
    const bool bJitter = Chain.EffectsOptions.bEnableJitterEffect && Host->GetActiveScreenEffect(EQuorvinScreenEffect::Jitter) != nullptr;
    DynMat->SetScalarParameterValue(QV_PARAM_NAME("bEnableJitter"), bJitter ? 1.0f : 0.0f);
    if (bJitter)
    {
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("JitterSpeed"), Chain.EffectsOptions.JitterSpeed);
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("JitterAmplitude"), Chain.EffectsOptions.JitterAmplitude);
        DynMat->SetScalarParameterValue(QV_PARAM_NAME("JitterPeriod"), Chain.EffectsOptions.JitterPeriod);
    }
}
