// Root screen: life cycle, the frame, terminal metrics, font size, rendered frames, hover, focus.

#include "ScreenObjects/QuorvinScreen.h"

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CellBuffer/QVTextureUtils.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/DataTable.h"
#include "Engine/Texture2D.h"
#include "HAL/PlatformTime.h"
#include "QuadTree/QVIntRectQuadTree.h"
#include "Rendering/QuorvinRenderer.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
// Wall time in milliseconds since Start, which must be a value read earlier from
// FPlatformTime::Seconds.
double MillisecondsSince(double Start)
{
    return (FPlatformTime::Seconds() - Start) * 1000.0;
}

/** The coordinate one cell past Edge, where int32 has one. */
int32 OneCellPastEdge(int32 Edge)
{
    // For example, an edge of 80 gives 81, while MAX_int32 stays MAX_int32 instead of wrapping to
    // a negative coordinate.
    return Edge < MAX_int32 ? Edge + 1 : MAX_int32;
}

void AddMilliseconds(float& Field, double Start)
{
    // Adds to the stored value instead of replacing it, so a field zeroed at the start of a frame
    // ends up holding the sum of every span timed into it during that frame.
    FQVDebugStats::Store(Field, FQVDebugStats::Load(Field) + static_cast<float>(MillisecondsSince(Start)));
}
} // namespace

UQuorvinScreen::UQuorvinScreen()
{
    AuthorName = TEXT("HALVEX");
    // With the root flag set, CreateWorker keys the worker by this screen's own ID instead of
    // GetRootID.
    FlagAsRootObject();
}

UQuorvinScreen::~UQuorvinScreen() = default;

// -------------------------------------------------------------------------------------------------
// Life cycle

void UQuorvinScreen::ExtraScreenObjectInit_Implementation()
{
    // DebugStats must exist before the worker is created, because CreateWorker hands it on, and
    // the renderer below is given the same pointer.
    DebugStats = MakeShared<FQVDebugStats>();
    CreateWorker();

    Renderer = NewObject<UQuorvinRenderer>(this);
    // The renderer takes the worker's root ID, so CreateWorker has to run first.
    Renderer->RootID = Worker->GetRootID();
    Renderer->ParentScreen = this;
    Renderer->DebugStats = DebugStats;
    // Each finished master-screen render calls back into OnMasterScreenRendered.
    Renderer->OnMasterScreenRenderedDelegate.BindUObject(this, &UQuorvinScreen::OnMasterScreenRendered);

    if (TermThemesDataTable == nullptr)
    {
        TermThemesDataTable = UQuorvinWidget::LoadDefaultTermThemesDataTable();
        if (TermThemesDataTable == nullptr)
        {
            QVLogUtils::Error(TEXT("Failed to load default Quorvin themes DataTable! DataTable asset was moved or renamed. "
                                   "Please restore the default themes DataTable or set one explicitly in Quorvin widget."));
        }
    }
    // Themes are tried in order: the configured name, then "Default", then the first row in the
    // table. Each later attempt runs only when the one before it fails.
    if (!LoadTermTheme(TermThemeName) && !LoadTermTheme(FName(TEXT("Default"))))
    {
        LoadFirstTermThemeInDataTable();
    }
}

void UQuorvinScreen::CreateWorker()
{
    // A second call keeps the existing worker and its thread.
    if (Worker.IsValid())
    {
        return;
    }
    const FQuorvinID WorkerID = bIsRootObject ? GetID() : GetRootID();
    Worker = FQVScreenWorker::Create(WorkerID, DebugStats, WorkerRunMode);
}

void UQuorvinScreen::DestroyWorker()
{
    // The thread stops when the last reference goes.
    Worker.Reset();
}

void UQuorvinScreen::ExtraReleaseResources()
{
    // The worker is dropped first, and the renderer's data is cleared after it. Once the worker is
    // gone, RunRootFrame returns at its first check.
    DestroyWorker();
    if (Renderer != nullptr)
    {
        Renderer->ObliterateAllRenderData();
    }
}

// -------------------------------------------------------------------------------------------------
// The frame

void UQuorvinScreen::RootTick(float DeltaTime, const FIntPoint& InParentSizeInPixels,
                              EQuorvinFontScalingMode InFontScalingMode)
{
    // Advances time: the debug stats tick, objects get a full tick and effects tick.
    RunRootFrame(DeltaTime, InParentSizeInPixels, InFontScalingMode, true);
}

