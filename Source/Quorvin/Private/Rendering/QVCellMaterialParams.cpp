#include "Rendering/QVCellMaterialParams.h"

#include "Debug/QVLogUtils.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderChainHost.h"
#include "Rendering/QVRenderSizes.h"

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
    DynMat->SetScalarParameterValue(TEXT("bAnyCells"), bAnyCells ? 1.0f : 0.0f);
    if (bAnyCells)
    {
        DynMat->SetTextureParameterValue(TEXT("TermFGColorsTexture"), Pack->FGColorTexture);
        DynMat->SetTextureParameterValue(TEXT("TermBGColorsTexture"), Pack->BGColorTexture);
        DynMat->SetTextureParameterValue(TEXT("GlyphHeaderTexture"), Pack->GlyphHeadersTexture);
        DynMat->SetTextureParameterValue(TEXT("GlyphCoordsTexture"), Pack->GlyphCoordsTexture);
    }
    const FQVTermMetrics& Metrics = Pack->TermMetrics;
    DynMat->SetVectorParameterValue(TEXT("TermSize"), FLinearColor(Metrics.TermSize.X, Metrics.TermSize.Y, 0.0f, 1.0f));
    const FIntPoint Grid = QVRenderSizes::GetCellGridSize(Metrics);
    DynMat->SetVectorParameterValue(TEXT("ScreenSize"), FLinearColor(Grid.X, Grid.Y, 0.0f, 1.0f));
    DynMat->SetVectorParameterValue(TEXT("RenderSize"), FLinearColor(RenderSize.X, RenderSize.Y, 0.0f, 1.0f));
    DynMat->SetVectorParameterValue(TEXT("TermBGColor"), Chain.BGColor);

    const bool bAnyRectangles = Pack->AnyRectangleData();
    DynMat->SetScalarParameterValue(TEXT("bAnyRectangles"), bAnyRectangles ? 1.0f : 0.0f);
    if (bAnyRectangles)
    {
        UTextureRenderTarget2D* RectanglesTarget = Chain.GetTarget(EQVTexName::Rectangles);
        DynMat->SetScalarParameterValue(TEXT("bTextureRectangles"), RectanglesTarget ? 1.0f : 0.0f);
        if (RectanglesTarget != nullptr)
        {
            DynMat->SetTextureParameterValue(TEXT("RectanglesTexture"), RectanglesTarget);
        }
        else
        {
            DynMat->SetScalarParameterValue(TEXT("NumRectangles"), static_cast<float>(Pack->NumRectangles));
            DynMat->SetTextureParameterValue(TEXT("RectangleCoords"), Pack->RectangleCoordsTexture);
            DynMat->SetTextureParameterValue(TEXT("RectangleColors"), Pack->RectangleColorsTexture);
        }
    }
    for (int32 Page = 0; Page < MaxAtlasPages; ++Page)
    {
        UTexture2D* PageTexture = Pack->FontAtlasTextures.IsValidIndex(Page) ? Pack->FontAtlasTextures[Page] : nullptr;
        DynMat->SetTextureParameterValue(AtlasPageName(Page), PageTexture);
    }
    const bool bJitter = Chain.EffectsOptions.bEnableJitterEffect && Host->GetActiveScreenEffect(EQuorvinScreenEffect::Jitter) != nullptr;
    DynMat->SetScalarParameterValue(TEXT("bEnableJitter"), bJitter ? 1.0f : 0.0f);
    if (bJitter)
    {
        DynMat->SetScalarParameterValue(TEXT("JitterSpeed"), Chain.EffectsOptions.JitterSpeed);
        DynMat->SetScalarParameterValue(TEXT("JitterAmplitude"), Chain.EffectsOptions.JitterAmplitude);
        DynMat->SetScalarParameterValue(TEXT("JitterPeriod"), Chain.EffectsOptions.JitterPeriod);
    }
}
