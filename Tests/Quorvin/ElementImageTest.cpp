#include "Common/QvGameThreadPump.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Engine/DataTable.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "FileMediaSource.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "RenderingThread.h"
#include "Rendering/QVTextureUtils.h"
#include "RootScreenTestFixture.h"
#include "ScreenObjects/Elements/QVImageElement.h"
#include "Support/TestVideoWriter.h"
#include "UserWidgets/QuorvinMediaLibrary.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace
{
const FColor Red(255, 0, 0);
const FColor Green(0, 255, 0);
const FColor Blue(0, 0, 255);
const FColor White(255, 255, 255);
const FColor Yellow(255, 255, 0);
const FColor OpaqueBlack(0, 0, 0, 255);

// Reaches the element's protected state and hooks without a subclass of its own.
struct FImageElementAccess : UQVImageElement
{
    using UQVImageElement::ImageSource;
    using UQVImageElement::MediaPlayer;
    using UQVImageElement::MediaTexture;
    using UQVImageElement::VideoDuration;
    using UQVImageElement::VideoFrames;
    using UQVImageElement::OnTickStart;
};

template <typename T>
T& Field(UQVImageElement* Element, T UQVImageElement::*Member)
{
    return Element->*Member;
}

bool Tick(UQVImageElement* Element)
{
    bool (UQuorvinScreenObject::*Hook)(float) = &FImageElementAccess::OnTickStart;
    return (Element->*Hook)(1.0f / 60.0f);
}

// A Width x Height texture whose left half is Left and right half Right.
UTexture2D* MakeSplitTexture(int32 Width, int32 Height, FColor Left, FColor Right)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8);
    FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
    FColor* Pixels = static_cast<FColor*>(Bulk.Lock(LOCK_READ_WRITE));
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            Pixels[Y * Width + X] = X < Width / 2 ? Left : Right;
        }
    }
    Bulk.Unlock();
    Texture->UpdateResource();
    return Texture;
}

// Paints a render target's rows: the top half Top, the rest Bottom.
void PaintTarget(UTextureRenderTarget2D* Target, FColor Top, FColor Bottom)
{
    TSharedPtr<FTextureImage> Image = Target->GameThread_GetRenderTargetResource()->GetImage();
    const FLinearColor TopColor(Top);
    const FLinearColor BottomColor(Bottom);
    ENQUEUE_RENDER_COMMAND(PaintTestTarget)([Image, TopColor, BottomColor](FRHICommandListImmediate&) {
        TArray<FLinearColor> Row;
        for (int32 Y = 0; Y < Image->SizeY; ++Y)
        {
            Row.Init(Y < Image->SizeY / 2 ? TopColor : BottomColor, Image->SizeX);
            Image->WriteFloatRow(Y, 0, Image->SizeX, Row.GetData());
        }
    });
}

// The real clock, installed as the test clock, which the test can stop and move on by a time of
// its own: a stopped stretch lasts exactly that long to everything that reads the time, however
// long the machine takes meanwhile. Read from any thread.
class FStoppableClock
{
public:
    void Stop()
    {
        StoppedAt.store(Now());
        bStopped.store(true);
    }
    void Advance(double Seconds) { StoppedAt.store(StoppedAt.load() + Seconds); }
    /** Runs on from where it was stopped. */
    void Resume()
    {
        Offset.store(StoppedAt.load() - Real());
        bStopped.store(false);
    }

private:
    static double Real() { return QvTest::RealSeconds(); }
    double Now() const { return bStopped.load() ? StoppedAt.load() : Real() + Offset.load(); }

    std::atomic<bool> bStopped{false};
    std::atomic<double> StoppedAt{0.0};
    std::atomic<double> Offset{0.0};
    FScopedTestClock Installed{[this] { return Now(); }};
};
} // namespace

// A 20 x 5 terminal of 10 x 20 cells with an image element filling it.
class ElementImage : public FQVRootScreenTest
{
protected:
    void SetUp() override
    {
        FQVRootScreenTest::SetUp();
        Frame();
        Element = NewObject<UQVImageElement>();
        ASSERT_TRUE(Screen->AddScreenObject(Element, 0));
        Element->SetImageStyle(EQuorvinImageStyle::RectanglePixel);
        Frames(2);
        ASSERT_EQ(Screen->GetCellSize(), FIntPoint(10, 20));
    }

