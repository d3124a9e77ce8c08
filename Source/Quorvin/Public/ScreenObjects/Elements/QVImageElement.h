#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "QVImageElement.generated.h"

class UMediaPlayer;
class UMediaSource;
class UMediaTexture;
class USceneCaptureComponent2D;
class UTexture2D;
class UTextureRenderTarget2D;

UENUM(BlueprintType)
enum class EQVImageSource : uint8
{
    Image = 0,
    RenderTarget = 1,
    SceneCapture = 2,
    Video = 3,
};

/**
 * Shows a picture in terminal cells: a texture, a render target, a scene capture (through its
 * texture target) or a video played into a media texture. The source is sampled into colours at
 * the element's size in cells once per load or reload (for a video: once per frame while it plays,
 * recording the frames, which are replayed in a loop once it has stopped), and each render hands
 * the colours to an image payload.
 *
 * A video recording is bounded by a frame count and a memory budget; when either is reached the
 * recording ends there (logged), the player is closed and the recorded frames are replayed.
 *
 * The implementation is split: QVImageElement.cpp (size, hooks, settings, the still sources and
 * their sampling) and QVImageElementVideo.cpp (the video: player, recording and replay).
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Element that displays an image or video."))
class QUORVIN_API UQVImageElement : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVImageElement();

    /** Recording bounds of a video, by default. */
    static constexpr int32 DefaultMaxVideoFrames = 3600;
    static constexpr int64 DefaultMaxVideoBytes = 256ll * 1024 * 1024;

    // ---------------------------------------------------------------------------------------------
    // Fields.
protected:
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Image")
    EQVImageSource ImageSource = EQVImageSource::Image;
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Image")
    FIntPoint ImageSizeInCells = FIntPoint(-1, -1);
    UPROPERTY(Category = "Quorvin|Image")
    TArray<FColor> Pixels;
    /** Recorded video frames, in order. */
    TArray<TArray<FColor>> VideoFrames;
    UPROPERTY(Category = "Quorvin|Image")
    bool bReplayingVideo = false;
    UPROPERTY(Category = "Quorvin|Image")
    int32 CurrentVideoFrame = 0;
    UPROPERTY(Category = "Quorvin|Image")
    double ReplayStartTime = 0.0;
    UPROPERTY(Category = "Quorvin|Image")
    double VideoDuration = 0.0;
    UPROPERTY(Category = "Quorvin|Image")
    double PauseTime = 0.0;
    UPROPERTY(Category = "Quorvin|Image")
    int32 VideoFramesSeen = 0;
    UPROPERTY(Category = "Quorvin|Image")
    TObjectPtr<UTexture2D> ImageTexture;
    UPROPERTY(Category = "Quorvin|Image")
    TObjectPtr<UTextureRenderTarget2D> RenderTarget;
    UPROPERTY(Instanced, Category = "Quorvin|Image")
    TObjectPtr<USceneCaptureComponent2D> SceneCapture;
    UPROPERTY(Category = "Quorvin|Image")
    TObjectPtr<UMediaPlayer> MediaPlayer;
    UPROPERTY(Category = "Quorvin|Image")
    TObjectPtr<UMediaTexture> MediaTexture;

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Image", meta = (ExposeOnSpawn = "true"))
    EQuorvinImageStyle ImageStyle = EQuorvinImageStyle::SquarePixel;
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Image", meta = (ExposeOnSpawn = "true"))
    FString PixelChar_ = TEXT("@");

protected:
    UPROPERTY(Category = "Quorvin|Image")
    int32 PixelChar = 64;
    UPROPERTY(EditAnywhere, Category = "Quorvin|Image", meta = (ToolTip = "Any dark black/grey below this threshold will be considered transparent"))
    FColor TransparencyThreshold = FColor(0, 0, 0, 255);
    UPROPERTY(Category = "Quorvin|Image")
    bool bCenterHorizontal = true;
    UPROPERTY(Category = "Quorvin|Image")
    bool bCenterVertical = true;
    /** On, the element shrinks to its source's proportions inside its rectangle (the alignment
        places it there); off, the picture is stretched over the whole rectangle. */
    UPROPERTY(Category = "Quorvin|Image")
    bool bMaintainAspectRatio = true;
    UPROPERTY(Category = "Quorvin|Image")
    bool bLoopVideo = true;
    UPROPERTY(Category = "Quorvin|Image")
    bool bSceneCaptureEveryFrame = true;

    // ---------------------------------------------------------------------------------------------
    // Overrides.
