/*
 * A blinking-eye widget that stacks one hidden image per texture in EyeFrames inside a single
 * overlay and shows one of them at a time. A blink walks the frames from 0 up to the last and back
 * down, and each return to frame 0 ends one blink. NativeTick drives both the running blink and
 * the random auto-blink: BlinkTimer starts negative, so every wait lasts MinTimeBetweenBlinks plus
 * a random part of RandomTimeBetweenBlinks.
 */
#include "UserWidgets/QVEyeFramesAnimWidget.h"

#include "UserWidgets/QVTextureImages.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SOverlay.h"

#include <cstdlib>

UQVEyeFramesAnimWidget::UQVEyeFramesAnimWidget()
{
    SetIsFocusable(false);
    SetVisibility(ESlateVisibility::Visible);
}

float UQVEyeFramesAnimWidget::Rand01()
{
    // Masking to 15 bits gives 0 to 32767, and dividing by 32767 maps this onto [0, 1] with both
    // ends included.
    return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
}

TSharedRef<SWidget> UQVEyeFramesAnimWidget::RebuildWidget()
{
    // The overlay is made once and reused on every rebuild, so images added earlier stay in it.
    if (!RootOverlay.IsValid())
    {
        RootOverlay = SNew(SOverlay);
    }
    return RootOverlay.ToSharedRef();
}

void UQVEyeFramesAnimWidget::AddEyeFrame(UTexture2D* _EyeFrame)
{
    // Frames can be added only after RebuildWidget has made the overlay.
    if (!RootOverlay.IsValid())
    {
        return;
    }
    if (TSharedPtr<SImage> Image = QVTextureImages::MakeImage(_EyeFrame, Brushes))
    {
        Images.Add(Image);
        RootOverlay->AddSlot()[Image.ToSharedRef()];
    }
}

void UQVEyeFramesAnimWidget::NativePreConstruct()
{
    Super::NativePreConstruct();
    if (!RootOverlay.IsValid())
    {
        return;
    }
    // Children, brushes and images are cleared together, so an index into Images is also the child
    // order. Null textures add no image, so indices can differ from EyeFrames.
    RootOverlay->ClearChildren();
    Brushes.Empty();
    Images.Empty();
    for (UTexture2D* Frame : EyeFrames)
    {
        AddEyeFrame(Frame);
    }
    BlinksRemaining = 0;
    FrameTimer = 0.0f;
    bForward = false;
    // Example: with MinTimeBetweenBlinks 2, RandomTimeBetweenBlinks 3 and a roll of 0.5, the timer
    // starts at -1.5 and reaches 2 after 3.5 seconds.
    BlinkTimer = -Rand01() * RandomTimeBetweenBlinks;
    ShowFrame(0);
}

void UQVEyeFramesAnimWidget::HideAllFrames()
{
    QVTextureImages::HideAll(Images);
}

void UQVEyeFramesAnimWidget::ShowFrame(int32 Index)
{
    HideAllFrames();
    if (Images.IsValidIndex(Index) && Images[Index].IsValid())
    {
        // The direction comes from the change of index, which lets ShowNextFrame keep going the
        // same way; showing the same index again sets it to false.
        bForward = Index > CurrentFrame;
        CurrentFrame = Index;
        Images[Index]->SetVisibility(EVisibility::Visible);
    }
}

void UQVEyeFramesAnimWidget::ShowNextFrame()
{
    // At either end the walk turns back. With 4 images, going forward from 3 gives 4, so frame 2
    // is shown and ShowFrame sets bForward false; going back from 0 gives -1, so frame 1 is shown
    // and bForward becomes true.
    const int32 Next = bForward ? CurrentFrame + 1 : CurrentFrame - 1;
    if (Next >= Images.Num())
    {
        ShowFrame(Images.Num() - 2);
    }
    else
    {
        ShowFrame(Next < 0 ? 1 : Next);
    }
}

void UQVEyeFramesAnimWidget::BlinkEyes(int32 BlinkCount)
{
    ShowFrame(0);
    BlinksRemaining = BlinkCount;
    LastBlinkCount = BlinkCount;
    // ShowFrame(0) set bForward false unless CurrentFrame was negative, so it is forced true here
    // and the first step goes to frame 1.
    bForward = true;
    FrameTimer = 0.0f;
    BlinkTimer = -Rand01() * RandomTimeBetweenBlinks;
}

void UQVEyeFramesAnimWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    // The timer runs during blinks too; BlinkEyes restarted it when the blink began.
    BlinkTimer += InDeltaTime;
    if (BlinksRemaining >= 1)
    {
        FrameTimer += InDeltaTime;
        if (FrameTimer >= TimeBetweenFrames)
        {
            ShowNextFrame();
            FrameTimer = 0.0f;
            // Each arrival at frame 0 counts one blink. With 3 frames, 0 to 1 to 2 to 1 to 0 takes
            // 4 steps, which is 0.2 seconds at a TimeBetweenFrames of 0.05.
            if (CurrentFrame == 0)
            {
                --BlinksRemaining;
            }
        }
    }
    else if (bAutoBlink && BlinkTimer >= MinTimeBetweenBlinks)
    {
        TryAutoBlink();
    }
}

void UQVEyeFramesAnimWidget::TryAutoBlink()
{
    // The wait restarts even when no roll succeeds, so a failed attempt waits a full new interval.
    BlinkTimer = -Rand01() * RandomTimeBetweenBlinks;
    TArray<TPair<int32, float>> Entries;
    for (const auto& Entry : BlinkChanceMap)
    {
        Entries.Add(TPair<int32, float>(Entry.Key, Entry.Value));
    }
    // Counts are tried in ascending order and the first successful roll wins. With {1: 0.5, 2:
    // 0.3}, a single blink happens with 0.5; otherwise a double blink happens with 0.5 × 0.3 =
    // 0.15, but only if the last blink was not a multiple one.
    Entries.Sort([](const TPair<int32, float>& A, const TPair<int32, float>& B) { return A.Key < B.Key; });
    for (const auto& Entry : Entries)
    {
        // A multiple blink never directly follows a multiple blink.
        if ((Entry.Key < 2 || LastBlinkCount < 2) && Rand01() <= Entry.Value)
        {
            BlinkEyes(Entry.Key);
            return;
        }
    }
}

int32 UQVEyeFramesAnimWidget::GetVisibleFrame() const
{
    // Reads the images themselves rather than CurrentFrame and reports the lowest visible index.
    for (int32 Index = 0; Index < Images.Num(); ++Index)
    {
        if (Images[Index].IsValid() && Images[Index]->GetVisibility() == EVisibility::Visible)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

void UQVEyeFramesAnimWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    Super::ReleaseSlateResources(bReleaseChildren);
    // Only a full release drops the overlay and images; Brushes stay until the next
    // NativePreConstruct clears them.
    if (bReleaseChildren)
    {
        RootOverlay.Reset();
        Images.Empty();
    }
}
