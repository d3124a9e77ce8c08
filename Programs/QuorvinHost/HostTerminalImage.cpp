#include "HostTerminalImage.h"

#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "CellBuffer/QVCellSnapshot.h"
#include "CoreGlobals.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVMasterScreenImage.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QuorvinRenderer.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "UserWidgets/QuorvinWidget.h"

UQuorvinScreen* FHostTerminalImage::GetRootScreen() const
{
    return Widget != nullptr ? Widget->GetRootScreen() : nullptr;
}

FIntPoint FHostTerminalImage::GetAskedSize() const
{
    return Widget != nullptr ? Widget->GetLastParentSize() : FIntPoint(0, 0);
}

UTextureRenderTarget2D* FHostTerminalImage::GetPublishedImage() const
{
    const UQuorvinScreen* Screen = GetRootScreen();
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    return Renderer != nullptr ? Renderer->GetMasterScreenTexture() : nullptr;
}

bool FHostTerminalImage::GetPublishedDataFrame(uint64& OutFrame) const
{
    const UQuorvinScreen* Screen = GetRootScreen();
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    if (Renderer == nullptr || GetPublishedImage() == nullptr)
    {
        return false;
    }
    // The data the image on screen was drawn from: the on-screen chain may hold newer data it has
    // not drawn yet, which a key must not be credited with.
    OutFrame = Renderer->GetPublishedDataFrame();
    return true;
}

bool FHostTerminalImage::ShowsChangesOf(uint64 LastChangeFrame) const
{
    const UQuorvinScreen* Screen = GetRootScreen();
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    // The worker stamps a frame result with the frame of the newest marker it applied, so a
    // result of the change's frame or later holds what was drawn for it.
    uint64 Frame = 0;
    if (!GetPublishedDataFrame(Frame))
    {
        return false;
    }
    // A still screen is current once no chain is in flight. An animated one (a colour-cycling
    // filter, the blinking cursor) always has chains in flight: what a key adds is laid out in the
    // frame of the key and may be drawn in the next, so an image from two frames later shows it.
    return (Frame >= LastChangeFrame && Renderer->GetProcessingChains().Num() == 0) || Frame >= LastChangeFrame + 2;
}

namespace
{
/**
 * The terminal's renderer once its worker is idle, the renderer took the worker's newest result and
 * no render chain is in flight; else null.
 */
const UQuorvinRenderer* FindStillRenderer(const UQuorvinScreen* Screen)
{
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    const TSharedPtr<FQVScreenWorker> Worker = Screen != nullptr ? Screen->GetWorker() : nullptr;
    if (Renderer == nullptr || !Worker.IsValid() || !Worker->IsIdle() || Worker->HasFrameResult() ||
        Renderer->GetProcessingChains().Num() > 0)
    {
        return nullptr;
    }
    return Renderer;
}

/** The chains of Renderer holding data newer than its published image. */
TArray<const UQVRenderChain*> ChainsAheadOfTheImage(const UQuorvinRenderer& Renderer)
{
    TArray<const UQVRenderChain*> Ahead;
    for (const UQVRenderChain* Chain : Renderer.GetRenderChainPool())
    {
        if (Chain != nullptr && Chain->DataTextures != nullptr && Chain->DataTextures->FrameNumber > Renderer.GetPublishedDataFrame())
        {
            Ahead.Add(Chain);
        }
    }
    return Ahead;
}
} // namespace

bool FHostTerminalImage::IsDrawingDone() const
{
    // A chain's first run only prepares its targets, and the on-screen chain may hold data it has
    // not drawn yet: the renderer still owes an image of data newer than the one on screen.
    const UQuorvinRenderer* Renderer = FindStillRenderer(GetRootScreen());
    return Renderer != nullptr && ChainsAheadOfTheImage(*Renderer).Num() == 0;
}

bool FHostTerminalImage::IsDrawingBroken() const
{
    const UQuorvinRenderer* Renderer = FindStillRenderer(GetRootScreen());
    if (Renderer == nullptr)
    {
        return false;
    }
    const TArray<const UQVRenderChain*> Ahead = ChainsAheadOfTheImage(*Renderer);
    return Ahead.Num() > 0 && Ahead.FindByPredicate([](const UQVRenderChain* Chain) { return !Chain->IsBroken(); }) == nullptr;
}

TSharedPtr<FQVCellSnapshot> FHostTerminalImage::RequestCells() const
{
    UQuorvinScreen* Screen = GetRootScreen();
    if (Screen == nullptr || !Screen->GetWorker().IsValid())
    {
        return nullptr;
    }
    TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
    TSharedRef<FQVCellSnapshotPayload> Request = MakeShared<FQVCellSnapshotPayload>(Snapshot, Screen->GetTermTheme_().BGColor);
    Request->RootID = Screen->GetRootID();
    Request->FrameNumber = GFrameCounter.load();
    Screen->GetWorker()->EnqueuePayload(Request);
    return Snapshot;
}

bool FHostTerminalImage::WritePNG(const FString& Path) const
{
    const UQuorvinScreen* Screen = GetRootScreen();
    return QVMasterScreenImage::WritePNG(Screen != nullptr ? Screen->GetRenderer() : nullptr, Path);
}
