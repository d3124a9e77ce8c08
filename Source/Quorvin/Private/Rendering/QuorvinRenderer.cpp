#include "Rendering/QuorvinRenderer.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "Rendering/QVCellMaterialParams.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderData.h"
#include "Rendering/QVRenderSizes.h"
#include "Rendering/QVTextureUtils.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "Themes/QuorvinTheme.h"

namespace
{
/** The data textures every cell-reading product depends on. */
constexpr EQVTexName CellDataNames[] = {EQVTexName::ForegroundColors, EQVTexName::BackgroundColors, EQVTexName::GlyphHeaders,
                                        EQVTexName::GlyphCoords,      EQVTexName::FontAtlasPage,    EQVTexName::RectangleCoords,
                                        EQVTexName::RectangleColors};

FQVTexNameSet MakeTexNameSet(std::initializer_list<EQVTexName> Own, bool bWithCellData)
{
    FQVTexNameSet Set;
    for (EQVTexName Name : Own)
    {
        Set.TexNames.Add(Name);
    }
    if (bWithCellData)
    {
        for (EQVTexName Name : CellDataNames)
        {
            Set.TexNames.Add(Name);
        }
    }
    return Set;
}

/** The render targets an effect's tick makes stale when no new data came. */
void AddNamesChangedByEffect(EQuorvinScreenEffect Effect, TSet<EQVTexName>& Changed)
{
    switch (Effect)
    {
    case EQuorvinScreenEffect::Glow:
        Changed.Append({EQVTexName::GlowCells, EQVTexName::GlowA, EQVTexName::GlowB});
        break;
    case EQuorvinScreenEffect::Afterimage:
        Changed.Append({EQVTexName::AfterimageFG_A, EQVTexName::AfterimageFG_B, EQVTexName::AfterimageBG_A, EQVTexName::AfterimageBG_B});
        break;
    case EQuorvinScreenEffect::Jitter:
        Changed.Add(EQVTexName::Cells);
        break;
    case EQuorvinScreenEffect::Static:
    case EQuorvinScreenEffect::Scanlines:
    case EQuorvinScreenEffect::BarrelDistortion:
    case EQuorvinScreenEffect::Roll:
    case EQuorvinScreenEffect::Flicker:
        break;
    default:
        return;
    }
    Changed.Add(EQVTexName::MasterScreen);
}
/** Result with pixel buffers of its own: the upload takes the originals' pixels. */
TSharedPtr<FQVRenderData> CopyWithOwnPixels(const FQVRenderData& Result)
{
    TSharedPtr<FQVRenderData> Copy = MakeShared<FQVRenderData>(Result);
    // The fast rectangles' buffers are uploaded too, so they are copied like the cells'.
    if (Copy->Rectangles.IsValid())
    {
        Copy->Rectangles = MakeShared<FQVRectRenderData>(*Copy->Rectangles);
    }
    TArray<TSharedPtr<FQVPixelBuffer>*> Buffers = {&Copy->ForegroundColors, &Copy->BackgroundColors, &Copy->GlyphHeaders,
                                                   &Copy->GlyphCoords, &Copy->ExtraCellData};
    if (Copy->Rectangles.IsValid())
    {
        Buffers.Append({&Copy->Rectangles->RectCoords, &Copy->Rectangles->RectColors});
    }
    for (TSharedPtr<FQVPixelBuffer>* Buffer : Buffers)
    {
        if (Buffer->IsValid())
        {
            *Buffer = MakeShared<FQVPixelBuffer>(**Buffer);
        }
    }
    Copy->FontAtlasPages.Empty();
    return Copy;
}
} // namespace