void UQuorvinScreen::RootSettleTick(const FIntPoint& InParentSizeInPixels, EQuorvinFontScalingMode InFontScalingMode)
{
    // The same frame with zero delta and bTimePasses false: stats time does not advance, objects
    // get a held tick and no effect ticks.
    RunRootFrame(0.0f, InParentSizeInPixels, InFontScalingMode, false);
}

void UQuorvinScreen::RunRootFrame(float DeltaTime, const FIntPoint& InParentSizeInPixels,
                                  EQuorvinFontScalingMode InFontScalingMode, bool bTimePasses)
{
    // Before init or after release, the whole frame is skipped.
    if (!Worker.IsValid() || Renderer == nullptr)
    {
        return;
    }
    Renderer->BeginFrame();
    if (DebugStats.IsValid())
    {
        if (bTimePasses)
        {
            DebugStats->Tick(DeltaTime);
        }
        FQVDebugStats::Store(DebugStats->TermSize, TermMetrics.TermSize);
        FQVDebugStats::Store(DebugStats->FontSize, GetFontSize());
        // Zeroed here so that the AddMilliseconds calls below sum only this frame's spans.
        FQVDebugStats::Store(DebugStats->AppTickTime, 0.0f);
        FQVDebugStats::Store(DebugStats->AppFlushTime, 0.0f);
    }
    // A mode change resends the last applied size at the new scale at once. Requests already
    // queued stay in the queue for UpdateFontSize.
    if (InFontScalingMode != FontScalingMode)
    {
        FontScalingMode = InFontScalingMode;
        UpdateFontSizeFromCache();
    }
    if (InParentSizeInPixels != ParentSizeInPixels)
    {
        ParentSizeInPixels = InParentSizeInPixels;
        OnParentSizeInPixelsChanged();
    }
    // Metrics are computed last, from whatever cell size the worker publishes at this point.
    UpdateTermTheme();
    UpdateFontSize();
    UpdateTermMetrics();

    // The walks below may release the screen (a hard reset from a hook): every step re-checks.
    if (Worker.IsValid() && Worker->ConsumeThemeChanged(true))
    {
        OnTermThemeChanged();
    }
    if (Worker.IsValid() && Worker->ConsumeFontSizeChanged(true))
    {
        OnFontSizeChanged();
    }
    if (Worker.IsValid() && Worker->ConsumeHoveredCellChanged(true))
    {
        OnHoveredCellChanged();
    }

    const FIntPoint Size = TermMetrics.TermSize;
    // TermSize stays zero until UpdateTermMetrics has seen a positive cell size. After that, each
    // side is at least 1.
    if (Size.X <= 0 || Size.Y <= 0)
    {
        return;
    }
    double Start = FPlatformTime::Seconds();
    const FQVIntRect TermRect(0, 0, Size.X, Size.Y);
    if (bTimePasses)
    {
        ScreenObjectTick(DeltaTime, TermRect);
    }
    else
    {
        ScreenObjectHeldTick(TermRect);
    }
    if (DebugStats.IsValid())
    {
        AddMilliseconds(DebugStats->AppTickTime, Start);
    }

    Start = FPlatformTime::Seconds();
    // A redraw request from the worker forces a full render and is taken once, here.
    const bool bForceRender = Worker.IsValid() && Worker->ConsumeRedrawRequest();
    // One cell larger than the terminal: the tree refuses a rectangle whose exclusive corner lies on
    // its edge, and its square has exactly the terminal's larger side when that is a power of two,
    // so objects reaching the right or bottom edge would otherwise never occlude.
    // The edge is clamped: a hostile host size can put it at the largest int32.
    FQVIntRectQuadTree OcclusionTree(FQVIntRect(ScreenRect.X0, ScreenRect.Y0, OneCellPastEdge(ScreenRect.X1),
                                                OneCellPastEdge(ScreenRect.Y1)));
    Render(bForceRender, OcclusionTree);
    if (DebugStats.IsValid())
    {
        AddMilliseconds(DebugStats->AppFlushTime, Start);
    }

    if (!Worker.IsValid())
    {
        return;
    }
    // The worker receives the metrics computed earlier in this same frame.
    Worker->SubmitFrame(TermMetrics);

    // Effects tick only when time passes. The loop walks a copy of EffectsArray, so an effect's
    // tick cannot change the list being iterated.
    for (UQuorvinEffect* Effect : bTimePasses ? TArray<UQuorvinEffect*>(EffectsArray) : TArray<UQuorvinEffect*>())
    {
        if (Effect != nullptr && Effect->TickEffect(DeltaTime))
        {
            ActiveEffects.Add(Effect->Type);
        }
    }

    if (Renderer != nullptr)
    {
        Start = FPlatformTime::Seconds();
        Renderer->RenderTick(DeltaTime, ActiveEffects);
        if (DebugStats.IsValid())
        {
            // Stored rather than added, because this span is measured once per frame.
            FQVDebugStats::Store(DebugStats->TermRenderTime, static_cast<float>(MillisecondsSince(Start)));
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Terminal metrics

void UQuorvinScreen::UpdateTermMetrics()
{
    if (!Worker.IsValid())
    {
        return;
    }
    const FIntPoint Cell = Worker->GetCellSize();
    // Before the worker has measured a font, the cell size is not positive and the metrics keep
    // their old values.
    if (Cell.X <= 0 || Cell.Y <= 0)
    {
        return;
    }
    // Example: a 1000x600 pixel parent with 8x16 cells gives 125x37 cells, and the 8 leftover
    // pixel rows are dropped. A parent smaller than one cell still yields 1.
    const FIntPoint Size(FMath::Max(1, ParentSizeInPixels.X / Cell.X), FMath::Max(1, ParentSizeInPixels.Y / Cell.Y));
    if (Cell == TermMetrics.CellSize && Size == TermMetrics.TermSize && ParentSizeInPixels == TermMetrics.SizeInPixels)
    {
        return;
    }
    // Only a change in the cell count fires OnTermResize. A new cell size or pixel size alone just
    // updates the stored metrics.
    const bool bResized = Size != TermMetrics.TermSize;
    TermMetrics.CellSize = Cell;
    TermMetrics.TermSize = Size;
    TermMetrics.SizeInPixels = ParentSizeInPixels;
    if (bResized)
    {
        OnTermResize(FQVIntRect(0, 0, Size.X, Size.Y));
    }
}

bool UQuorvinScreen::HasSettledTermSize() const
{
    // The worker publishes a command's cell size before it counts the command done, and raises its
    // notices before that too: with none in flight and no notice waiting, its cell size is final.
    if (!Worker.IsValid() || bPendingHardUpdate || PendingFontSizes.Num() > 0 || Worker->HasCommandsInFlight() ||
        Worker->ConsumeThemeChanged(false) || Worker->ConsumeFontSizeChanged(false))
    {
        return false;
    }
    const FIntPoint Size = TermMetrics.TermSize;
    // The terminal is also settled only if the metrics were computed for the current parent size
    // and the worker's current cell size.
    return Size.X > 0 && Size.Y > 0 && TermMetrics.SizeInPixels == ParentSizeInPixels && TermMetrics.CellSize == Worker->GetCellSize();
}

void UQuorvinScreen::ExtraOnTermResize_Implementation()
{
    if (Worker.IsValid())
    {
        // Sends the same off-grid position as ClearMouseHover, since cell coordinates from the old
        // grid no longer match the new one.
        Worker->EnqueueHoverPosition(FIntPoint(-1, -1));
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->ClearMouseHover();
    }
    if (Renderer != nullptr)
    {
        Renderer->OnTermResize();
    }
}

void UQuorvinScreen::OnViewportResized()
{
    if (Renderer != nullptr)
    {
        Renderer->OnViewportResized();
    }
    // Forgets the metrics of the last rendered frame until OnMasterScreenRendered stores new ones.
    LastRenderMetrics = FQVTermMetrics();
}

FIntPoint UQuorvinScreen::GetTermScreenSize() const
{
    // The pixel area the cell grid covers. For example, 125x37 cells of 8x16 give 1000x592, which
    // can be smaller than the parent.
    return FIntPoint(TermMetrics.CellSize.X * TermMetrics.TermSize.X, TermMetrics.CellSize.Y * TermMetrics.TermSize.Y);
}

FIntPoint UQuorvinScreen::GetTextureRenderSize() const
{
    int32 X = ParentSizeInPixels.X;
    int32 Y = ParentSizeInPixels.Y;
    // Each side is limited to 4096.
    TextureUtils::ClampTextureSize(X, Y, 4096, 4096, true);
    return FIntPoint(X, Y);
}

FVector2D UQuorvinScreen::GetViewportSize() const
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    // With no parent widget, the viewport size defaults to 1x1 and the scale (below) to 1.
    return Widget != nullptr ? Widget->GetViewportSize() : FVector2D(1.0, 1.0);
}

float UQuorvinScreen::GetWidgetGeometryScale() const
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    return Widget != nullptr ? Widget->GetCachedGeometryScale() : 1.0f;
}

// -------------------------------------------------------------------------------------------------
// Font size

float UQuorvinScreen::GetFontScale() const
{
    // Fixed mode ignores the widget's geometry scale.
    return FontScalingMode == EQuorvinFontScalingMode::Fixed ? 1.0f : GetWidgetGeometryScale();
}

void UQuorvinScreen::SetFontSize(int32 _FontSize)
{
    // Sizes of zero or less are dropped. Accepted requests queue up, and UpdateFontSize sends only
    // the last one.
    if (_FontSize > 0)
    {
        PendingFontSizes.Add(_FontSize);
    }
}

void UQuorvinScreen::AddFontSize(int32 Add)
{
    // A step starts from the newest request, not from the size the worker applied: presses that
    // come faster than the worker answers (key repeat) each count.
    // Summed in 64 bits: a sum beyond the int32 range is limited to it instead of wrapping around.
    const int64 Sum = static_cast<int64>(GetRequestedFontSize()) + Add;
    // Example: a requested size of 12 with Add of -20 gives -8, which SetFontSize drops, so a step
    // below 1 changes nothing.
    SetFontSize(static_cast<int32>(FMath::Clamp<int64>(Sum, MIN_int32, MAX_int32)));
}

void UQuorvinScreen::SetFontScalingMode(EQuorvinFontScalingMode Mode)
{
    if (Mode != FontScalingMode)
    {
        FontScalingMode = Mode;
        UpdateFontSizeFromCache();
    }
}

void UQuorvinScreen::UpdateFontSize()
{
    if (!Worker.IsValid())
    {
        return;
    }
    // In ScaleToViewport mode, a changed geometry scale queues the last applied size again, but
    // only when nothing else is pending.
    if (FontScalingMode == EQuorvinFontScalingMode::ScaleToViewport && GetWidgetGeometryScale() != LastAppliedFontScale &&
        PendingFontSizes.Num() == 0)
    {
        // A new scale applies the current size again.
        PendingFontSizes.Add(LastAppliedFontSize);
    }
    if (PendingFontSizes.Num() == 0)
    {
        return;
    }
    const int32 Size = PendingFontSizes.Last();
    // The queue is kept until the parent has a positive size. The sequence number tags the request
    // so ExtraOnFontSizeChanged can tell which answer has arrived.
    if (ParentSizeInPixels.X > 0 && ParentSizeInPixels.Y > 0 && Size > 0)
    {
        const float Scale = GetFontScale();
        Worker->SetFontSize(Size, Scale, ++SentFontSizeSequence);
        LastAppliedFontScale = Scale;
        LastAppliedFontSize = Size;
        PendingFontSizes.Empty();
    }
}

void UQuorvinScreen::UpdateFontSizeFromCache()
{
    // Unlike UpdateFontSize, this skips the queue and resends the last applied size. It does
    // nothing until a size has been applied once.
    if (Worker.IsValid() && LastAppliedFontSize > 0 && ParentSizeInPixels.X > 0 && ParentSizeInPixels.Y > 0)
    {
        const float Scale = GetFontScale();
        Worker->SetFontSize(LastAppliedFontSize, Scale, ++SentFontSizeSequence);
        LastAppliedFontScale = Scale;
    }
}

int32 UQuorvinScreen::GetRequestedFontSize() const
{
    if (PendingFontSizes.Num() > 0)
    {
        return PendingFontSizes.Last();
    }
    // While a sent request is still unanswered (sent sequence ahead of settled), the size sent
    // last counts as requested. Otherwise the worker's current size does.
    return SentFontSizeSequence > SettledFontSizeSequence ? LastAppliedFontSize : GetFontSize();
}

void UQuorvinScreen::OnParentSizeInPixelsChanged()
{
    // A pending request will be sent by UpdateFontSize anyway, so nothing needs to be queued here.
    if (PendingFontSizes.Num() == 0)
    {
        // The size asked for last, which a step still on its way to the worker has changed: the
        // applied size would undo that step.
        SetFontSize(GetRequestedFontSize());
    }
}

void UQuorvinScreen::ExtraOnFontSizeChanged_Implementation()
{
    if (Worker.IsValid())
    {
        // The tag first: the size read after it is the one that tag gave, or a newer one.
        SettledFontSizeSequence = FMath::Max(SettledFontSizeSequence, Worker->GetAppliedFontSizeSequence());
        // The worker's current size becomes the theme's default font size.
        TermTheme.DefaultFontSize = Worker->GetFontSize();
    }
}

// -------------------------------------------------------------------------------------------------
// Rendered frames, hover, focus, pause

void UQuorvinScreen::OnMasterScreenRendered(UQuorvinRenderer* InRenderer, UTextureRenderTarget2D* MasterScreen, bool bThemeChanged)
{
    if (Renderer != nullptr)
    {
        // These metrics describe the data just rendered and feed the memory estimate below.
        LastRenderMetrics = Renderer->GetLastDataTextureMetrics();
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->OnMasterScreenRendered(InRenderer, MasterScreen, bThemeChanged);
    }
    if (!DebugStats.IsValid())
    {
        return;
    }
    DebugStats->TickTermFrame();
    constexpr double Megabyte = 1048576.0;
    const double Cells = static_cast<double>(LastRenderMetrics.TermSize.X) * LastRenderMetrics.TermSize.Y;
    // Counts 12 plus 16 bytes per cell, then adds 4 bytes per atlas texel below. Example: 125x37 =
    // 4625 cells times 28 bytes is 129500 bytes, about 0.12 MB.
    double Megabytes = Cells * 12.0 / Megabyte + Cells * 16.0 / Megabyte;
    if (Renderer != nullptr)
    {
        for (const UTexture2D* Texture : Renderer->GetFontAtlasTextures())
        {
            if (Texture != nullptr)
            {
                Megabytes += static_cast<double>(Texture->GetSizeX()) * Texture->GetSizeY() * 4.0 / Megabyte;
            }
        }
    }
    FQVDebugStats::Store(DebugStats->TextureSizeMegabytes, static_cast<float>(Megabytes));
}

FQuorvinCell UQuorvinScreen::GetHoveredCell() const
{
    // Returns a default cell when there is no worker.
    return Worker.IsValid() ? Worker->GetHoveredCell() : FQuorvinCell();
}

bool UQuorvinScreen::OnMouseMove_Implementation(FIntPoint Location)
{
    if (Worker.IsValid())
    {
        Worker->EnqueueHoverPosition(Location);
    }
    // Mouse moves are always reported as handled, even with no worker.
    return true;
}

void UQuorvinScreen::ClearMouseHover()
{
    if (Worker.IsValid())
    {
        Worker->EnqueueHoverPosition(FIntPoint(-1, -1));
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->ClearMouseHover();
    }
}

void UQuorvinScreen::OnHoveredCellChanged()
{
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->OnHoveredCellChanged();
    }
}

