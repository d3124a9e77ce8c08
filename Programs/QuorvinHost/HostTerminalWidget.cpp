/*
 * Tracks which handled keys each engine frame received and hosts either the plugin's start-up
 * applets or the demonstration scene on its root screen. The key handlers stamp LastInputFrame
 * with the current frame. Handled key-downs and characters also queue that frame with their entry
 * time. TakeKeysEnteredBy later drains the entries whose frame is at or before a given data frame.
 * Background images and videos both go through ShowMediaInBackground, which swaps out the old
 * media widget only after the new one has opened.
 */
#include "HostTerminalWidget.h"

#include "CoreGlobals.h"
#include "HAL/PlatformTime.h"
#include "HostBackgroundMedia.h"
#include "HostTerminalScene.h"

UQuorvinHostTerminalWidget::UQuorvinHostTerminalWidget() = default;

void UQuorvinHostTerminalWidget::ShowDemonstrationScene()
{
    bDemonstrationScene = true;
    // The class takes effect only before the widget builds its root screen, so this must run
    // before construction.
    ScreenClass = UQuorvinHostTerminalScreen::StaticClass();
    ClearStartupApps();
}

FReply UQuorvinHostTerminalWidget::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    // Read before the base handler runs, so the entry time leaves out the handling itself.
    const double EntrySeconds = FPlatformTime::Seconds();
    LastInputFrame = GFrameCounter.load();
    return NoteKey(Super::NativeOnKeyDown(InGeometry, InKeyEvent), EntrySeconds);
}

FReply UQuorvinHostTerminalWidget::NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    // Releases move the frame stamp but are never queued for TakeKeysEnteredBy.
    LastInputFrame = GFrameCounter.load();
    return Super::NativeOnKeyUp(InGeometry, InKeyEvent);
}

FReply UQuorvinHostTerminalWidget::NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent)
{
    const double EntrySeconds = FPlatformTime::Seconds();
    LastInputFrame = GFrameCounter.load();
    return NoteKey(Super::NativeOnKeyChar(InGeometry, InCharEvent), EntrySeconds);
}

FReply UQuorvinHostTerminalWidget::NoteKey(FReply Reply, double EntrySeconds)
{
    // Keys nothing took (a lone modifier) change nothing an image could show.
    if (Reply.IsEventHandled())
    {
        PendingKeys.Add(TPair<uint64, double>(LastInputFrame, EntrySeconds));
    }
    return Reply;
}

TArray<double> UQuorvinHostTerminalWidget::TakeKeysEnteredBy(uint64 DataFrame)
{
    TArray<double> Taken;
    // Index advances only when nothing was removed, because RemoveAt shifts the next entry into
    // the same slot. For example, frames [3, 5, 4] with DataFrame 4 return the times of 3 and 4,
    // in order, and leave 5.
    for (int32 Index = 0; Index < PendingKeys.Num();)
    {
        if (PendingKeys[Index].Key <= DataFrame)
        {
            Taken.Add(PendingKeys[Index].Value);
            PendingKeys.RemoveAt(Index);
        }
        else
        {
            ++Index;
        }
    }
    return Taken;
}

void UQuorvinHostTerminalWidget::OnAllAppsClosed_Implementation()
{
    if (!bDemonstrationScene)
    {
        Super::OnAllAppsClosed_Implementation();
    }
    else if (UQuorvinHostTerminalScreen* Screen = Cast<UQuorvinHostTerminalScreen>(GetRootScreen()))
    {
        // Rebuilds the scene on the same root screen, with no applets reopened.
        Screen->BuildScene();
    }
}

bool UQuorvinHostTerminalWidget::DisplayImageInBackground_Implementation(const FString& ImagePath)
{
    return ShowMediaInBackground(ImagePath, false);
}

bool UQuorvinHostTerminalWidget::PlayVideoInBackground_Implementation(const FString& VideoPath)
{
    return ShowMediaInBackground(VideoPath, true);
}

bool UQuorvinHostTerminalWidget::ShowMediaInBackground(const FString& Path, bool bLoop)
{
    UQuorvinHostBackgroundMedia* Media = CreateWidget<UQuorvinHostBackgroundMedia>(GetOwningPlayer());
    // On failure the previous background stays in place and keeps showing.
    if (Media == nullptr || !Media->Open(Path, bLoop))
    {
        return false;
    }
    RemoveBackgroundImageOrVideo();
    BackgroundImageOrVideoWidget = Media;
    // Behind the terminal's own slot (Z order 0).
    AddWidgetToOverlay(Media, -1);
    return true;
}
