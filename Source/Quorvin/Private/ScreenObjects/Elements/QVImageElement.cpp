// Image element: its size, hooks and settings, and the still sources (a texture, a render target,
// a scene capture) sampled into colours; the video source is in QVImageElementVideo.cpp.

#include "ScreenObjects/Elements/QVImageElement.h"

#include "CellBuffer/Payloads/QVImagePayload.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "Rendering/QVTextureUtils.h"
#include "UserWidgets/QuorvinWidget.h"

UQVImageElement::UQVImageElement() = default;

// -------------------------------------------------------------------------------------------------
// Sizes

FIntPoint UQVImageElement::GetHostCellSize() const
{
    // Falls back to a (1, 2) cell when the element has no parent widget, so sizes can still be
    // computed before it is attached.
    const UQuorvinWidget* Widget = GetParentWidget_();
    return Widget != nullptr ? Widget->GetCellSize() : FIntPoint(1, 2);
}

FIntPoint UQVImageElement::GetAbsoluteSize() const
{
    int32 Width = static_cast<int32>(ScreenRect.Width());
    int32 Height = static_cast<int32>(ScreenRect.Height());
    // Without keeping the proportions the picture is stretched over the whole rectangle.
    if (!bMaintainAspectRatio)
    {
        return FIntPoint(Width, Height);
    }
    // Example with SquarePixel, a 40x10 rectangle and an 8x16 cell: the fit sees 40x20 with an 8x8
    // cell. If it keeps height 20, 10 rows come back; if it returns height 15, 7 rows come back
    // (15 / 2 rounded down).
    FIntPoint CellSize = GetHostCellSize();
    const bool bSquare = ImageStyle == EQuorvinImageStyle::SquarePixel;
    // Two pixel rows per cell row; on a screen rectangle too high for twice its rows in int32 the
    // doubled height stops at the largest int32 (and, where the fit leaves it there, the element
    // keeps the rectangle's height).
    const int32 RectHeight = Height;
    int32 DoubledHeight = Height;
    if (bSquare)
    {
        DoubledHeight = static_cast<int32>(FMath::Min<int64>(static_cast<int64>(Height) * 2, MAX_int32));
        Height = DoubledHeight;
        CellSize.Y /= 2;
    }
    // Each source fits against its own texture; RenderTarget and SceneCapture sources share the
    // render target.
    switch (ImageSource)
    {
    case EQVImageSource::Image:
        TextureUtils::GetAspectFitSize(Width, Height, ImageTexture.Get(), CellSize);
        break;
    case EQVImageSource::RenderTarget:
    case EQVImageSource::SceneCapture:
        TextureUtils::GetAspectFitSize(Width, Height, RenderTarget.Get(), CellSize);
        break;
    case EQVImageSource::Video:
        TextureUtils::GetAspectFitSize(Width, Height, MediaTexture.Get(), CellSize);
        break;
    }
    if (bSquare)
    {
        Height = Height == DoubledHeight ? RectHeight : Height / 2;
    }
    return FIntPoint(Width, Height);
}

bool UQVImageElement::SetHorizontalSizingMode(EQuorvinSizingMode Sizing)
{
    // Resamples only when the base setter returns true, so setting the current mode again costs
    // nothing.
    if (!Super::SetHorizontalSizingMode(Sizing))
    {
        return false;
    }
    Reload();
    return true;
}

bool UQVImageElement::SetVerticalSizingMode(EQuorvinSizingMode Sizing)
{
    if (!Super::SetVerticalSizingMode(Sizing))
    {
        return false;
    }
    Reload();
    return true;
}

// -------------------------------------------------------------------------------------------------
// Hooks

void UQVImageElement::ExtraScreenObjectInit_Implementation()
{
    // Turns the PixelChar_ string into the stored code point; an empty string leaves the code
    // unchanged.
    SetPixelChar(PixelChar_);
}

void UQVImageElement::OnScreenRectChanged_Implementation()
{
    // Every sampled size derives from ScreenRect, so a new rectangle means sampling again.
    Reload();
}

