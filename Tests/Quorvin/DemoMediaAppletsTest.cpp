// The applets that show media: the video demo with the plugin's sample media library (Content/Media)
// or without a usable one, and the scene capture viewer before and after the world hands it a
// capture. Where an applet has nothing to show, its screen says why.

#include "AppletTestFixture.h"
#include "AppletTestInput.h"
#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "CellBuffer/QVCellSnapshot.h"
#include "Common/QvGameThreadPump.h"
#include "Common/QvScopedTempDir.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/Texture2D.h"
#include "Misc/FileHelper.h"
#include "FileMediaSource.h"
#include "InputCoreTypes.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "Misc/Paths.h"
#include "ScreenObjects/Apps/QVImageViewerApp.h"
#include "ScreenObjects/Apps/QVSceneCaptureViewerApp.h"
#include "UserWidgets/QuorvinMediaLibrary.h"

#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
const TCHAR* const SampleLibraryPath = TEXT("/Quorvin/Media/DT_Quorvin_MediaLibrary.DT_Quorvin_MediaLibrary");
// 60 x 15 cells of 10 x 20: the notices' titles fit on one line.
const FIntPoint Size(600, 300);

UDataTable* LoadSampleLibrary()
{
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    return LoadObject<UDataTable>(nullptr, SampleLibraryPath);
}
} // namespace

class DemoMediaAppletsTest : public FQVAppletTest
{
protected:
    /** The terminal's visible text after a few frames at Size, rows joined by line feeds. */
    std::string ShownText()
    {
        Frames(3, Size);
        TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
        TSharedRef<FQVCellSnapshotPayload> Request = MakeShared<FQVCellSnapshotPayload>(Snapshot, FLinearColor::Black);
        Request->RootID = Screen->GetRootID();
        Worker->EnqueuePayload(Request);
        Frame(Size);
        EXPECT_TRUE(Snapshot->bReady.load()) << "served by the frame that carried it";
        std::string Text;
        for (int32 Index = 0; Index < Snapshot->Glyphs.Num(); ++Index)
        {
            const int32 Glyph = Snapshot->Glyphs[Index];
            Text.push_back(Glyph >= 32 && Glyph < 127 ? static_cast<char>(Glyph) : '?');
            if ((Index + 1) % Snapshot->Columns == 0)
            {
                Text.push_back('\n');
            }
        }
        return Text;
    }

    /** A media library of one row, filled by Fill. */
    UDataTable* MakeLibrary(TFunctionRef<void(FQuorvinMediaLibrary&)> Fill)
    {
        UDataTable* Library = NewObject<UDataTable>(Widget);
        FString Error;
        EXPECT_TRUE(Library->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinMediaLibrary", "Rows": [ { "Name": "Media" } ] })"),
                                                       TEXT("DemoMediaAppletsLibrary"), Error))
            << TCHAR_TO_UTF8(*Error);
        Fill(*Library->FindRow<FQuorvinMediaLibrary>(FName(TEXT("Media")), TEXT("DemoMediaAppletsTest")));
        return Library;
    }

    FQuorvinVideoSource MakeVideo(const FString& Path, bool bWithTexture)
    {
        UFileMediaSource* Source = NewObject<UFileMediaSource>(Widget);
        Source->SetFilePath(Path);
        FQuorvinVideoSource Video;
        Video.MediaSource = Source;
        Video.MediaTexture = bWithTexture ? NewObject<UMediaTexture>(Widget) : nullptr;
        return Video;
    }
};

