#include "Rendering/QuorvinRenderer.h"

#include "CoreGlobals.h"
#include "ScreenObjects/QVRenderData.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreen.h"

UQuorvinRenderer::UQuorvinRenderer()
{
    RequestedRenderProducts.Add(EQVRenderProduct::MasterScreen);
    RequestedRenderProducts.Add(EQVRenderProduct::Rectangles);
}

bool UQuorvinRenderer::RenderTick(float DeltaTime, TSet<EQuorvinScreenEffect>& Effects)
{
    if (DebugStats.IsValid())
    {
        // No render chain exists yet; the pool is empty.
        FQVDebugStats::Store(DebugStats->NumRenderChains, 0);
    }
    if (!BuildRenderChain(Effects))
    {
        return false;
    }
    Effects.Empty();
    return true;
}

bool UQuorvinRenderer::BuildRenderChain(const TSet<EQuorvinScreenEffect>& Effects)
{
    UQuorvinScreen* Screen = ParentScreen.Get();
    if (Screen == nullptr)
    {
        return false;
    }
    TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker();
    if (!Worker.IsValid())
    {
        return false;
    }
    TSharedPtr<FQVRenderData> Result;
    Worker->GetFrameResult(Result);
    if (!Result.IsValid())
    {
        return false;
    }
    CurrentFrameResult = MoveTemp(Result);
    CurrentEffects = Effects;
    ++NumFrameResultsTaken;
    return true;
}

void UQuorvinRenderer::OnTermResize()
{
    LastAfterimageTexture_FG = nullptr;
    LastAfterimageTexture_BG = nullptr;
}

void UQuorvinRenderer::OnTermThemeChanged()
{
    LastRenderResetFrame = GFrameCounter.load();
    bThemeChanged = true;
    OnTermResize();
}

void UQuorvinRenderer::OnViewportResized()
{
    OnTermResize();
    CurrentFrameResult.Reset();
    LastRenderResetFrame = GFrameCounter.load();
}

void UQuorvinRenderer::ObliterateAllRenderData()
{
    FontAtlasTextures.Empty();
    CurrentFrameResult.Reset();
    CurrentEffects.Empty();
}

FQVTermMetrics UQuorvinRenderer::GetLastDataTextureMetrics() const
{
    // Metrics belong to a published image; none is published before the render chains exist.
    return FQVTermMetrics();
}