public:
    virtual bool SetHorizontalSizingMode(EQuorvinSizingMode Sizing) override;
    virtual bool SetVerticalSizingMode(EQuorvinSizingMode Sizing) override;
    virtual FIntPoint GetAbsoluteSize() const override;

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnScreenRectChanged_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void ExtraOnTickPaused_Implementation() override;
    virtual void OnRender_Implementation() override;

    // ---------------------------------------------------------------------------------------------
    // Loading and settings.
public:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void LoadImageFromTexture(UTexture2D* _ImageTexture);
    /** Shows the host widget's media-library image of that name; false (keeping the picture) without one. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    bool LoadImageFromMediaLibrary(FName ImageName);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void LoadRenderTarget(UTextureRenderTarget2D* _RenderTarget);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void LoadSceneCapture(USceneCaptureComponent2D* _SceneCapture);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void LoadVideo(UMediaSource* _MediaSource, UMediaTexture* _MediaTexture);
    /** Plays the host widget's media-library video of that name; false (keeping the picture) when the
        library has no such entry or it lacks its media source or texture. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    bool LoadVideoFromMediaLibrary(FName VideoName);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    bool MediaPlayerIsStopped() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetImageStyle(EQuorvinImageStyle _ImageStyle);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void CycleImageStyle();
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    EQuorvinImageStyle GetImageStyle() const { return ImageStyle; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    FString GetImageStyleString() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetPixelChar(const FString& _PixelChar);
    /** The native form with the glyph code itself (named apart: reflected functions are not overloaded). */
    void SetPixelCharCode(int32 _PixelChar);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetMaintainAspectRatio(bool bSet);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    bool GetMaintainAspectRatio() const { return bMaintainAspectRatio; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetCenterHorizontal(bool bSet) { bCenterHorizontal = bSet; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetCenterVertical(bool bSet) { bCenterVertical = bSet; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetLoopVideo(bool bSet) { bLoopVideo = bSet; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetTransparencyThreshold(const FColor& ThresholdColor) { TransparencyThreshold = ThresholdColor; }

    /** Bounds of a video recording: at most MaxFrames frames and MaxBytes bytes of colours. */
    void SetVideoRecordingLimits(int32 MaxFrames, int64 MaxBytes);

    // Read access for hosts and tests.
    EQVImageSource GetImageSource() const { return ImageSource; }
    FIntPoint GetImageSizeInCells() const { return ImageSizeInCells; }
    const TArray<FColor>& GetPixels() const { return Pixels; }
    int32 GetNumVideoFrames() const { return VideoFrames.Num(); }
    int32 GetCurrentVideoFrame() const { return CurrentVideoFrame; }
    bool IsReplayingVideo() const { return bReplayingVideo; }
    UMediaPlayer* GetMediaPlayer() const { return MediaPlayer; }
    UTextureRenderTarget2D* GetRenderTarget() const { return RenderTarget; }
    int32 GetPixelChar() const { return PixelChar; }
    /** The colours the next render draws: the current video frame, or the still picture. */
    const TArray<FColor>& GetColorsToDraw() const;

protected:
    void Reload();
    void ReloadImage();
    void ReloadRenderTarget();
    void ReloadSceneCapture();
    void ReloadVideo();
    void Reset();
    void ResetAllPointers();

private:
    /** The host widget's cell size in pixels; (1, 2) without a widget. */
    FIntPoint GetHostCellSize() const;
    /** Samples the texture, the render target or the media texture at the element's size. */
    void SampleTexture();
    void SampleRenderTarget();
    /** Scales through Scale at W x H (W x 2H with half-height cells for SquarePixel); H comes back in cells. */
    void ScaleForStyle(int32& Width, int32& Height, TArray<FColor>& OutColors,
                       const TFunctionRef<void(int32&, int32&, TArray<FColor>&, FIntPoint)>& Scale) const;
    /** Closes and drops the element's media player, so that it stops decoding. */
    void ReleaseMediaPlayer();
    /** Closes the media player and keeps it, so that the video counts as stopped. */
    void CloseMediaPlayer();
    /** The video's tick: plays on after a pause, records while playing, replays once stopped; true when the picture changed. */
    bool TickVideo();
    /** Records the media texture's current frame; false when nothing was recorded. */
    bool RecordVideoFrame(double Now);

    int32 MaxVideoFrames = DefaultMaxVideoFrames;
    int64 MaxVideoBytes = DefaultMaxVideoBytes;
    int64 RecordedVideoBytes = 0;
};