bool UQVImageElement::OnTickStart_Implementation(float DeltaTime)
{
    // A scene capture that captures every frame is resampled on each tick and reported as changed;
    // any other capture resamples only on Reload. Every other source goes to TickVideo, which
    // reports no change unless the source is a video.
    if (ImageSource == EQVImageSource::SceneCapture)
    {
        if (SceneCapture != nullptr && SceneCapture->bCaptureEveryFrame)
        {
            ReloadRenderTarget();
            return true;
        }
        return false;
    }
    return TickVideo();
}

void UQVImageElement::OnRender_Implementation()
{
    // Nothing is drawn while there are no colours, as after Reset or before a video's first
    // recorded frame.
    const TArray<FColor>& Colors = GetColorsToDraw();
    if (Colors.Num() == 0)
    {
        return;
    }
    TSharedRef<FQVImagePayload> Payload = MakePayload<FQVImagePayload>(0, false);
    // The size is in cells as the last sampling left it, not the draw size.
    Payload->Width = ImageSizeInCells.X;
    Payload->Height = ImageSizeInCells.Y;
    Payload->ImageStyle = ImageStyle;
    Payload->Pixels = Colors;
    Payload->PixelChar = PixelChar;
    Payload->TransparencyThreshold = TransparencyThreshold;
    DispatchPayload(Payload);
}

const TArray<FColor>& UQVImageElement::GetColorsToDraw() const
{
    // A video frame is used only when CurrentVideoFrame is a valid index; otherwise Pixels is
    // used, and Reset empties it.
    if (ImageSource == EQVImageSource::Video && VideoFrames.IsValidIndex(CurrentVideoFrame))
    {
        return VideoFrames[CurrentVideoFrame];
    }
    return Pixels;
}

// -------------------------------------------------------------------------------------------------
// Loading

void UQVImageElement::LoadImageFromTexture(UTexture2D* _ImageTexture)
{
    if (_ImageTexture == nullptr)
    {
        return;
    }
    // The player has to be closed before ResetAllPointers, which clears MediaPlayer without
    // closing it.
    ReleaseMediaPlayer();
    ResetAllPointers();
    ImageTexture = _ImageTexture;
    ImageSource = EQVImageSource::Image;
    // Without a parent widget the texture is only stored; a later Reload, such as from a screen
    // rectangle change, samples it.
    if (GetParentWidget_() != nullptr)
    {
        SampleTexture();
    }
}

bool UQVImageElement::LoadImageFromMediaLibrary(FName ImageName)
{
    // Returns false for a None name, a missing widget or an unknown image, and in each of these
    // cases leaves the current source as it was.
    if (ImageName.IsNone())
    {
        return false;
    }
    const UQuorvinWidget* Widget = GetParentWidget_();
    UTexture2D* Texture = Widget != nullptr ? Widget->GetImageFromMediaLibrary(ImageName) : nullptr;
    if (Texture == nullptr)
    {
        return false;
    }
    LoadImageFromTexture(Texture);
    return true;
}

void UQVImageElement::LoadRenderTarget(UTextureRenderTarget2D* _RenderTarget)
{
    if (_RenderTarget == nullptr)
    {
        return;
    }
    ReleaseMediaPlayer();
    ResetAllPointers();
    ImageSource = EQVImageSource::RenderTarget;
    RenderTarget = _RenderTarget;
    if (GetParentWidget_() != nullptr)
    {
        SampleRenderTarget();
    }
}

void UQVImageElement::LoadSceneCapture(USceneCaptureComponent2D* _SceneCapture)
{
    if (_SceneCapture == nullptr)
    {
        return;
    }
    ReleaseMediaPlayer();
    ResetAllPointers();
    ImageSource = EQVImageSource::SceneCapture;
    SceneCapture = _SceneCapture;
    if (GetParentWidget_() != nullptr)
    {
        // The target is read from the capture here and again in ReloadSceneCapture, so a target
        // assigned after loading is picked up on reload.
        RenderTarget = SceneCapture->TextureTarget;
        SampleRenderTarget();
    }
}

// -------------------------------------------------------------------------------------------------
// Settings