    FColor Cell(int32 X, int32 Y) const { return QVRootScreenTest::BackgroundAt(*Result(), X, Y); }

    // Pumps the game thread (the player's frames and events) and runs terminal frames until Done.
    // The time-out only catches a hang (in real time, also while the test's clock stands still).
    bool RunUntil(TFunction<bool()> Done, double TimeoutSeconds = 60.0)
    {
        return QvTest::PumpGameThreadUntil(
            [&]
            {
                Frame();
                return Done();
            },
            TimeoutSeconds);
    }

    void TearDown() override
    {
        if (!VideoPath.IsEmpty())
        {
            std::remove(VideoPath.ToUTF8().c_str());
        }
        FQVRootScreenTest::TearDown();
    }

    // Writes a Width x Height pixel video of Colors (with RightHalf: only their left halves) and
    // returns a file source for it (null on failure).
    UFileMediaSource* WriteVideo(const TArray<FColor>& Colors, int32 FramesPerSecond, const FColor* RightHalf = nullptr,
                                 int32 Width = 40, int32 Height = 20)
    {
        VideoPath = QvTestVideo::TempPath(TEXT(".mkv"));
        FString Error;
        if (!QvTestVideo::WriteSolidColorVideo(VideoPath, Width, Height, Colors, FramesPerSecond, Error, RightHalf))
        {
            ADD_FAILURE() << Error.ToUTF8();
            return nullptr;
        }
        UFileMediaSource* Source = NewObject<UFileMediaSource>(Element);
        Source->SetFilePath(VideoPath);
        return Source;
    }

    UQVImageElement* Element = nullptr;
    FString VideoPath;
};

TEST_F(ElementImage, TextureIsSampledToItsAspectAndDrawnAsCells)
{
    // 40 x 20 pixels seen through 10 x 20 cells are four times wider than high: 20 x 5 cells.
    Element->LoadImageFromTexture(MakeSplitTexture(40, 20, Red, Blue));
    EXPECT_EQ(Element->GetImageSizeInCells(), FIntPoint(20, 5));
    EXPECT_EQ(Element->GetPixels().Num(), 100);
    Frames(2);
    EXPECT_EQ(Cell(0, 0), Red);
    EXPECT_EQ(Cell(9, 4), Red);
    EXPECT_EQ(Cell(11, 0), Blue);
    EXPECT_EQ(Cell(19, 4), Blue);

    // Square pixels sample two pixel rows per cell row, and the way back samples again.
    Element->SetImageStyle(EQuorvinImageStyle::SquarePixel);
    EXPECT_EQ(Element->GetImageSizeInCells(), FIntPoint(20, 5));
    EXPECT_EQ(Element->GetPixels().Num(), 200);
    Element->SetImageStyle(EQuorvinImageStyle::RectanglePixel);
    EXPECT_EQ(Element->GetPixels().Num(), 100);

    // A square picture is half as wide as high in cells: the element shrinks to 10 x 5 inside
    // the terminal and the screen object's alignment places it.
    Element->LoadImageFromTexture(MakeSplitTexture(8, 8, Green, Red));
    EXPECT_EQ(Element->GetImageSizeInCells(), FIntPoint(10, 5));
    Frames(2);
    EXPECT_EQ(QVRootScreenTest::Row(*Result(), 0, 20), ".....##########.....");
    EXPECT_EQ(QVRootScreenTest::Row(*Result(), 4, 20), ".....##########.....");
    EXPECT_EQ(Cell(5, 0), Green);
    EXPECT_EQ(Cell(14, 4), Red);
}