const TMap<EQVRenderProduct, FQVTexNameSet>& UQuorvinRenderer::GetRenderDependencyMap()
{
    static const TMap<EQVRenderProduct, FQVTexNameSet> Map = [] {
        TMap<EQVRenderProduct, FQVTexNameSet> Entries;
        Entries.Add(EQVRenderProduct::Rectangles,
                    MakeTexNameSet({EQVTexName::Rectangles, EQVTexName::RectangleCoords, EQVTexName::RectangleColors}, false));
        Entries.Add(EQVRenderProduct::Cells, MakeTexNameSet({EQVTexName::Cells}, true));
        Entries.Add(EQVRenderProduct::CellsOpacityMask, MakeTexNameSet({EQVTexName::CellsOpacityMask}, true));
        Entries.Add(EQVRenderProduct::Glow, MakeTexNameSet({EQVTexName::GlowCells, EQVTexName::GlowA, EQVTexName::GlowB}, true));
        Entries.Add(EQVRenderProduct::Afterimage, MakeTexNameSet({EQVTexName::AfterimageFG_A, EQVTexName::AfterimageFG_B,
                                                                  EQVTexName::AfterimageBG_A, EQVTexName::AfterimageBG_B},
                                                                 true));
        Entries.Add(EQVRenderProduct::MasterScreen, MakeTexNameSet({EQVTexName::MasterScreen}, true));
        return Entries;
    }();
    return Map;
}

