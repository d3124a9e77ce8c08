#include "HostTerminal.h"

#include "CoreGlobals.h"
#include "Debug/QVMasterScreenImage.h"
#include "Engine/World.h"
#include "HostTerminalScene.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QuorvinRenderer.h"
#include "RenderingThread.h"
#include "HostTerminalWidget.h"
#include "Blueprint/UserWidget.h"

FHostTerminal::~FHostTerminal()
{
    if (Widget != nullptr)
    {
        // Draws still queued for the render chains' targets finish before the targets go.
        FlushRenderingCommands();
        Widget->RemoveFromParent();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
    }
}

bool FHostTerminal::Start(APlayerController* Player, const TArray<FString>& Apps, FString& OutError)
{
    Widget = CreateWidget<UQuorvinHostTerminalWidget>(Player);
    if (Widget == nullptr)
    {
        OutError = TEXT("the terminal widget could not be made");
        return false;
    }
    Widget->AddToRoot();
    Widget->TermThemesDataTable = UQuorvinWidget::LoadDefaultTermThemesDataTable();
    if (Widget->TermThemesDataTable == nullptr)
    {
        OutError = TEXT("the default themes table could not be loaded");
        return false;
    }
    Widget->SetStartupApps(Apps);
    // Constructing the Slate widget initialises the terminal: registries, themes, root screen.
    Widget->AddToViewport(0);
    const UQuorvinScreen* Screen = Widget->GetRootScreen();
    if (Cast<UQuorvinHostTerminalScreen>(Screen) == nullptr || !Screen->GetWorker().IsValid() || Screen->GetRenderer() == nullptr)
    {
        OutError = TEXT("the root screen could not be made with its worker and renderer");
        return false;
    }
    StartFrame = GFrameCounter.load();
    return true;
}

UQuorvinHostTerminalScreen* FHostTerminal::GetScreen() const
{
    return Widget != nullptr ? Cast<UQuorvinHostTerminalScreen>(Widget->GetRootScreen()) : nullptr;
}

UTextureRenderTarget2D* FHostTerminal::GetPublishedImage() const
{
    const UQuorvinHostTerminalScreen* Screen = GetScreen();
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    return Renderer != nullptr ? Renderer->GetMasterScreenTexture() : nullptr;
}

bool FHostTerminal::IsImageCurrent() const
{
    const UQuorvinHostTerminalScreen* Screen = GetScreen();
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    const UQVRenderChain* Chain = Renderer != nullptr ? Renderer->GetLastRenderedChain() : nullptr;
    // The worker stamps a frame result with the frame of the newest marker it applied, so a
    // result of the change's frame or later holds what was drawn for it.
    const uint64 LastChangeFrame = FMath::Max(StartFrame, Widget->GetLastInputFrame());
    return Chain != nullptr && Chain->DataTextures != nullptr && Chain->DataTextures->FrameNumber >= LastChangeFrame &&
           Renderer->GetProcessingChains().Num() == 0 && GetPublishedImage() != nullptr;
}

bool FHostTerminal::WritePNG(const FString& Path) const
{
    const UQuorvinHostTerminalScreen* Screen = GetScreen();
    return QVMasterScreenImage::WritePNG(Screen != nullptr ? Screen->GetRenderer() : nullptr, Path);
}

FString FHostTerminal::Describe() const
{
    const UQuorvinHostTerminalScreen* Screen = GetScreen();
    if (Screen == nullptr)
    {
        return TEXT("no terminal");
    }
    const UQuorvinHostTerminalBox* Focused = Screen->GetBox(Screen->GetFocusedBoxIndex());
    FString Text = FString::Printf(TEXT("terminal %d x %d cells of %d x %d pixels, focused box %s"), Screen->GetTermWidth(),
                                   Screen->GetTermHeight(), Screen->GetCellSize().X, Screen->GetCellSize().Y,
                                   Focused != nullptr ? *Focused->GetTitle() : TEXT("none"));
    for (int32 Index = 0; Index < UQuorvinHostTerminalScreen::NumBoxes; ++Index)
    {
        if (const UQuorvinHostTerminalBox* Box = Screen->GetBox(Index))
        {
            Text += FString::Printf(TEXT("; %s typed \"%s\""), *Box->GetTitle(), *Box->GetTypedText().Replace(TEXT("\n"), TEXT("\\n")));
        }
    }
    return Text;
}