TEST_F(ElementImage, KeepingProportionsFitsThePictureAndLettingGoFillsTheElement)
{
    // Cells of 10 x 20 in a terminal of 20 x 5: a square source kept in proportion is 10 x 5 cells,
    // a source eight times wider than high 20 x 1; let go, each fills all 20 x 5.
    const TArray<FColor> VideoColors = {Red, Green, Blue, White, Red, Green, Blue, White, Red, Green, Blue, White, Red, Green, Blue, White};
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitCustomFormat(80, 10, PF_FloatRGBA, false);
    PaintTarget(Target, Green, Blue);
    UFileMediaSource* Video = WriteVideo(VideoColors, 10, nullptr, 20, 20);
    ASSERT_NE(Video, nullptr);
    struct FCase
    {
        const TCHAR* Name;
        TFunction<void()> Load;
        FIntPoint Kept;
    };
    const FCase Cases[] = {
        {TEXT("picture"), [&] { Element->LoadImageFromTexture(MakeSplitTexture(8, 8, Red, Blue)); }, FIntPoint(10, 5)},
        {TEXT("render target"), [&] { Element->LoadRenderTarget(Target); }, FIntPoint(20, 1)},
        {TEXT("video"), [&] { Element->LoadVideo(Video, NewObject<UMediaTexture>(Element)); }, FIntPoint(10, 5)},
    };
    // Runs frames until the picture shows (a video once it has recorded a frame since its last
    // (re)start) and returns the columns and rows that hold a drawn cell.
    const auto DrawnSize = [&]
    {
        EXPECT_TRUE(RunUntil([&] { return Element->GetColorsToDraw().Num() > 0; }));
        Frames(2);
        FIntPoint Size(0, 0);
        for (int32 Y = 0; Y < 5; ++Y)
        {
            const std::string Row = QVRootScreenTest::Row(*Result(), Y, 20);
            const int32 Drawn = static_cast<int32>(std::count(Row.begin(), Row.end(), '#'));
            Size.X = FMath::Max(Size.X, Drawn);
            Size.Y += Drawn > 0 ? 1 : 0;
        }
        return Size;
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
        Element->SetMaintainAspectRatio(false);
        Case.Load();
        EXPECT_EQ(DrawnSize(), FIntPoint(20, 5));
        EXPECT_EQ(Element->GetImageSizeInCells(), FIntPoint(20, 5));
        Element->SetMaintainAspectRatio(true);
        EXPECT_EQ(DrawnSize(), Case.Kept);
        EXPECT_EQ(Element->GetImageSizeInCells(), Case.Kept);
        Element->SetMaintainAspectRatio(false);
        EXPECT_EQ(DrawnSize(), FIntPoint(20, 5));
    }
}

