/*
 * Plays named frame sets, each an inner overlay of hidden images placed inside one root overlay.
 * AddFrameSet builds a set's Slate objects and stores the set by value in FrameSetMap.
 * PlayFrameSet adds its name to PlayingFrameSets, and NativeTick then advances each listed set.
 * Play, Stop and Advance work on the copy in the map; a positive PlayTime ends a set's display
 * once its total time reaches that value.
 */
#include "UserWidgets/QVFramesAnimWidget.h"

#include "UserWidgets/QVTextureImages.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SOverlay.h"

void FQuorvinFrameSet::HideFrames()
{
    QVTextureImages::HideAll(Images);
}

void FQuorvinFrameSet::ShowFrame(int32 Index)
{
    HideFrames();
    // A PlayTime of zero or less means no limit. Example: with PlayTime 2 and TimeBetweenFrames
    // 0.5, the first frame change after 2 seconds leaves every image hidden.
    if (PlayTime > 0.0f && TotalTime >= PlayTime)
    {
        return;
    }
    if (Images.IsValidIndex(Index) && Images[Index].IsValid())
    {
        CurrentFrame = Index;
        Images[Index]->SetVisibility(EVisibility::Visible);
    }
}

void FQuorvinFrameSet::Play()
{
    bPaused = false;
    // Play does not reset TotalTime, so once PlayTime has run out it shows nothing until Stop
    // rewinds the set.
    ShowFrame(CurrentFrame);
    if (SetOverlay.IsValid())
    {
        SetOverlay->SetVisibility(EVisibility::Visible);
    }
}

void FQuorvinFrameSet::Stop()
{
    // Stop rewinds every counter and hides the set; the set stays in the map and can be played
    // again.
    CurrentFrame = 0;
    FrameTime = 0.0f;
    TotalTime = 0.0f;
    HideFrames();
    if (SetOverlay.IsValid())
    {
        SetOverlay->SetVisibility(EVisibility::Hidden);
    }
}

void FQuorvinFrameSet::Advance(float DeltaTime)
{
    if (bPaused)
    {
        return;
    }
    TotalTime += DeltaTime;
    FrameTime += DeltaTime;
    // FrameTime restarts at 0 after each step, so one call moves at most one frame, however large
    // the delta.
    if (FrameTime < TimeBetweenFrames)
    {
        return;
    }
    // Without looping the last frame is shown again on each step: 3 frames play as 0, 1, 2, 2, 2.
    int32 Next = CurrentFrame;
    if (Images.IsValidIndex(CurrentFrame + 1))
    {
        Next = CurrentFrame + 1;
    }
    else if (bLoop)
    {
        Next = 0;
    }
    ShowFrame(Next);
    FrameTime = 0.0f;
}

void FQuorvinFrameSet::ReleaseSlate()
{
    SetOverlay.Reset();
    Images.Empty();
    Brushes.Empty();
}

UQVFramesAnimWidget::UQVFramesAnimWidget()
{
    SetIsFocusable(false);
    SetVisibility(ESlateVisibility::Visible);
}

TSharedRef<SWidget> UQVFramesAnimWidget::RebuildWidget()
{
    if (!RootOverlay.IsValid())
    {
        RootOverlay = SNew(SOverlay);
    }
    return RootOverlay.ToSharedRef();
}

void UQVFramesAnimWidget::NativePreConstruct()
{
    Super::NativePreConstruct();
}

void UQVFramesAnimWidget::AddFrameSet(FQuorvinFrameSet AnimData)
{
    // A set with no frames, no name, or added before the root overlay exists is dropped without a
    // message.
    if (!RootOverlay.IsValid() || AnimData.Frames.Num() == 0 || AnimData.Name.IsNone())
    {
        return;
    }
    // AnimData is a by-value copy. Its overlay and images are built here, and the copy stored in
    // the map shares the same Slate widgets through the shared pointers.
    AnimData.SetOverlay = SNew(SOverlay).Visibility(EVisibility::Hidden);
    for (UTexture2D* Frame : AnimData.Frames)
    {
        if (TSharedPtr<SImage> Image = QVTextureImages::MakeImage(Frame, AnimData.Brushes))
        {
            AnimData.Images.Add(Image);
            AnimData.SetOverlay->AddSlot()[Image.ToSharedRef()];
        }
    }
    RootOverlay->AddSlot()[AnimData.SetOverlay.ToSharedRef()];
    // Every texture of the set is appended, including any that MakeImage turned down.
    FrameStore.Append(AnimData.Frames);
    // Stop hides the new set and zeroes its counters before it is stored.
    AnimData.Stop();
    FrameSetMap.Add(AnimData.Name, AnimData);
}

void UQVFramesAnimWidget::PlayFrameSet(FName FrameSetName)
{
    if (FQuorvinFrameSet* Set = FrameSetMap.Find(FrameSetName))
    {
        PlayingFrameSets.Add(FrameSetName);
        Set->Play();
    }
}

void UQVFramesAnimWidget::PauseFrameSet(FName FrameSetName)
{
    if (FQuorvinFrameSet* Set = FrameSetMap.Find(FrameSetName))
    {
        // A paused set stays in PlayingFrameSets; Advance returns early, so its current frame
        // stays visible.
        Set->bPaused = true;
    }
}

void UQVFramesAnimWidget::StopFrameSet(FName FrameSetName)
{
    if (FQuorvinFrameSet* Set = FrameSetMap.Find(FrameSetName))
    {
        PlayingFrameSets.Remove(FrameSetName);
        Set->Stop();
    }
}

void UQVFramesAnimWidget::HideAllFrameSets()
{
    for (auto& Entry : FrameSetMap)
    {
        if (Entry.Value.SetOverlay.IsValid())
        {
            Entry.Value.SetOverlay->SetVisibility(EVisibility::Hidden);
        }
    }
}

void UQVFramesAnimWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    for (const FName& Name : PlayingFrameSets)
    {
        // Names whose set is no longer in the map are skipped.
        if (FQuorvinFrameSet* Set = FrameSetMap.Find(Name))
        {
            Set->Advance(InDeltaTime);
        }
    }
}

void UQVFramesAnimWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    Super::ReleaseSlateResources(bReleaseChildren);
    if (!bReleaseChildren)
    {
        return;
    }
    // A full release drops the root overlay, every set's Slate objects and the map itself, so sets
    // must be added again after a rebuild.
    RootOverlay.Reset();
    FrameStore.Empty();
    for (auto& Entry : FrameSetMap)
    {
        Entry.Value.ReleaseSlate();
    }
    FrameSetMap.Empty();
}