// The plugin's sample media: the two pictures and the video the script writes, loaded by their asset
// paths through the table; the video is one the media player plays.
TEST_F(DemoMediaAppletsTest, TheSampleMediaLibraryHoldsTwoPicturesAndAVideoThePlayerOpens)
{
    UDataTable* Library = LoadSampleLibrary();
    ASSERT_NE(Library, nullptr);
    Widget->SetMediaLibraryDataTable(Library);
    ASSERT_EQ(Widget->GetAllImageNamesInMediaLibrary(), (TArray<FName>{FName(TEXT("TestCard")), FName(TEXT("NightHills"))}));
    for (const FName Name : Widget->GetAllImageNamesInMediaLibrary())
    {
        UTexture2D* Texture = Widget->GetImageFromMediaLibrary(Name);
        ASSERT_NE(Texture, nullptr) << TCHAR_TO_UTF8(*Name.ToString());
        EXPECT_EQ(Texture->GetSizeX(), 160);
        EXPECT_EQ(Texture->GetSizeY(), 100);
        std::set<uint32> Colours;
        const FColor* Pixels = static_cast<const FColor*>(Texture->GetPlatformData()->Mips[0].BulkData.LockReadOnly());
        for (int32 Index = 0; Index < 160 * 100; ++Index)
        {
            Colours.insert(Pixels[Index].ToPackedARGB());
        }
        Texture->GetPlatformData()->Mips[0].BulkData.Unlock();
        EXPECT_GE(Colours.size(), 8u) << "a picture, not a fill: " << TCHAR_TO_UTF8(*Name.ToString());
    }
    ASSERT_EQ(Widget->GetAllVideoNamesInMediaLibrary(), TArray<FName>{FName(TEXT("HillsFlight"))});
    const FQuorvinVideoSource& Video = Widget->GetVideoFromMediaLibrary(FName(TEXT("HillsFlight")));
    ASSERT_NE(Video.MediaTexture, nullptr);
    const UFileMediaSource* Source = Cast<UFileMediaSource>(Video.MediaSource);
    ASSERT_NE(Source, nullptr);
    EXPECT_EQ(Source->FilePath, FPaths::Combine(FString(QV_CONTENT_DIR), TEXT("Media"), TEXT("QuorvinHillsFlight.avi")));
    UMediaPlayer* Player = NewObject<UMediaPlayer>(Widget);
    Player->PlayOnOpen = false;
    ASSERT_TRUE(Player->OpenSource(Video.MediaSource));
    EXPECT_EQ(Player->GetVideoDimensions(), FIntPoint(128, 80));
    EXPECT_FLOAT_EQ(Player->GetVideoFrameRate(), 16.0f);
    Player->Close();
}

// Each reason the video demo has nothing to show is said on its screen; a picture or a video that
// plays takes the notice away.
TEST_F(DemoMediaAppletsTest, TheVideoDemoSaysOnItsScreenWhyItShowsNothing)
{
    const FString SampleVideo = FPaths::Combine(FString(QV_CONTENT_DIR), TEXT("Media"), TEXT("QuorvinHillsFlight.avi"));
    UTexture2D* Picture = UTexture2D::CreateTransient(8, 4);
    struct FCase
    {
        const char* Name;
        UDataTable* Library;
        const char* Shown;
        /** A key that brings a picture, after which no notice shows; none when Key is not valid. */
        FKey Key;
    };
    const FCase Cases[] = {
        {"no library", nullptr, "NO MEDIA LIBRARY", FKey()},
        {"an empty library", MakeLibrary([](FQuorvinMediaLibrary&) {}), "THE MEDIA LIBRARY IS EMPTY", FKey()},
        {"pictures only", MakeLibrary([Picture](FQuorvinMediaLibrary& Row) { Row.ImageMap.Add(FName(TEXT("Card")), Picture); }),
         "NO VIDEO", EKeys::Left},
        {"a video without its texture",
         MakeLibrary([&](FQuorvinMediaLibrary& Row) { Row.VideoMap.Add(FName(TEXT("Clip")), MakeVideo(SampleVideo, false)); }),
         "THE VIDEO COULD NOT BE PLAYED", FKey()},
        {"a video whose file is missing",
         MakeLibrary([&](FQuorvinMediaLibrary& Row) { Row.VideoMap.Add(FName(TEXT("Clip")), MakeVideo(SampleVideo + TEXT(".gone"), true)); }),
         "THE VIDEO COULD NOT BE PLAYED", FKey()},
        {"a video that plays",
         MakeLibrary([&](FQuorvinMediaLibrary& Row) { Row.VideoMap.Add(FName(TEXT("Clip")), MakeVideo(SampleVideo, true)); }), nullptr,
         FKey()},
    };
    for (const FCase& Case : Cases)
    {
        Widget->SetMediaLibraryDataTable(Case.Library);
        UQVImageViewerApp* App = OpenApp<UQVImageViewerApp>(TEXT("VideoDemo"));
        ASSERT_NE(App, nullptr) << Case.Name;
        const std::string Text = ShownText();
        if (Case.Shown != nullptr)
        {
            EXPECT_NE(Text.find(Case.Shown), std::string::npos) << Case.Name << ":\n" << Text;
        }
        else
        {
            for (const FCase& Other : Cases)
            {
                EXPECT_TRUE(Other.Shown == nullptr || Text.find(Other.Shown) == std::string::npos) << Case.Name << ":\n" << Text;
            }
            ASSERT_NE(App->GetImageElem()->GetMediaPlayer(), nullptr);
            EXPECT_TRUE(App->GetImageElem()->GetMediaPlayer()->HasNativePlayer()) << "the video plays";
        }
        if (Case.Key.IsValid())
        {
            EXPECT_TRUE(FQVHookCaller::Press(App, Key(Case.Key)));
            const std::string After = ShownText();
            EXPECT_EQ(After.find(Case.Shown), std::string::npos) << Case.Name << ": the picture shows instead\n" << After;
            EXPECT_GT(App->GetImageElem()->GetColorsToDraw().Num(), 0) << Case.Name;
        }
        EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::C, true)));
        ASSERT_TRUE(App->IsOrphan());
    }
}