TEST_F(ElementImage, MediaLibraryEntriesAreLoadedByNameAndMissingOnesKeepThePicture)
{
    // One library row: an image, a playable video and two videos lacking a part.
    UDataTable* Library = NewObject<UDataTable>();
    FString Error;
    ASSERT_TRUE(Library->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinMediaLibrary", "Rows": [ { "Name": "Media" } ] })"),
                                                   TEXT("ElementImageMediaLibrary"), Error))
        << Error.ToUTF8();
    FQuorvinMediaLibrary* Row = Library->FindRow<FQuorvinMediaLibrary>(FName(TEXT("Media")), TEXT("ElementImageTest"));
    ASSERT_NE(Row, nullptr);
    UFileMediaSource* Source = WriteVideo({Red, Green, Blue, White, Red, Green, Blue, White}, 10);
    ASSERT_NE(Source, nullptr);
    UMediaTexture* VideoTexture = NewObject<UMediaTexture>(Element);
    Row->ImageMap.Add(FName(TEXT("Logo")), MakeSplitTexture(40, 20, Red, Blue));
    auto AddVideo = [Row](const TCHAR* Name, UMediaSource* MediaSource, UMediaTexture* MediaTexture) {
        FQuorvinVideoSource& Video = Row->VideoMap.Add(FName(Name));
        Video.MediaSource = MediaSource;
        Video.MediaTexture = MediaTexture;
    };
    AddVideo(TEXT("Intro"), Source, VideoTexture);
    AddVideo(TEXT("NoTexture"), Source, nullptr);
    AddVideo(TEXT("NoSource"), nullptr, VideoTexture);
    Widget->SetMediaLibraryDataTable(Library);

    ASSERT_TRUE(Element->LoadImageFromMediaLibrary(FName(TEXT("Logo"))));
    EXPECT_EQ(Element->GetImageSource(), EQVImageSource::Image);
    EXPECT_EQ(Element->GetImageSizeInCells(), FIntPoint(20, 5));
    const TArray<FColor> Picture = Element->GetPixels();
    ASSERT_EQ(Picture.Num(), 100);

    // None, names the library lacks, an image name asked for as a video and video entries
    // lacking a part all return false and leave the picture as it was.
    const FName Refused[] = {NAME_None, FName(TEXT("Missing")), FName(TEXT("Intro"))};
    for (const FName& Name : Refused)
    {
        EXPECT_FALSE(Element->LoadImageFromMediaLibrary(Name)) << Name.ToString().ToUTF8();
    }
    for (const TCHAR* Name : {TEXT("None"), TEXT("Missing"), TEXT("Logo"), TEXT("NoTexture"), TEXT("NoSource")})
    {
        EXPECT_FALSE(Element->LoadVideoFromMediaLibrary(FName(Name))) << FString(Name).ToUTF8();
    }
    EXPECT_EQ(Element->GetImageSource(), EQVImageSource::Image);
    EXPECT_EQ(Element->GetPixels(), Picture);
    EXPECT_EQ(Element->GetMediaPlayer(), nullptr);
    Frames(2);
    EXPECT_EQ(Cell(0, 0), Red);
    EXPECT_EQ(Cell(19, 4), Blue);

    // Without a host widget nothing is loaded, whatever the name.
    UQVImageElement* Detached = NewObject<UQVImageElement>();
    EXPECT_FALSE(Detached->LoadImageFromMediaLibrary(FName(TEXT("Logo"))));
    EXPECT_FALSE(Detached->LoadVideoFromMediaLibrary(FName(TEXT("Intro"))));
    EXPECT_EQ(Detached->GetImageSource(), EQVImageSource::Image);

    // A library video plays into its own media texture and is recorded.
    ASSERT_TRUE(Element->LoadVideoFromMediaLibrary(FName(TEXT("Intro"))));
    UMediaPlayer* Player = Element->GetMediaPlayer();
    ASSERT_NE(Player, nullptr);
    EXPECT_EQ(Element->GetImageSource(), EQVImageSource::Video);
    EXPECT_EQ(VideoTexture->GetMediaPlayer(), Player);
    ASSERT_TRUE(RunUntil([&] { return Element->GetNumVideoFrames() >= 1; }));
    // A video name the library lacks leaves the playing video alone.
    const int32 Recorded = Element->GetNumVideoFrames();
    EXPECT_FALSE(Element->LoadVideoFromMediaLibrary(FName(TEXT("Missing"))));
    EXPECT_EQ(Element->GetMediaPlayer(), Player);
    EXPECT_EQ(Element->GetImageSource(), EQVImageSource::Video);
    EXPECT_GE(Element->GetNumVideoFrames(), Recorded);
    EXPECT_TRUE(Player->HasNativePlayer());
}

TEST_F(ElementImage, AspectFitFollowsTheHostWidgetsCellSize)
{
    // A theme without a forced cell size at a large font: cells of another shape than 10 x 20.
    ASSERT_TRUE(Screen->LoadTermTheme(FName(TEXT("Free"))));
    Screen->SetFontSize(28);
    Frames(6);
    const FIntPoint Cell = Widget->GetCellSize();
    ASSERT_EQ(Cell, Screen->GetCellSize());
    ASSERT_NE(Cell.Y, 2 * Cell.X) << "the test needs cells that are not twice as tall as wide";

    // A square picture in 200 x 100 cells: exactly the rect with (1, 2) cells, narrower or lower
    // with the theme's cells.
    UQVImageElement* Detached = NewObject<UQVImageElement>();
    Detached->ScreenRect = FQVIntRect(0, 0, 200, 100);
    Element->ScreenRect = FQVIntRect(0, 0, 200, 100);
    UTexture2D* Texture = MakeSplitTexture(64, 64, Red, Blue);
    Element->LoadImageFromTexture(Texture);
    Detached->LoadImageFromTexture(Texture);
    int32 Width = 200;
    int32 Height = 100;
    TextureUtils::GetAspectFitSize(Width, Height, 64, 64, Cell);
    EXPECT_EQ(Element->GetAbsoluteSize(), FIntPoint(Width, Height)) << "cell " << Cell.X << " x " << Cell.Y;
    EXPECT_EQ(Detached->GetAbsoluteSize(), FIntPoint(200, 100));
    EXPECT_NE(Element->GetAbsoluteSize(), Detached->GetAbsoluteSize());
}

