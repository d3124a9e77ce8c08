/*
 * An applet that shows the terminal's media library on an image element. Initialisation collects
 * the library's image and video names, then either starts the first video or explains in a notice
 * why it cannot. PlayVideo and DisplayImage switch what the element shows and keep
 * PlayingVideoName and bPlaybackFailureShown in step. Each tick watches the playing video for a
 * file that opens but gives no picture. Right steps through the videos, Left through the images,
 * Up changes the drawing style and A toggles the aspect ratio.
 */
#include "ScreenObjects/Apps/QVImageViewerApp.h"

#include "InputCoreTypes.h"
#include "MediaPlayer.h"
#include "QVAppNotice.h"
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
    NoticeElem = QVAppNotice::Add(this);
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget != nullptr)
    {
        ImageNames = Widget->GetAllImageNamesInMediaLibrary();
        VideoNames = Widget->GetAllVideoNamesInMediaLibrary();
    }
    // The checks run from the widest case to the narrowest: no widget or table, then an empty
    // library, then images only.
    if (Widget == nullptr || Widget->GetMediaLibraryDataTable() == nullptr)
    {
        QVAppNotice::Show(NoticeElem, TEXT("NO MEDIA LIBRARY"),
                          TEXT("The video demo plays the videos and shows the images of its terminal's media library (the "
                               "terminal widget's MediaLibraryDataTable). This terminal has none."));
    }
    else if (VideoNames.IsEmpty() && ImageNames.IsEmpty())
    {
        QVAppNotice::Show(NoticeElem, TEXT("THE MEDIA LIBRARY IS EMPTY"),
                          TEXT("The video demo plays the videos and shows the images of its terminal's media library. This "
                               "terminal's holds none."));
    }
    else if (VideoNames.IsEmpty())
    {
        QVAppNotice::Show(NoticeElem, TEXT("NO VIDEO"),
                          TEXT("The media library holds no video. Left shows its images one after another, Up changes how "
                               "they are drawn."));
    }
    else
    {
        PlayVideo(*Widget, VideoNames[0]);
        // A video fills the element stretched, drawn in the RandomChar style.
        ImageElem->SetMaintainAspectRatio(false);
        ImageElem->SetImageStyle(EQuorvinImageStyle::RandomChar);
    }
}

void UQVImageViewerApp::PlayVideo(const UQuorvinWidget& Widget, FName VideoName)
{
    // Cleared first, so that a failed attempt leaves no video name behind for the tick to watch.
    PlayingVideoName = NAME_None;
    bPlaybackFailureShown = false;
    const FQuorvinVideoSource& Video = Widget.GetVideoFromMediaLibrary(VideoName);
    // A missing source or texture stops here with a notice that names the video.
    if (Video.MediaSource == nullptr || Video.MediaTexture == nullptr)
    {
        QVAppNotice::Show(NoticeElem, TEXT("THE VIDEO COULD NOT BE PLAYED"),
                          FString::Printf(TEXT("The media library's video '%s' lacks its media source or its media texture."),
                                          *VideoName.ToString()));
        return;
    }
    ImageElem->LoadVideo(Video.MediaSource, Video.MediaTexture);
    // The player opens its file at once: one without a playback thread could not open it.
    const UMediaPlayer* Player = ImageElem->GetMediaPlayer();
    if (Player == nullptr || !Player->HasNativePlayer())
    {
        QVAppNotice::Show(NoticeElem, TEXT("THE VIDEO COULD NOT BE PLAYED"),
                          FString::Printf(TEXT("The media library's video '%s' (%s) could not be opened; the log says why."),
                                          *VideoName.ToString(), *Video.MediaSource->GetUrl()));
        return;
    }
    // Only a video that opened is recorded, which turns on the checks in OnTickStart, and any
    // earlier notice is hidden.
    PlayingVideoName = VideoName;
    QVAppNotice::Hide(NoticeElem);
}

bool UQVImageViewerApp::OnTickStart_Implementation(float DeltaTime)
{
    const UMediaPlayer* Player = ImageElem != nullptr ? ImageElem->GetMediaPlayer() : nullptr;
    // There is nothing to watch while an image is shown or when no video opened.
    if (PlayingVideoName.IsNone() || Player == nullptr)
    {
        return false;
    }
    // A file can open (its header and stream are sound) and still give nothing: its frames do not
    // decode, or there are none. The end reached with no frame handed over, or the player stopped
    // on a decoding error, would otherwise leave a black screen that says nothing.
    const bool bNoPicture = Player->HasPlaybackReachedEnd() && Player->GetFramesDelivered() == 0;
    const bool bStopped = Player->GetState() == EMediaState::Error;
    // bPlaybackFailureShown makes the notice appear once per failure instead of on every tick.
    if (!bPlaybackFailureShown && (bNoPicture || bStopped))
    {
        bPlaybackFailureShown = true;
        QVAppNotice::Show(NoticeElem, TEXT("THE VIDEO COULD NOT BE PLAYED"),
                          FString::Printf(bStopped ? TEXT("The media library's video '%s' (%s) stopped on a decoding error; the log says why.")
                                                   : TEXT("The media library's video '%s' (%s) holds no picture that could be decoded."),
                                          *PlayingVideoName.ToString(), *Player->GetUrl()));
    }
    else if (bPlaybackFailureShown && !bStopped && Player->GetFramesDelivered() > 0)
    {
        // A frame handed over after the end was seen: the video does show.
        bPlaybackFailureShown = false;
        QVAppNotice::Hide(NoticeElem);
    }
    // Returns false in every case; the tick only updates the notice.
    return false;
}

void UQVImageViewerApp::DisplayImage(UTexture2D* Texture)
{
    if (Texture == nullptr || ImageElem == nullptr)
    {
        return;
    }
    ImageElem->LoadImageFromTexture(Texture);
    // Showing an image ends the watch on the video, so the video's failure notice cannot reappear
    // over the image.
    PlayingVideoName = NAME_None;
    bPlaybackFailureShown = false;
    QVAppNotice::Hide(NoticeElem);
    // Up may have switched away from RandomChar, so each new image starts in that style again.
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
            // Cycles through the styles below END and wraps to 0 after the last one.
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
        // An index out of range, including one past the last video, restarts at 0; with two videos
        // and an index starting at 0, presses play 0, 1, 0, 1 and so on.
        if (!VideoNames.IsValidIndex(VideoIndex))
        {
            VideoIndex = 0;
        }
        if (!VideoNames.IsEmpty() && Widget != nullptr && ImageElem != nullptr)
        {
            PlayVideo(*Widget, VideoNames[VideoIndex]);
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
            // DisplayImage ignores a null texture, yet the index still moves on.
            DisplayImage(Widget->GetImageFromMediaLibrary(ImageNames[ImageIndex]));
            ++ImageIndex;
        }
        return true;
    }
    return false;
}