UQuorvinRenderer::UQuorvinRenderer()
{
    RequestedRenderProducts.Add(EQVRenderProduct::MasterScreen);
    RequestedRenderProducts.Add(EQVRenderProduct::Rectangles);
    for (int32 Index = 0; Index < static_cast<int32>(EQVTexName::END); ++Index)
    {
        const EQVTexName Name = static_cast<EQVTexName>(Index);
        TSet<EQVRenderProduct>& Dependents = RenderDependentsMap.FindOrAdd(Name);
        for (const TPair<EQVRenderProduct, FQVTexNameSet>& Entry : GetRenderDependencyMap())
        {
            if (Entry.Value.TexNames.Contains(Name))
            {
                Dependents.Add(Entry.Key);
            }
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Frame

bool UQuorvinRenderer::RenderTick(float DeltaSeconds, TSet<EQuorvinScreenEffect>& TickedEffects)
{
    if (DebugStats.IsValid())
    {
        FQVDebugStats::Store(DebugStats->NumRenderChains, RenderChainPool.Num());
    }
    PoolReleaseTimer += DeltaSeconds;
    ProcessRenderChains();
    const int32 ResultsBefore = NumFrameResultsTaken;
    UQVRenderChain* Chain = BuildRenderChain(TickedEffects);
    if (Chain == nullptr)
    {
        return false;
    }
    ProcessingChains.Insert(Chain, 0);
    // The new chain runs in the frame it was built in when its targets can be drawn now (a reused
    // chain's always can): its image, and the typing behind its data, shows a frame sooner.
    if (bRunBuiltChainAtOnce)
    {
        ProcessChainAt(0);
        // What a new image costs this frame: the budget of later frames expects as much (a
        // drawing paused at the deadline tells a part, the least it costs).
        if (NumFrameResultsTaken != ResultsBefore)
        {
            DrawBudget.NoteDrawing(FPlatformTime::Seconds() - DrawingStartSeconds);
        }
    }
    return true;
}

void UQuorvinRenderer::BeginFrame()
{
    const float MaxTickRate = GEngine != nullptr ? GEngine->GetMaxTickRate(0.0f, false) : 0.0f;
    DrawBudget.BeginFrame(MaxTickRate > 0.0f ? 1.0 / MaxTickRate : 0.0, FPlatformTime::Seconds());
    BudgetFrame = GFrameCounter.load();
    bBudgetNoted = true;
}

bool UQuorvinRenderer::IsFrameBudgeted() const { return bBudgetNoted && BudgetFrame == GFrameCounter.load(); }

bool UQuorvinRenderer::IsDrawingOwed() const
{
    if (IsFrameBudgeted() && DrawBudget.MustDraw())
    {
        return true;
    }
    for (const UQVRenderChain* InFlight : ProcessingChains)
    {
        if (InFlight != nullptr && InFlight->WasPaused())
        {
            return true;
        }
    }
    return false;
}

void UQuorvinRenderer::ProcessRenderChains()
{
    for (int32 Index = ProcessingChains.Num() - 1; Index >= 0; --Index)
    {
        ProcessChainAt(Index);
    }
}

void UQuorvinRenderer::ProcessChainAt(int32 Index)
{
    // The handler of a published image may have reset the renderer, emptying the list.
    if (Index >= ProcessingChains.Num())
    {
        return;
    }
    UQVRenderChain* Chain = ProcessingChains[Index];
    if (Chain == nullptr)
    {
        ProcessingChains.RemoveAt(Index);
        return;
    }
    // A frame whose start was noted stops starting links at its deadline: the drawing goes on
    // in the next frame, and the chain's image is published when it is whole. A frame that must
    // draw (the one before left its image or paused) runs its chains to the end.
    Chain->PauseAfterSeconds = IsFrameBudgeted() && !DrawBudget.MustDraw() ? DrawBudget.GetDeadlineSeconds() : 0.0;
    if (!Chain->Process())
    {
        // A paused drawing leaves its image to the next frame, which then must draw.
        if (Chain->WasPaused())
        {
            DrawBudget.NotePause();
            ++NumDrawingsDeferred;
        }
        return;
    }
    ProcessingChains.RemoveAt(Index);
    if (Chain->IsBroken())
    {
        return;
    }
    if (Chain->GetNumTimesRendered() == 1)
    {
        FirstRunChain = Chain;
        return;
    }
    // A chain whose targets were released while it was in flight (pool trim, reset) ends
    // without an image; publishing it would put a null texture on screen.
    if (Chain->GetNumTimesRendered() < 2 || Chain->GetTarget(EQVTexName::MasterScreen) == nullptr)
    {
        return;
    }
    if (FirstRunChain.Get() == Chain)
    {
        FirstRunChain.Reset();
    }
    LastRenderedChain = Chain;
    PublishedDataFrame = Chain->DataTextures != nullptr ? Chain->DataTextures->FrameNumber : 0;
    if (OnMasterScreenRenderedDelegate.IsBound())
    {
        OnMasterScreenRenderedDelegate.Execute(this, GetMasterScreenTexture(), Chain->bThemeChanged);
    }
    Chain->bThemeChanged = false;
}

UQVRenderChain* UQuorvinRenderer::BuildRenderChain(TSet<EQuorvinScreenEffect>& TickedEffects)
{
    UQuorvinScreen* Screen = ParentScreen.Get();
    if (Screen == nullptr)
    {
        return nullptr;
    }
    TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker();
    if (!Worker.IsValid())
    {
        return nullptr;
    }
    const FQuorvinTheme& Theme = Screen->GetTermTheme();
    TSet<EQVTexName> Changed;

    TSharedPtr<FQVRenderData> Result;
    // The worker applies this frame's payloads while the screen ticks its effects: a short wait
    // for that result saves the frame the result would otherwise sit until the next build. A
    // worker still drawing earlier frames, or whose last frame took longer than the wait (a flood
    // of output), cannot answer in time: waiting would only stall the frame, and its results are
    // taken as they come. A frame whose start was noted keeps the wait, and the drawing after
    // it, within its period; a new image it has no room left for is drawn by the next frame,
    // which the output leaves to the drawing (the result waits with the worker until then).
    const bool bBudgeted = IsFrameBudgeted();
    // A drawing paused at an earlier deadline is finished before newer data is taken.
    for (const UQVRenderChain* InFlight : ProcessingChains)
    {
        if (InFlight != nullptr && InFlight->WasPaused())
        {
            return nullptr;
        }
    }
    // Whether the frame spent its share is judged once, before the wait: a frame that waits for
    // the worker draws what it waited for.
    const bool bSpentShare = bBudgeted && DrawBudget.HasSpentShare(FPlatformTime::Seconds());
    if (Worker->ExpectsFrameResultWithin(FrameResultWaitSeconds))
    {
        const double Wait =
            bBudgeted ? DrawBudget.LimitWait(FrameResultWaitSeconds, FPlatformTime::Seconds()) : FrameResultWaitSeconds;
        if (Wait > 0.0)
        {
            Worker->WaitForSubmittedFrame(Wait);
        }
    }
    if (bBudgeted && Worker->HasFrameResult() && DrawBudget.ShouldLeaveToNextFrame(FPlatformTime::Seconds(), bSpentShare))
    {
        ++NumDrawingsDeferred;
        return nullptr;
    }
    DrawingStartSeconds = FPlatformTime::Seconds();
    Worker->GetFrameResult(Result);
    UQVRenderChain* Chain = nullptr;
    // Built for ticked effects alone: the products it does not redraw keep their images.
    bool bEffectsOnly = false;
    if (Result.IsValid())
    {
        CurrentFrameResult = bKeepFrameResultCopies ? CopyWithOwnPixels(*Result) : nullptr;
        CurrentEffects = TickedEffects;
        ++NumFrameResultsTaken;
        Chain = PickChainForNewData(Result->Metrics);
        if (Chain == nullptr)
        {
            QVLogUtils::Error(TEXT("ERROR! QuorvinRenderer::BuildRenderChain() :: Could not get or create render chain."));
            // The result is dropped, but the atlas pages it brought are not sent again.
            QVDataTextures::UploadFontAtlasPages(FontAtlasTextures, *Result);
            return nullptr;
        }
        UpdateDataTextures(*Chain, *Result, Changed);
        Chain->DataFrame = GFrameCounter.load();
        // Newer data supersedes the image still owed by a chain's first run.
        FirstRunChain.Reset();
    }
    else
    {
        UQVRenderChain* Owed = FirstRunChain.Get();
        Chain = FindNewestDataChain();
        // A flip or reverse video changes no cell, so no new data comes: the image is built
        // again on the data it shows.
        const bool bLookChanged = Chain != nullptr && HasLookChanged(*Chain, Theme);
        if (TickedEffects.Num() == 0 && Owed == nullptr && !bLookChanged)
        {
            return nullptr;
        }
        if (Chain == nullptr)
        {
            return nullptr;
        }
        bEffectsOnly = !bLookChanged;
        for (EQuorvinScreenEffect Effect : TickedEffects)
        {
            AddNamesChangedByEffect(Effect, Changed);
        }
        if (bLookChanged)
        {
            for (EQVTexName Name : CellDataNames)
            {
                Changed.Add(Name);
            }
        }
        if (Owed == Chain && Chain->ProcessingFinished())
        {
            // Its first run only prepared its targets: run it again on the data it holds.
            for (EQVTexName Name : CellDataNames)
            {
                Changed.Add(Name);
            }
            FirstRunChain.Reset();
            bEffectsOnly = false;
        }
    }

    if (Changed.Num() == 0 || Chain->DataTextures == nullptr || Chain->DataTextures->FrameNumber < LastRenderResetFrame ||
        !Chain->ProcessingFinished())
    {
        return nullptr;
    }

    TrimPool(Chain);

    TSet<EQVRenderProduct> Requested = RequestedRenderProducts;
    if (Theme.EffectsOptions.bEnableGlowEffect)
    {
        Requested.Add(EQVRenderProduct::Glow);
    }
    if (Theme.EffectsOptions.bEnableAfterimageEffect)
    {
        Requested.Add(EQVRenderProduct::Afterimage);
    }
    else
    {
        LastAfterimageTexture_FG = nullptr;
        LastAfterimageTexture_BG = nullptr;
    }
    TSet<EQVRenderProduct> Products;
    for (EQVTexName Name : Changed)
    {
        for (EQVRenderProduct Product : GetRenderProductDependents(Name))
        {
            if (Requested.Contains(Product))
            {
                Products.Add(Product);
            }
        }
    }

    Chain->PrepareForProcessing();
    Chain->EffectsOptions = Theme.EffectsOptions;
    Chain->BGColor = Theme.BGColor;
    Chain->bFlipHorizontal = Theme.bFlipScreenHorizontal;
    Chain->bFlipVertical = Theme.bFlipScreenVertical;
    Chain->bReverseVideo = IsReverseVideoActive();
    if (bThemeChanged && Chain->DataTextures->FrameNumber >= LastRenderResetFrame)
    {
        bThemeChanged = false;
        Chain->bThemeChanged = true;
    }
    for (EQVRenderProduct Product : Products)
    {
        Chain->AddLink(Product);
    }
    // A build for effects alone redraws only what they change; the master pass still reads the
    // glow, afterimage and rectangle images of the data, so those are kept, not dropped.
    TSet<EQVTexName> StillShown;
    if (bEffectsOnly)
    {
        for (EQVRenderProduct Product : Requested)
        {
            if (const FQVTexNameSet* Names = GetRenderDependencyMap().Find(Product))
            {
                StillShown.Append(Names->TexNames);
            }
        }
    }
    Chain->PruneTexturesKeepingDrawn(StillShown);
    TickedEffects.Empty();
    return Chain;
}

bool UQuorvinRenderer::HasLookChanged(const UQVRenderChain& Chain, const FQuorvinTheme& Theme) const
{
    return Chain.DataTextures != nullptr && Chain.GetNumTimesRendered() > 0 &&
           (Chain.bFlipHorizontal != Theme.bFlipScreenHorizontal || Chain.bFlipVertical != Theme.bFlipScreenVertical ||
            Chain.bReverseVideo != IsReverseVideoActive() || Chain.BGColor != Theme.BGColor);
}

UQVRenderChain* UQuorvinRenderer::PickChainForNewData(const FQVTermMetrics& Metrics)
{
    if (LastRenderedChain != nullptr && LastRenderedChain->ProcessingFinished() &&
        (LastRenderedChain->DataTextures == nullptr || LastRenderedChain->DataTextures->TermMetrics == Metrics))
    {
        return LastRenderedChain;
    }
    for (UQVRenderChain* Chain : RenderChainPool)
    {
        if (Chain != nullptr && Chain != LastRenderedChain && Chain->ProcessingFinished())
        {
            return Chain;
        }
    }
    return CreateRenderChain();
}

UQVRenderChain* UQuorvinRenderer::FindNewestDataChain() const
{
    UQVRenderChain* Newest = nullptr;
    for (UQVRenderChain* Chain : RenderChainPool)
    {
        if (Chain != nullptr && (Newest == nullptr || Chain->DataFrame > Newest->DataFrame))
        {
            Newest = Chain;
        }
    }
    return Newest;
}

UQVRenderChain* UQuorvinRenderer::CreateRenderChain()
{
    if (RenderChainPool.Num() >= MaxRenderChains)
    {
        QVLogUtils::Warning(TEXT("UQuorvinRenderer::CreateRenderChain() :: Max render chain limit reached. Something is probably wrong."));
        return nullptr;
    }
    UQVRenderChain* Chain = NewObject<UQVRenderChain>(this);
    RenderChainPool.Add(Chain);
    Chain->Renderer = this;
    return Chain;
}

void UQuorvinRenderer::TrimPool(UQVRenderChain* Keep)
{
    if (Keep != LastRenderedChain || RenderChainPool.Num() < 2 || PoolReleaseTimer < PoolReleaseSeconds)
    {
        return;
    }
    for (UQVRenderChain* Chain : RenderChainPool)
    {
        if (Chain != nullptr && Chain != Keep)
        {
            Chain->ReleaseTextureResources(FontAtlasTextures);
        }
    }
    RenderChainPool.Empty();
    RenderChainPool.Add(Keep);
    PoolReleaseTimer = 0.0f;
    QVLogUtils::bFoo = false;
}

void UQuorvinRenderer::ReleaseAllChains(const TArray<UTexture2D*>& SharedTextures)
{
    for (UQVRenderChain* Chain : RenderChainPool)
    {
        if (Chain != nullptr)
        {
            Chain->ReleaseTextureResources(SharedTextures);
        }
    }
    RenderChainPool.Empty();
    LastRenderedChain = nullptr;
    PublishedDataFrame = 0;
    FirstRunChain.Reset();
}

// -------------------------------------------------------------------------------------------------
// Resets

void UQuorvinRenderer::OnTermResize()
{
    LastAfterimageTexture_FG = nullptr;
    LastAfterimageTexture_BG = nullptr;
}

void UQuorvinRenderer::OnTermThemeChanged()
{
    bThemeChanged = true;
    OnTermResize();
    LastRenderResetFrame = GFrameCounter.load();
}

void UQuorvinRenderer::OnViewportResized()
{
    OnTermResize();
    ReleaseAllChains(FontAtlasTextures);
    ProcessingChains.Empty();
    CurrentFrameResult.Reset();
    LastRenderResetFrame = GFrameCounter.load();
}

void UQuorvinRenderer::ObliterateAllRenderData()
{
    for (UTexture2D* Texture : FontAtlasTextures)
    {
        TextureUtils::DeleteTextureData(Texture);
    }
    FontAtlasTextures.Empty();
    ReleaseAllChains(TArray<UTexture2D*>());
    CurrentFrameResult.Reset();
    CurrentEffects.Empty();
}

// -------------------------------------------------------------------------------------------------
// Getters and chain services

UTextureRenderTarget2D* UQuorvinRenderer::GetLastRenderedTarget(EQVTexName Name) const
{
    return LastRenderedChain != nullptr ? LastRenderedChain->GetTarget(Name) : nullptr;
}

UTexture2D* UQuorvinRenderer::GetExtraCellDataTexture() const
{
    const UQVDataTexturePack* Pack = GetLastDataTextures();
    return Pack != nullptr ? Pack->ExtraCellDataTexture : nullptr;
}

UQVDataTexturePack* UQuorvinRenderer::GetLastDataTextures() const
{
    return LastRenderedChain != nullptr ? LastRenderedChain->DataTextures : nullptr;
}

FQVTermMetrics UQuorvinRenderer::GetLastDataTextureMetrics() const
{
    const UQVDataTexturePack* Pack = GetLastDataTextures();
    return Pack != nullptr ? Pack->TermMetrics : FQVTermMetrics();
}

FIntPoint UQuorvinRenderer::GetRenderSize(EQVTexName Name, const FQVTermMetrics& Metrics, const FQuorvinEffectsOptions& Options) const
{
    return QVRenderSizes::GetRenderSize(Name, Metrics, Options);
}

TSet<EQVRenderProduct> UQuorvinRenderer::GetRenderProductDependents(EQVTexName Name) const
{
    const TSet<EQVRenderProduct>* Found = RenderDependentsMap.Find(Name);
    return Found != nullptr ? *Found : TSet<EQVRenderProduct>();
}

void UQuorvinRenderer::UpdateDataTextures(UQVRenderChain& Chain, const FQVRenderData& RenderData, TSet<EQVTexName>& ChangedNames)
{
    QVDataTextures::UpdateDataTextures(&Chain, FontAtlasTextures, Chain.DataTextures, RenderData, ChangedNames);
}

void UQuorvinRenderer::UpdateCellDynMat(UMaterialInstanceDynamic* DynMat, FIntPoint RenderSize, const UQVRenderChain& Chain) const
{
    QVCellMaterialParams::UpdateCellDynMat(this, DynMat, RenderSize, Chain);
}

UObject* UQuorvinRenderer::GetRenderScreen() const { return ParentScreen.Get(); }

const FQuorvinTheme& UQuorvinRenderer::GetRenderTheme() const
{
    static const FQuorvinTheme NoScreenTheme;
    const UQuorvinScreen* Screen = ParentScreen.Get();
    return Screen != nullptr ? Screen->GetTermTheme() : NoScreenTheme;
}

UQuorvinEffect* UQuorvinRenderer::GetActiveScreenEffect(EQuorvinScreenEffect Type) const
{
    const UQuorvinScreen* Screen = ParentScreen.Get();
    if (Screen == nullptr)
    {
        return nullptr;
    }
    for (UQuorvinEffect* Effect : Screen->GetEffects())
    {
        if (Effect != nullptr && Effect->GetType() == Type)
        {
            return Effect;
        }
    }
    return nullptr;
}

bool UQuorvinRenderer::IsReverseVideoActive() const
{
    const UQuorvinScreen* Screen = ParentScreen.Get();
    return Screen != nullptr && Screen->GetSpecialScreenMode() == EQuorvinSpecialScreenMode::ReverseVideo;
}

UTextureRenderTarget2D* UQuorvinRenderer::GetLastAfterimageTexture(bool bForeground) const
{
    return bForeground ? LastAfterimageTexture_FG : LastAfterimageTexture_BG;
}

void UQuorvinRenderer::SetLastAfterimageTexture(bool bForeground, UTextureRenderTarget2D* Texture)
{
    (bForeground ? LastAfterimageTexture_FG : LastAfterimageTexture_BG) = Texture;
}