TEST(ElementImageDetached, AspectFitWithoutAWidgetUsesTallCells)
{
    // 400 x 100 pixels in 40 x 20 cells of (1, 2): 40 x 5 cells, in both pixel styles.
    UQVImageElement* Element = NewObject<UQVImageElement>();
    Element->ScreenRect = FQVIntRect(0, 0, 40, 20);
    Element->LoadImageFromTexture(MakeSplitTexture(400, 100, Red, Blue));
    EXPECT_EQ(Element->GetAbsoluteSize(), FIntPoint(40, 5));
    Element->SetImageStyle(EQuorvinImageStyle::RectanglePixel);
    EXPECT_EQ(Element->GetAbsoluteSize(), FIntPoint(40, 5));
    // Nothing is sampled without a host widget.
    EXPECT_EQ(Element->GetPixels().Num(), 0);
}

TEST(ElementImageDetached, StylesAndPixelChar)
{
    UQVImageElement* Element = NewObject<UQVImageElement>();
    struct FCase
    {
        EQuorvinImageStyle From;
        EQuorvinImageStyle To;
        const TCHAR* Name;
    };
    const FCase Cases[] = {
        {EQuorvinImageStyle::RectanglePixel, EQuorvinImageStyle::SquarePixel, TEXT("SquarePixel")},
        {EQuorvinImageStyle::SquarePixel, EQuorvinImageStyle::SingleChar, TEXT("SingleChar")},
        {EQuorvinImageStyle::SingleChar, EQuorvinImageStyle::RandomChar, TEXT("RandomChar")},
        {EQuorvinImageStyle::RandomChar, EQuorvinImageStyle::RectanglePixel, TEXT("RectanglePixel")},
    };
    for (const FCase& Case : Cases)
    {
        Element->SetImageStyle(Case.From);
        Element->CycleImageStyle();
        EXPECT_EQ(Element->GetImageStyle(), Case.To);
        EXPECT_EQ(Element->GetImageStyleString(), FString(Case.Name));
    }
    Element->SetImageStyle(EQuorvinImageStyle::END);
    EXPECT_EQ(Element->GetImageStyle(), EQuorvinImageStyle::RectanglePixel);

    EXPECT_EQ(Element->GetPixelChar(), 64);
    Element->SetPixelChar(FString());
    EXPECT_EQ(Element->GetPixelChar(), 64);
    Element->SetPixelChar(FString(TEXT("#xy")));
    EXPECT_EQ(Element->GetPixelChar(), int32('#'));
    EXPECT_EQ(Element->PixelChar_, FString(TEXT("@")));
}

TEST_F(ElementImage, RenderTargetAndSceneCaptureAreDrawn)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitCustomFormat(20, 10, PF_FloatRGBA, false);
    PaintTarget(Target, Green, Blue);
    Element->LoadRenderTarget(Target);
    EXPECT_EQ(Element->GetImageSizeInCells(), FIntPoint(20, 5));
    Frames(2);
    EXPECT_EQ(Cell(0, 0), Green);
    EXPECT_EQ(Cell(19, 4), Blue);

    // A scene capture shows its target; with capture-every-frame each tick samples it again.
    USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>(Element);
    Capture->TextureTarget = Target;
    Element->LoadSceneCapture(Capture);
    EXPECT_EQ(Element->GetRenderTarget(), Target);
    Frames(2);
    EXPECT_EQ(Cell(0, 0), Green);
    Capture->CaptureScene();
    Frames(2);
    EXPECT_EQ(Cell(0, 0), OpaqueBlack);
    EXPECT_EQ(Cell(19, 4), OpaqueBlack);

    Capture->bCaptureEveryFrame = false;
    PaintTarget(Target, Red, Red);
    Frames(2);
    EXPECT_EQ(Cell(0, 0), OpaqueBlack) << "without capture-every-frame the element keeps its picture";
}

