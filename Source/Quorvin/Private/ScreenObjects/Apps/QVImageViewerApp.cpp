#include "ScreenObjects/Apps/QVImageViewerApp.h"

#include "InputCoreTypes.h"
#include "ScreenObjects/Elements/QVImageElement.h"
#include "UserWidgets/QuorvinMediaLibrary.h"
#include "UserWidgets/QuorvinWidget.h"

UQVImageViewerApp::UQVImageViewerApp()
{
    CmdName = FName(TEXT("VideoDemo"));
    AppName = TEXT("Video Demo");
    AppDescription = TEXT("Demo of a video file rendering to term cells.");
    AuthorName = TEXT("HALVEX");
}

void UQVImageViewerApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    ImageElem = NewObject<UQVImageElement>(this);
    AddScreenObject(ImageElem, 0, false);
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr)
    {
        return;
    }
    ImageNames = Widget->GetAllImageNamesInMediaLibrary();
    VideoNames = Widget->GetAllVideoNamesInMediaLibrary();
    if (!VideoNames.IsEmpty())
    {
        const FQuorvinVideoSource& Video = Widget->GetVideoFromMediaLibrary(VideoNames[0]);
        ImageElem->LoadVideo(Video.MediaSource, Video.MediaTexture);
        ImageElem->SetMaintainAspectRatio(false);
        ImageElem->SetImageStyle(EQuorvinImageStyle::RandomChar);
    }
}

void UQVImageViewerApp::DisplayImage(UTexture2D* Texture)
{
    if (Texture == nullptr || ImageElem == nullptr)
    {
        return;
    }
    ImageElem->LoadImageFromTexture(Texture);
    if (ImageElem->GetImageStyle() != EQuorvinImageStyle::RandomChar)
    {
        ImageElem->SetImageStyle(EQuorvinImageStyle::RandomChar);
        ImageElem->MarkRenderDirty();
    }
}

bool UQVImageViewerApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    if (KeyEvent.Key == EKeys::Up)
    {
        if (ImageElem != nullptr)
        {
            const int32 Next = (static_cast<int32>(ImageElem->GetImageStyle()) + 1) % static_cast<int32>(EQuorvinImageStyle::END);
            ImageElem->SetImageStyle(static_cast<EQuorvinImageStyle>(Next));
        }
        return true;
    }
    if (KeyEvent.Key == EKeys::A)
    {
        if (ImageElem != nullptr)
        {
            ImageElem->SetMaintainAspectRatio(!ImageElem->GetMaintainAspectRatio());
        }
        return true;
    }
    if (KeyEvent.Key == EKeys::Right)
    {
        if (!VideoNames.IsValidIndex(VideoIndex))
        {
            VideoIndex = 0;
        }
        if (!VideoNames.IsEmpty() && Widget != nullptr && ImageElem != nullptr)
        {
            const FQuorvinVideoSource& Video = Widget->GetVideoFromMediaLibrary(VideoNames[VideoIndex]);
            ImageElem->LoadVideo(Video.MediaSource, Video.MediaTexture);
            ++VideoIndex;
        }
        return true;
    }
    if (KeyEvent.Key == EKeys::Left)
    {
        if (!ImageNames.IsValidIndex(ImageIndex))
        {
            ImageIndex = 0;
        }
        if (!ImageNames.IsEmpty() && Widget != nullptr)
        {
            DisplayImage(Widget->GetImageFromMediaLibrary(ImageNames[ImageIndex]));
            ++ImageIndex;
        }
        return true;
    }
    return false;
}
