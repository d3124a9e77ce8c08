#include "HostTerminalWidget.h"

#include "CoreGlobals.h"
#include "HostTerminalScene.h"

UQuorvinHostTerminalWidget::UQuorvinHostTerminalWidget() = default;

void UQuorvinHostTerminalWidget::ShowDemonstrationScene()
{
    bDemonstrationScene = true;
    ScreenClass = UQuorvinHostTerminalScreen::StaticClass();
    ClearStartupApps();
}

FReply UQuorvinHostTerminalWidget::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    LastInputFrame = GFrameCounter.load();
    return Super::NativeOnKeyDown(InGeometry, InKeyEvent);
}

FReply UQuorvinHostTerminalWidget::NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    LastInputFrame = GFrameCounter.load();
    return Super::NativeOnKeyUp(InGeometry, InKeyEvent);
}

FReply UQuorvinHostTerminalWidget::NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent)
{
    LastInputFrame = GFrameCounter.load();
    return Super::NativeOnKeyChar(InGeometry, InCharEvent);
}

void UQuorvinHostTerminalWidget::OnAllAppsClosed_Implementation()
{
    if (!bDemonstrationScene)
    {
        Super::OnAllAppsClosed_Implementation();
    }
    else if (UQuorvinHostTerminalScreen* Screen = Cast<UQuorvinHostTerminalScreen>(GetRootScreen()))
    {
        Screen->BuildScene();
    }
}