TEST_F(ElementImage, VideoIsRecordedWhilePlayingThenReplayed)
{
    const TArray<FColor> Colors = {Red, Green, Blue, White, Red, Green, Blue, White, Red, Green};
    UFileMediaSource* Source = WriteVideo(Colors, 10, &Yellow);
    ASSERT_NE(Source, nullptr);
    UMediaTexture* Texture = NewObject<UMediaTexture>(Element);
    // Installed before the player starts, so that the player and the element read one clock.
    FStoppableClock Clock;

    Element->LoadVideo(Source, Texture);
    UMediaPlayer* First = Element->GetMediaPlayer();
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->GetName().StartsWith(TEXT("QuorvinMediaPlayer_")));
    EXPECT_EQ(First->GetName().Len(), 19 + 32);
    // Loading again makes a fresh player and closes the old one rather than leaving it decoding.
    Element->LoadVideo(Source, Texture);
    UMediaPlayer* Player = Element->GetMediaPlayer();
    EXPECT_NE(Player, First);
    EXPECT_FALSE(First->HasNativePlayer());
    EXPECT_TRUE(Player->IsPlaying());

    ASSERT_TRUE(RunUntil([&] { return Element->GetNumVideoFrames() >= 2; }));
    // A pause of the host's ticking pauses the player; the next tick resumes it and moves the
    // recording's start forward by the pause, 0.3 s on the clock.
    Clock.Stop();
    Element->OnTickPaused();
    EXPECT_TRUE(Player->IsPaused());
    const double StartBefore = Field(Element, &FImageElementAccess::VideoDuration);
    Clock.Advance(0.3);
    Tick(Element);
    Clock.Resume();
    EXPECT_TRUE(Player->IsPlaying());
    EXPECT_NEAR(Field(Element, &FImageElementAccess::VideoDuration) - StartBefore, 0.3, 1e-9);

    ASSERT_TRUE(RunUntil([&] { return Element->IsReplayingVideo(); }));
    EXPECT_TRUE(Element->MediaPlayerIsStopped());
    const int32 Recorded = Element->GetNumVideoFrames();
    EXPECT_GE(Recorded, 2);
    for (const TArray<FColor>& Frame : Field(Element, &FImageElementAccess::VideoFrames))
    {
        // 20 x 5 cells: the left half shows the frame's colour, the right half yellow.
        ASSERT_EQ(Frame.Num(), 100);
        EXPECT_TRUE(Colors.Contains(Frame[0]));
        EXPECT_TRUE(Colors.Contains(Frame[4 * 20 + 8]));
        EXPECT_EQ(Frame[19], Yellow);
        EXPECT_EQ(Frame[4 * 20 + 11], Yellow);
    }
    // The replay walks the recorded frames and shows them, without decoding.
    TSet<int32> Shown;
    RunUntil([&] {
        Shown.Add(Element->GetCurrentVideoFrame());
        return Shown.Num() >= FMath::Min(Recorded, 3);
    });
    EXPECT_GE(Shown.Num(), FMath::Min(Recorded, 3));
    Frame();
    EXPECT_EQ(Cell(0, 0), Element->GetColorsToDraw()[0]);

    // Another source closes the player.
    Element->LoadImageFromTexture(MakeSplitTexture(4, 4, Red, Red));
    EXPECT_FALSE(Player->HasNativePlayer());
    EXPECT_EQ(Element->GetMediaPlayer(), nullptr);
}