// A video file whose header and stream are sound opens, but one cut short after its header holds
// no frame: the player reaches the end without a picture, and the screen says so instead of
// staying black.
TEST_F(DemoMediaAppletsTest, TheVideoDemoSaysWhenAVideoThatOpenedGivesNoPicture)
{
    TArray<uint8> Sample;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(
        Sample, *FPaths::Combine(FString(QV_CONTENT_DIR), TEXT("Media"), TEXT("QuorvinHillsFlight.avi"))));
    ASSERT_GT(Sample.Num(), 400);
    TArray<uint8> Header;
    Header.Append(Sample.GetData(), 400);
    const FString CutShort = UTF8_TO_TCHAR((QvTest::ProcessTempDir() + "qv_video_header_only_" + std::to_string(getpid()) + ".avi").c_str());
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Header, *CutShort));

    Widget->SetMediaLibraryDataTable(
        MakeLibrary([&](FQuorvinMediaLibrary& Row) { Row.VideoMap.Add(FName(TEXT("Clip")), MakeVideo(CutShort, true)); }));
    UQVImageViewerApp* App = OpenApp<UQVImageViewerApp>(TEXT("VideoDemo"));
    ASSERT_NE(App, nullptr);
    const UMediaPlayer* Player = App->GetImageElem()->GetMediaPlayer();
    ASSERT_NE(Player, nullptr);
    ASSERT_TRUE(Player->HasNativePlayer()) << "the header opens";
    // The playback thread gets to the end in its own time, and the element opens the video again
    // whenever its rectangle changes, as at the terminal's first layout: an end seen before that
    // belongs to a playback the screen no longer shows. So the frames run until the notice is on
    // the screen; the limit only ends a hang.
    std::string Text;
    const bool bShown = QvTest::PumpGameThreadUntil(
        [&] {
            Text = ShownText();
            return Text.find("THE VIDEO COULD NOT BE PLAYED") != std::string::npos;
        },
        60.0);
    EXPECT_TRUE(bShown) << Text;
    EXPECT_TRUE(Player->HasPlaybackReachedEnd());
    EXPECT_EQ(Player->GetFramesDelivered(), 0);
    // The notice wraps where the file's path (of any length) leaves it: read as one line.
    std::string Flowing;
    for (const char Character : Text)
    {
        const bool bBlank = Character == ' ' || Character == '\n';
        if (!bBlank || (!Flowing.empty() && Flowing.back() != ' '))
        {
            Flowing += bBlank ? ' ' : Character;
        }
    }
    EXPECT_NE(Flowing.find("holds no picture that could be decoded"), std::string::npos) << Text;
    std::remove(TCHAR_TO_UTF8(*CutShort));
}

// Outside a world nothing hands the viewer a capture, and its screen says so; once one is handed
// over the notice goes and the element shows the capture's target.
TEST_F(DemoMediaAppletsTest, TheSceneCaptureViewerSaysItHasNoCaptureUntilOneIsHandedOver)
{
    UQVSceneCaptureViewerApp* App = OpenApp<UQVSceneCaptureViewerApp>(TEXT("SceneCaptureViewer"));
    ASSERT_NE(App, nullptr);
    const std::string Before = ShownText();
    EXPECT_NE(Before.find("NO SCENE CAPTURE"), std::string::npos) << Before;
    EXPECT_NE(Before.find("AddSceneCapture2D"), std::string::npos) << "what it needs\n" << Before;

    USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>(Widget);
    Widget->AddSceneCapture2D(Capture);
    ASSERT_EQ(App->GetSceneCapture(), Capture) << "the widget hands it to the focused applet";
    EXPECT_EQ(Capture->TextureTarget, App->GetRenderTarget());
    const std::string After = ShownText();
    EXPECT_EQ(After.find("NO SCENE CAPTURE"), std::string::npos) << After;
    EXPECT_EQ(App->ImageElem->GetImageSource(), EQVImageSource::SceneCapture);
}