void UQVImageElement::SetImageStyle(EQuorvinImageStyle _ImageStyle)
{
    // Setting the current style or the END value does nothing.
    if (_ImageStyle == ImageStyle || _ImageStyle == EQuorvinImageStyle::END)
    {
        return;
    }
    // Only a switch into or out of SquarePixel resamples, since that style samples twice the rows;
    // other switches only redraw.
    const bool bSquareChanged = _ImageStyle == EQuorvinImageStyle::SquarePixel || ImageStyle == EQuorvinImageStyle::SquarePixel;
    ImageStyle = _ImageStyle;
    if (bSquareChanged)
    {
        Reload();
    }
    MarkRenderDirty();
}

void UQVImageElement::CycleImageStyle()
{
    // Cycles RectanglePixel, SquarePixel, SingleChar, RandomChar, then back; any other value
    // restarts at RectanglePixel.
    switch (ImageStyle)
    {
    case EQuorvinImageStyle::RectanglePixel:
        SetImageStyle(EQuorvinImageStyle::SquarePixel);
        break;
    case EQuorvinImageStyle::SquarePixel:
        SetImageStyle(EQuorvinImageStyle::SingleChar);
        break;
    case EQuorvinImageStyle::SingleChar:
        SetImageStyle(EQuorvinImageStyle::RandomChar);
        break;
    default:
        SetImageStyle(EQuorvinImageStyle::RectanglePixel);
        break;
    }
}

FString UQVImageElement::GetImageStyleString() const
{
    switch (ImageStyle)
    {
    case EQuorvinImageStyle::RectanglePixel:
        return TEXT("RectanglePixel");
    case EQuorvinImageStyle::SquarePixel:
        return TEXT("SquarePixel");
    case EQuorvinImageStyle::SingleChar:
        return TEXT("SingleChar");
    case EQuorvinImageStyle::RandomChar:
        return TEXT("RandomChar");
    default:
        // Any value outside the four styles is named "END".
        return TEXT("END");
    }
}

void UQVImageElement::SetPixelChar(const FString& _PixelChar)
{
    if (_PixelChar.IsEmpty())
    {
        return;
    }
    // Only the first code point counts: "AB" sets the code of 'A'.
    SetPixelCharCode(static_cast<int32>(_PixelChar.ToCodePoints()[0]));
}

void UQVImageElement::SetPixelCharCode(int32 _PixelChar)
{
    if (_PixelChar == PixelChar)
    {
        return;
    }
    PixelChar = _PixelChar;
    // A new code resamples only in SingleChar style; in other styles it is just stored and goes
    // into later payloads.
    if (ImageStyle == EQuorvinImageStyle::SingleChar)
    {
        Reload();
    }
}

void UQVImageElement::SetMaintainAspectRatio(bool bSet)
{
    if (bSet == bMaintainAspectRatio)
    {
        return;
    }
    bMaintainAspectRatio = bSet;
    Reload();
}

// -------------------------------------------------------------------------------------------------
// Sampling

void UQVImageElement::ScaleForStyle(int32& Width, int32& Height, TArray<FColor>& OutColors,
                                    const TFunctionRef<void(int32&, int32&, TArray<FColor>&, FIntPoint)>& Scale) const
{
    // Square pixels put two pixel rows into each cell row. The scaler gets double the rows and
    // half the cell height, and the row count it returns is halved back. Example: 10 rows sample
    // as 20; if the scaler returns 15, Height ends at 7.
    const FIntPoint CellSize = GetHostCellSize();
    if (ImageStyle == EQuorvinImageStyle::SquarePixel)
    {
        Height *= 2;
        Scale(Width, Height, OutColors, FIntPoint(CellSize.X, CellSize.Y / 2));
        Height /= 2;
    }
    else
    {
        Scale(Width, Height, OutColors, CellSize);
    }
}