TEST_F(ElementImage, VideoRecordingStopsAtItsBudget)
{
    TArray<FColor> Colors;
    for (int32 Index = 0; Index < 30; ++Index)
    {
        Colors.Add(Index % 2 == 0 ? Red : Blue);
    }
    UFileMediaSource* Source = WriteVideo(Colors, 30);
    ASSERT_NE(Source, nullptr);
    UMediaTexture* Texture = NewObject<UMediaTexture>(Element);
    // The clock stands still: each player shows its first frame and plays on, however few frames
    // the terminal gets to run meanwhile, so the video cannot end before the budget is reached.
    FStoppableClock Clock;
    Clock.Stop();

    struct FCase
    {
        int32 MaxFrames;
        int64 MaxBytes;
        int32 Expected;
    };
    // By count; by bytes (a frame of 20 x 5 cells is 400 bytes), a budget of exactly three frames
    // holding three.
    for (const FCase& Case : {FCase{3, 1 << 20, 3}, FCase{100, 1000, 2}, FCase{100, 1200, 3}})
    {
        FLogCapture Log;
        Element->SetVideoRecordingLimits(Case.MaxFrames, Case.MaxBytes);
        Element->LoadVideo(Source, Texture);
        UMediaPlayer* Player = Element->GetMediaPlayer();
        ASSERT_TRUE(RunUntil([&] { return Element->IsReplayingVideo(); }));
        EXPECT_EQ(Element->GetNumVideoFrames(), Case.Expected);
        EXPECT_FALSE(Player->HasNativePlayer()) << "the player is closed once the budget is reached";
        EXPECT_EQ(Log.Count(TEXT("UQVImageElement::OnTickStart() :: Video recording stopped at")), 1);
    }
}

TEST(ElementImageDetached, ReplayIndexFollowsTheRecordedLength)
{
    // 11 frames recorded over 5 seconds: one second into the replay frame 2 shows, and after
    // 5.5 seconds the replay has wrapped to frame 0.
    double Now = 100.0;
    FScopedTestClock Clock([&Now] { return Now; });
    UQVImageElement* Element = NewObject<UQVImageElement>();
    Field(Element, &FImageElementAccess::ImageSource) = EQVImageSource::Video;
    // A player that never opened counts as stopped.
    Field(Element, &FImageElementAccess::MediaPlayer) = NewObject<UMediaPlayer>(Element);
    Field(Element, &FImageElementAccess::MediaTexture) = NewObject<UMediaTexture>(Element);
    Field(Element, &FImageElementAccess::VideoFrames).SetNum(11);
    Field(Element, &FImageElementAccess::VideoDuration) = 95.0;

    EXPECT_TRUE(Tick(Element));
    EXPECT_TRUE(Element->IsReplayingVideo());
    EXPECT_DOUBLE_EQ(Field(Element, &FImageElementAccess::VideoDuration), 5.0);
    struct FStep
    {
        double Time;
        int32 Frame;
    };
    for (const FStep& Step : {FStep{100.5, 1}, FStep{101.0, 2}, FStep{104.99, 9}, FStep{105.5, 0}, FStep{106.0, 2}})
    {
        Now = Step.Time;
        Tick(Element);
        EXPECT_EQ(Element->GetCurrentVideoFrame(), Step.Frame) << "at " << Step.Time;
    }
    // Without looping a stopped video is not replayed.
    UQVImageElement* Still = NewObject<UQVImageElement>();
    Still->SetLoopVideo(false);
    Field(Still, &FImageElementAccess::ImageSource) = EQVImageSource::Video;
    Field(Still, &FImageElementAccess::MediaPlayer) = NewObject<UMediaPlayer>(Still);
    Field(Still, &FImageElementAccess::MediaTexture) = NewObject<UMediaTexture>(Still);
    Field(Still, &FImageElementAccess::VideoFrames).SetNum(3);
    EXPECT_FALSE(Tick(Still));
    EXPECT_FALSE(Still->IsReplayingVideo());
}

TEST_F(ElementImage, SquarePixelsOnAScreenRectangleTallerThanHalfOfInt32KeepItsHeight)
{
    // Two pixel rows per cell row: twice this height does not fit in int32.
    UQVImageElement* Tall = NewObject<UQVImageElement>();
    Tall->SetImageStyle(EQuorvinImageStyle::SquarePixel);
    const int32 Height = 2000000000;
    Tall->UpdateScreenRect(FQVIntRect(0, 0, 10, Height), false);
    EXPECT_EQ(Tall->GetAbsoluteSize(), FIntPoint(10, Height));
}
