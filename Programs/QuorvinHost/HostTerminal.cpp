#include "HostTerminal.h"

#include "CoreGlobals.h"
#include "Debug/QVMasterScreenImage.h"
#include "Engine/World.h"
#include "HostTerminalScene.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QuorvinRenderer.h"
#include "RenderingThread.h"
#include "UserWidgets/QuorvinWidget.h"

bool RouteKeyToFocusedScreenObject(UQuorvinWidget& Widget, const FQVKeyEvent& KeyEvent, bool bKeyUp)
{
    UQuorvinScreenObject* Focused = Widget.GetFocusedScreenObject();
    if (Focused == nullptr)
    {
        return false;
    }
    return bKeyUp ? Focused->ReceiveKeyUp(KeyEvent, false) : Focused->ReceiveKeyDown(KeyEvent, nullptr);
}

FHostTerminal::~FHostTerminal()
{
    if (Widget != nullptr)
    {
        // Draws still queued for the render chains' targets finish before the targets go.
        FlushRenderingCommands();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
    }
}

bool FHostTerminal::Start(UWorld* World, FString& OutError)
{
    // The widget's outer is the world, so the renderer finds a world to draw in.
    Widget = NewObject<UQuorvinWidget>(World);
    Widget->AddToRoot();
    Widget->TermThemesDataTable = UQuorvinWidget::LoadDefaultTermThemesDataTable();
    if (Widget->TermThemesDataTable == nullptr)
    {
        OutError = TEXT("the default themes table could not be loaded");
        return false;
    }
    Widget->BuildRegistries();
    Screen = Cast<UQuorvinHostTerminalScreen>(Widget->CreateRootScreen(UQuorvinHostTerminalScreen::StaticClass()));
    if (Screen == nullptr || !Screen->GetWorker().IsValid() || Screen->GetRenderer() == nullptr)
    {
        OutError = TEXT("the root screen could not be made with its worker and renderer");
        return false;
    }
    Screen->BuildScene();
    LastChangeFrame = GFrameCounter.load();
    return true;
}

void FHostTerminal::Tick(float DeltaSeconds, const FIntPoint& PixelSize)
{
    if (Screen != nullptr)
    {
        Screen->RootTick(DeltaSeconds, PixelSize, EQuorvinFontScalingMode::Fixed);
    }
}

bool FHostTerminal::HandleKey(const FQVKeyEvent& KeyEvent, bool bKeyUp)
{
    if (Widget == nullptr || !RouteKeyToFocusedScreenObject(*Widget, KeyEvent, bKeyUp))
    {
        return false;
    }
    LastChangeFrame = GFrameCounter.load();
    return true;
}

UTextureRenderTarget2D* FHostTerminal::GetPublishedImage() const
{
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    return Renderer != nullptr ? Renderer->GetMasterScreenTexture() : nullptr;
}

bool FHostTerminal::IsImageCurrent() const
{
    const UQuorvinRenderer* Renderer = Screen != nullptr ? Screen->GetRenderer() : nullptr;
    const UQVRenderChain* Chain = Renderer != nullptr ? Renderer->GetLastRenderedChain() : nullptr;
    // The worker stamps a frame result with the frame of the newest marker it applied, so a
    // result of the change's frame or later holds what was drawn for it.
    return Chain != nullptr && Chain->DataTextures != nullptr && Chain->DataTextures->FrameNumber >= LastChangeFrame &&
           Renderer->GetProcessingChains().Num() == 0 && GetPublishedImage() != nullptr;
}

bool FHostTerminal::WritePNG(const FString& Path) const
{
    return QVMasterScreenImage::WritePNG(Screen != nullptr ? Screen->GetRenderer() : nullptr, Path);
}

FString FHostTerminal::Describe() const
{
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