void UQVImageElement::SampleTexture()
{
    // Earlier pixels and video state are cleared first, so a failed scale leaves nothing to draw.
    Reset();
    UTexture2D* Texture = ImageTexture;
    // The texture must be non-null; both callers check it. Settings change only when the texture
    // isn't already VectorDisplacementmap without sRGB. In that case it is switched to that
    // format, made linear with no mips and rebuilt for sampling; all three settings are restored
    // and the texture rebuilt afterwards.
    const bool bChangeSettings = !(Texture->CompressionSettings == TC_VectorDisplacementmap && !Texture->SRGB);
    const TextureCompressionSettings OldCompression = Texture->CompressionSettings;
    const bool bOldSRGB = Texture->SRGB;
    const TextureMipGenSettings OldMipGen = Texture->MipGenSettings;
    if (bChangeSettings)
    {
        Texture->CompressionSettings = TC_VectorDisplacementmap;
        Texture->SRGB = false;
        Texture->MipGenSettings = TMGS_NoMipmaps;
        Texture->UpdateResource();
    }
    const FIntPoint Size = GetAbsoluteSize();
    int32 Width = Size.X;
    int32 Height = Size.Y;
    ScaleForStyle(Width, Height, Pixels, [this, Texture](int32& W, int32& H, TArray<FColor>& Out, FIntPoint CellSize) {
        TextureUtils::ScaleTextureToColorArray(Texture, W, H, Out, bMaintainAspectRatio, CellSize, 0);
    });
    if (bChangeSettings)
    {
        Texture->CompressionSettings = OldCompression;
        Texture->SRGB = bOldSRGB;
        Texture->MipGenSettings = OldMipGen;
        Texture->UpdateResource();
    }
    // The width and height as the scaler left them become the drawn size in cells.
    ImageSizeInCells = FIntPoint(Width, Height);
    MarkRenderDirty();
}

void UQVImageElement::SampleRenderTarget()
{
    // Clears earlier state like SampleTexture does, so an empty result leaves nothing to draw.
    Reset();
    const FIntPoint Size = GetAbsoluteSize();
    int32 Width = Size.X;
    int32 Height = Size.Y;
    UTextureRenderTarget2D* Target = RenderTarget;
    ScaleForStyle(Width, Height, Pixels, [this, Target](int32& W, int32& H, TArray<FColor>& Out, FIntPoint CellSize) {
        TextureUtils::ScaleRenderTargetToColorArray(Target, W, H, Out, bMaintainAspectRatio, CellSize);
    });
    ImageSizeInCells = FIntPoint(Width, Height);
    MarkRenderDirty();
}

void UQVImageElement::Reload()
{
    // Resamples whichever source is current; each Reload variant checks its own preconditions.
    switch (ImageSource)
    {
    case EQVImageSource::Image:
        ReloadImage();
        break;
    case EQVImageSource::RenderTarget:
        ReloadRenderTarget();
        break;
    case EQVImageSource::SceneCapture:
        ReloadSceneCapture();
        break;
    case EQVImageSource::Video:
        ReloadVideo();
        break;
    }
}

void UQVImageElement::ReloadImage()
{
    if (ImageSource == EQVImageSource::Image && ImageTexture != nullptr && GetParentWidget_() != nullptr)
    {
        SampleTexture();
    }
}

void UQVImageElement::ReloadRenderTarget()
{
    // Serves both RenderTarget and SceneCapture sources; like the other reloads, it needs a parent
    // widget.
    if ((ImageSource == EQVImageSource::RenderTarget || ImageSource == EQVImageSource::SceneCapture) && RenderTarget != nullptr &&
        GetParentWidget_() != nullptr)
    {
        SampleRenderTarget();
    }
}

void UQVImageElement::ReloadSceneCapture()
{
    if (ImageSource == EQVImageSource::SceneCapture && SceneCapture != nullptr && GetParentWidget_() != nullptr)
    {
        // Takes the capture's target again in case it changed since loading.
        RenderTarget = SceneCapture->TextureTarget;
        ReloadRenderTarget();
    }
}

void UQVImageElement::Reset()
{
    // Clears the sampled pixels and all video recording and replay state, but not the source
    // references, the player or the style settings.
    Pixels.Empty();
    VideoFrames.Empty();
    RecordedVideoBytes = 0;
    ImageSizeInCells = FIntPoint(0, 0);
    bReplayingVideo = false;
    CurrentVideoFrame = 0;
    ReplayStartTime = 0.0;
    VideoDuration = 0.0;
    VideoFramesSeen = 0;
    MarkRenderDirty();
}

void UQVImageElement::ResetAllPointers()
{
    // Only the references are dropped; the media player is not closed here, so callers run
    // ReleaseMediaPlayer first.
    ImageTexture = nullptr;
    RenderTarget = nullptr;
    SceneCapture = nullptr;
    MediaPlayer = nullptr;
    MediaTexture = nullptr;
}