void UQuorvinScreen::OnTryFocus_Implementation()
{
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        if (Child != nullptr && Child->IsVisible(true))
        {
            Child->Focus();
            return;
        }
    }
}

void UQuorvinScreen::ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                          UQuorvinScreenObject* FocusedChildObject)
{
    UQuorvinWidget* Widget = ParentWidget.Get();
    if (CallingChild != nullptr && Widget != nullptr)
    {
        // The window title follows the child that reports the focus.
        Widget->SetWindowTitle(CallingChild->GetWindowTitle());
    }
}

void UQuorvinScreen::ExtraOnTickPaused_Implementation()
{
    if (Worker.IsValid())
    {
        // The pause is forwarded to the worker.
        Worker->PauseForIdleTerminal();
    }
}

// -------------------------------------------------------------------------------------------------
// Payloads and renderer getters

void UQuorvinScreen::DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload)
{
    if (Worker.IsValid())
    {
        // Without a worker, the payload is dropped.
        Worker->EnqueuePayload(Payload);
    }
}

void UQuorvinScreen::RequestFontAtlasGlyphDump(TSharedPtr<FQVGlyphDump> Request)
{
    if (Worker.IsValid())
    {
        Worker->RequestGlyphDump(MoveTemp(Request));
    }
}

UTextureRenderTarget2D* UQuorvinScreen::GetMasterScreenTexture() const
{
    // This getter and the ones below return null when there is no renderer.
    return Renderer != nullptr ? Renderer->GetMasterScreenTexture() : nullptr;
}

UTextureRenderTarget2D* UQuorvinScreen::GetScreenOpacityMaskTexture() const
{
    return Renderer != nullptr ? Renderer->GetScreenOpacityMaskTexture() : nullptr;
}

UTexture2D* UQuorvinScreen::GetExtraCellDataTexture() const
{
    return Renderer != nullptr ? Renderer->GetExtraCellDataTexture() : nullptr;
}

UQVDataTexturePack* UQuorvinScreen::GetLastDataTextures() const
{
    return Renderer != nullptr ? Renderer->GetLastDataTextures() : nullptr;
}
