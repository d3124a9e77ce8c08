// The demonstration applets opened by their command names from the widget's registry: colour
// bounce, hills, video demo, scene capture viewer, about, app showcase and level select.

#include "AppletTestInput.h"
#include "AppletTestFixture.h"
#include "InputCoreTypes.h"
#include "Logging/LogCapture.h"
#include "ScreenObjects/Apps/QVAboutApp.h"
#include "ScreenObjects/Apps/QVAppShowcaseApp.h"
#include "ScreenObjects/Apps/QVBlankScreenApp.h"
#include "ScreenObjects/Apps/QVColorBounceApp.h"
#include "ScreenObjects/Apps/QVHillsApp.h"
#include "ScreenObjects/Apps/QVImageViewerApp.h"
#include "ScreenObjects/Apps/QVLevelSelectApp.h"
#include "ScreenObjects/Apps/QVSceneCaptureViewerApp.h"
#include "ScreenObjects/Apps/QVStressTestApp.h"
#include "GameFramework/GameUserSettings.h"
#include "Engine/DataTable.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/QVColorBouncer.h"

// The fixture adds nothing of its own; Widget, Screen, Player, World, OpenApp, Frames and Result
// all come from FQVAppletTest.
class DemoAppletsTest : public FQVAppletTest
{
};

TEST_F(DemoAppletsTest, EveryDemonstrationAppletIsRegisteredUnderItsCommandName)
{
    // The registry maps each command name to the applet class it opens; the loop checks that all
    // ten names listed below are present.
    const TMap<FName, UClass*>& Registry = Widget->GetTermAppMap();
    for (const TCHAR* Name : {TEXT("about"), TEXT("AppShowcase"), TEXT("blankscreen"), TEXT("colorbounce"), TEXT("hills"),
                              TEXT("VideoDemo"), TEXT("LevelSelect"), TEXT("rain"), TEXT("SceneCaptureViewer"), TEXT("stest")})
    {
        // Streaming the name into the failure message shows which command is missing.
        EXPECT_TRUE(Registry.Contains(FName(Name))) << TCHAR_TO_UTF8(Name);
    }
}

TEST_F(DemoAppletsTest, ColorBounceStartsWithThreeBlocksAndTakesKeysAndClicks)
{
    UQVColorBounceApp* App = OpenApp<UQVColorBounceApp>(TEXT("colorbounce"));
    ASSERT_NE(App, nullptr);
    UQVColorBouncer* Bouncer = App->GetColorBouncer();
    ASSERT_NE(Bouncer, nullptr);
    // The size is asserted first, so the loops that index 0 to 2 cannot read past the array.
    ASSERT_EQ(Bouncer->GetBouncers().Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // Blocks sit 12 cells apart on row 0, so their x positions are 0, 12 and 24.
        EXPECT_EQ(Bouncer->GetBouncers()[Index].Location, FIntPoint(12 * Index, 0)) << "in a row at the top";
        EXPECT_EQ(Bouncer->GetBouncers()[Index].Velocity, FIntPoint(2, 1)) << "moving down and right";
    }
    for (int32 Press = 0; Press < 3; ++Press)
    {
        // Each Down must report the key as handled; after three presses the step interval must
        // read 4.
        EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Down)));
    }
    EXPECT_EQ(Bouncer->FramesPerStep, 4) << "one step every four frames";
    for (int32 Press = 0; Press < 6; ++Press)
    {
        // Six Up presses from 4 must leave the interval at 0, its floor, rather than going
        // negative.
        EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Up)));
    }
    EXPECT_EQ(Bouncer->FramesPerStep, 0) << "not below every frame";

    // The two frames move the blocks and build their tails, so Tail[0] has a cell that the click
    // below can hit.
    Frames(2);
    // With kill-on-click set, a click on a block removes it; a click elsewhere adds a block, as
    // the next two checks show.
    App->bKillBouncerOnClick = true;
    const FIntPoint OnBlock = Bouncer->GetBouncers()[0].Tail[0].Location;
    EXPECT_TRUE(FQVHookCaller::Click(App, OnBlock, EKeys::LeftMouseButton));
    EXPECT_EQ(Bouncer->GetBouncers().Num(), 2) << "a click on a block removes it";
    // Cell (19, 4) is expected to be empty space here, so the click adds a block and the count
    // goes back to 3.
    EXPECT_TRUE(FQVHookCaller::Click(App, FIntPoint(19, 4), EKeys::LeftMouseButton));
    EXPECT_EQ(Bouncer->GetBouncers().Num(), 3) << "a click on empty space adds one";
    // The second argument to Key marks the press as Ctrl; closing the applet shows as it becoming
    // an orphan.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::C, true)));
    EXPECT_TRUE(App->IsOrphan()) << "Ctrl+C closes it";
}

TEST_F(DemoAppletsTest, HillsScrollEachLayerAtItsSpeedAndANarrowAreaDrawsNoHills)
{
    UQVHillsApp* App = OpenApp<UQVHillsApp>(TEXT("hills"));
    ASSERT_NE(App, nullptr);
    // Layer 0 is the fastest at -100, and layer 3 is the slowest at -5 with a base height of 0.75.
    ASSERT_EQ(App->GetLayers().Num(), 4);
    const float Speeds[4] = {-100.0f, -50.0f, -25.0f, -5.0f};
    const int32 Hills[4] = {5, 4, 3, 4};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        EXPECT_FLOAT_EQ(App->GetLayers()[Index].Speed, Speeds[Index]);
        EXPECT_EQ(App->GetLayers()[Index].Hills.Num(), Hills[Index]);
    }
    EXPECT_FLOAT_EQ(App->GetLayers()[3].BaseHeight, 0.75f) << "clouds high in the sky";
    // 40 x 10 cells.
    Frames(3, FIntPoint(400, 200));
    const float Before = App->GetLayers()[0].Scroll;
    // Thirty frames at sixty frames a second are half a second, so layer 0 moves by -100 × 0.5 =
    // -50 cells.
    Frames(30, FIntPoint(400, 200));
    EXPECT_NEAR(App->GetLayers()[0].Scroll - Before, -50.0f, 0.01f) << "100 cells a second to the left";
    const FQVRenderData* Data = Result();
    ASSERT_NE(Data, nullptr);
    ASSERT_TRUE(Data->Rectangles.IsValid());
    // The hills are drawn as rectangles, so a frame at 40 cells wide must carry at least one.
    EXPECT_GT(Data->Rectangles->NumRects, 0) << "the hills are fast ellipses";

    // Two cells wide: fewer columns than any layer's hills, spacing 0, nothing of the hills drawn.
    Frames(3, FIntPoint(20, 200));
    Data = Result();
    ASSERT_NE(Data, nullptr);
    // The area may send no rectangle data at all, or data with zero rectangles; either one counts
    // as no hills.
    EXPECT_TRUE(!Data->Rectangles.IsValid() || Data->Rectangles->NumRects == 0);
}

TEST_F(DemoAppletsTest, VideoDemoWithoutALibraryStillHandlesItsKeys)
{
    // This test sets no media library, so the applet has nothing to show but must still answer its
    // keys.
    UQVImageViewerApp* App = OpenApp<UQVImageViewerApp>(TEXT("VideoDemo"));
    ASSERT_NE(App, nullptr);
    ASSERT_NE(App->GetImageElem(), nullptr);
    const EQuorvinImageStyle Before = App->GetImageElem()->GetImageStyle();
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Right)));
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Left)));
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Up)));
    // Up moves the image style one step forward, wrapping after four styles: style 3 becomes 0.
    EXPECT_EQ(static_cast<int32>(App->GetImageElem()->GetImageStyle()), (static_cast<int32>(Before) + 1) % 4);
    const bool bAspect = App->GetImageElem()->GetMaintainAspectRatio();
    // A flips whether the image keeps its aspect ratio.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::A)));
    EXPECT_NE(App->GetImageElem()->GetMaintainAspectRatio(), bAspect);
}

TEST_F(DemoAppletsTest, SceneCaptureViewerRefusesAnInvalidResolution)
{
    UQVSceneCaptureViewerApp* App = OpenApp<UQVSceneCaptureViewerApp>(TEXT("SceneCaptureViewer"));
    ASSERT_NE(App, nullptr);
    // FLogCapture gathers log lines only while it lives, so it is created just before the call
    // whose message is checked.
    FLogCapture Capture;
    // A 0 × 0 request is refused: it logs the message, makes no render target and keeps the 512 ×
    // 512 resolution.
    App->SetRenderTargetResolution(FIntPoint(0, 0));
    EXPECT_TRUE(Capture.Contains(TEXT("QVSceneCaptureViewerApp::SetRenderTargetResolution() :: Invalid Resolution.")));
    EXPECT_EQ(App->GetRenderTarget(), nullptr);
    EXPECT_EQ(App->GetRenderTargetResolution(), FIntPoint(512, 512));
    // A valid size builds the target and is stored as given.
    App->SetRenderTargetResolution(FIntPoint(64, 32));
    ASSERT_NE(App->GetRenderTarget(), nullptr);
    EXPECT_EQ(App->GetRenderTargetResolution(), FIntPoint(64, 32));
}

TEST_F(DemoAppletsTest, AboutCyclesThemesWithACornerNoteThatFadesAndGoes)
{
    UQVAboutApp* App = OpenApp<UQVAboutApp>(TEXT("about"));
    ASSERT_NE(App, nullptr);
    ASSERT_NE(App->GetRootBox(), nullptr);
    EXPECT_TRUE(App->GetRootBox()->Tags.Contains(FName(TEXT("AboutRootBox"))));
    const TArray<FName> Names = Widget->GetAllTermThemeNames();
    // The sequence below assumes exactly three themes, so the count is asserted first.
    ASSERT_EQ(Names.Num(), 3);
    // Each T press moves to the next theme and wraps after index 2, so four presses show themes 1,
    // 2, 0 and then 1 again.
    for (const int32 Expected : {1, 2, 0, 1})
    {
        EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::T)));
        ASSERT_NE(App->GetCornerNote(), nullptr);
        // The note shows the theme name with one space on each side.
        EXPECT_EQ(App->GetCornerNote()->GetTextAsString(), TEXT(" Theme: ") + Names[Expected].ToString() + TEXT(" "));
    }
    // The note starts fading after a second and is gone three seconds later.
    TWeakObjectPtr<UQVTextElement> Note(App->GetCornerNote());
    // At sixty frames a second this is three seconds: the note is fading but still attached.
    Frames(3 * 60);
    EXPECT_FALSE(Note->IsOrphan()) << "still fading at three seconds";
    // Seventy more frames pass the four-second mark by ten frames; the weak pointer lets the check
    // pass whether the note has been collected or only detached.
    Frames(60 + 10);
    EXPECT_TRUE(!Note.IsValid() || Note->IsOrphan()) << "gone after four";

    // Ctrl+T turns automatic theme switching on, and a second Ctrl+T turns it off.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::T, true)));
    EXPECT_TRUE(App->IsAutoSwitchingTheme());
    // With Alt added, the applet leaves the key to the widget, so the press is unhandled and the
    // switching state stays the same.
    EXPECT_FALSE(FQVHookCaller::Press(App, Key(EKeys::T, true, true))) << "Ctrl+Alt keys belong to the widget";
    EXPECT_TRUE(App->IsAutoSwitchingTheme());
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::T, true)));
    EXPECT_FALSE(App->IsAutoSwitchingTheme());
}

TEST_F(DemoAppletsTest, AboutBAddsEightBlocksAndRemovesThemButReportsTheKeyUnhandled)
{
    UQVAboutApp* App = OpenApp<UQVAboutApp>(TEXT("about"));
    ASSERT_NE(App, nullptr);
    // Two frames run first, so the applet is laid out before B adds its blocks.
    Frames(2);
    // B adds the blocks but the press still returns false.
    EXPECT_FALSE(FQVHookCaller::Press(App, Key(EKeys::B))) << "B has always been reported unhandled";
    UQVColorBouncer* Bouncer = App->GetColorBouncer();
    ASSERT_NE(Bouncer, nullptr);
    ASSERT_EQ(Bouncer->GetBouncers().Num(), 8);
    int32 MovingRight = 0;
    for (const FQVBouncer& Block : Bouncer->GetBouncers())
    {
        MovingRight += Block.Velocity.X > 0 ? 1 : 0;
    }
    // Half of the eight blocks move right.
    EXPECT_EQ(MovingRight, 4);
    // Block 4, the first of the right-hand four, starts at x = 20 − 4 = 16 on row 0.
    EXPECT_EQ(Bouncer->GetBouncers()[4].Location, FIntPoint(20 - 4, 0)) << "the right four start at the right edge";
    // A second B removes the bouncer: the getter returns null and the old bouncer is detached.
    EXPECT_FALSE(FQVHookCaller::Press(App, Key(EKeys::B)));
    EXPECT_EQ(App->GetColorBouncer(), nullptr);
    EXPECT_TRUE(Bouncer->IsOrphan());
}

TEST_F(DemoAppletsTest, ShowcasePagesItsTilesAndKeepsTheEmptyLastPage)
{
    UQVAppShowcaseApp* App = OpenApp<UQVAppShowcaseApp>(TEXT("AppShowcase"));
    ASSERT_NE(App, nullptr);
    // These command names never get a tile in the showcase.
    const TSet<FName> Excluded = {FName(TEXT("AppShowcase")), FName(TEXT("ANSICat")), FName(TEXT("baseshell")),
                                  FName(TEXT("blankscreen")), FName(TEXT("run")), FName(TEXT("SceneCaptureViewer")),
                                  FName(TEXT("VideoDemo"))};
    // Only registry entries that are not excluded count towards the tiles.
    int32 Eligible = 0;
    for (const TPair<FName, UClass*>& Entry : Widget->GetTermAppMap())
    {
        Eligible += Excluded.Contains(Entry.Key) ? 0 : 1;
    }
    // A new page after every ninth tile, so exactly nine leave an empty second page.
    ASSERT_EQ(App->GetGrids().Num(), Eligible / 9 + 1);
    // Every page is searched, including nested children, and no tile may carry an excluded command
    // name.
    for (UQuorvinScreenObject* Grid : App->GetGrids())
    {
        for (UQuorvinScreenObject* Tile : Grid->GetChildScreenObjects(true))
        {
            // Children that are not applets, such as layout boxes, are skipped.
            if (const UQuorvinApp* Tile_ = Cast<UQuorvinApp>(Tile))
            {
                EXPECT_FALSE(Excluded.Contains(Tile_->GetCmdName())) << TCHAR_TO_UTF8(*Tile_->GetCmdName().ToString());
            }
        }
    }
    EXPECT_TRUE(App->GetGrids()[0]->IsVisible(false));
    // Space moves to the next page. With only one page it stays on 0, and the visibility check
    // below then passes trivially.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::SpaceBar)));
    EXPECT_EQ(App->GetCurrentGrid(), App->GetGrids().Num() > 1 ? 1 : 0);
    EXPECT_FALSE(App->GetGrids()[0]->IsVisible(false) && App->GetGrids().Num() > 1);

    // Up from 4 stays 4, Down from 1 stays 1; both rebuild.
    App->AppSquare = 4;
    // Up at the largest square of 4 keeps it at 4 but still rebuilds with 16 tiles a page; for
    // example, 20 eligible applets give 20 / 16 + 1 = 2 pages.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Up)));
    EXPECT_EQ(App->AppSquare, 4);
    EXPECT_EQ(App->GetGrids().Num(), Eligible / 16 + 1);
    App->AppSquare = 1;
    // Down at the smallest square of 1 keeps it at 1 and rebuilds with one tile a page, giving
    // Eligible + 1 pages, and the view returns to page 0.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Down)));
    EXPECT_EQ(App->AppSquare, 1);
    EXPECT_EQ(App->GetGrids().Num(), Eligible + 1);
    EXPECT_EQ(App->GetCurrentGrid(), 0);
}

TEST_F(DemoAppletsTest, ShowcaseWithExactlyNineAppletsKeepsAnEmptySecondPage)
{
    // A registry of nine eligible applets beside names the showcase never shows.
    TMap<FName, UClass*>& Registry = Widget->GetTermAppMapForTest();
    // The registry is emptied through the test accessor, so the page count depends only on the
    // entries added here.
    Registry.Reset();
    for (int32 Index = 0; Index < 9; ++Index)
    {
        // Nine eligible entries, tile0 to tile8, all open the blank screen class.
        Registry.Add(FName(*FString::Printf(TEXT("tile%d"), Index)), UQVBlankScreenApp::StaticClass());
    }
    for (const TCHAR* Name : {TEXT("AppShowcase"), TEXT("blankscreen"), TEXT("run"), TEXT("VideoDemo")})
    {
        // The TCHAR string is compared with an FString by its contents; only AppShowcase maps to
        // the showcase class, so OpenApp can open it.
        Registry.Add(FName(Name), Name == FString(TEXT("AppShowcase")) ? UQVAppShowcaseApp::StaticClass()
                                                                        : UQVBlankScreenApp::StaticClass());
    }
    UQVAppShowcaseApp* App = OpenApp<UQVAppShowcaseApp>(TEXT("AppShowcase"));
    ASSERT_NE(App, nullptr);
    // Nine tiles give 9 / 9 + 1 = 2 pages, the second one empty.
    ASSERT_EQ(App->GetGrids().Num(), 2) << "a new page follows the ninth tile";
    EXPECT_EQ(App->GetGrids()[0]->GetChildScreenObjectsOfClass<UQuorvinApp>(true).Num(), 9);
    EXPECT_EQ(App->GetGrids()[1]->GetChildScreenObjectsOfClass<UQuorvinApp>(true).Num(), 0) << "the second page is empty";
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::SpaceBar)));
    EXPECT_EQ(App->GetCurrentGrid(), 1);
    EXPECT_TRUE(App->GetGrids()[1]->IsVisible(false)) << "Space shows the empty page";
    EXPECT_FALSE(App->GetGrids()[0]->IsVisible(false));
    // Space on the last page wraps back to page 0.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::SpaceBar)));
    EXPECT_TRUE(App->GetGrids()[0]->IsVisible(false)) << "and Space again the first";
}

TEST_F(DemoAppletsTest, LevelSelectWrapsRoundAndOpensTheSelectedLevel)
{
    UQVLevelSelectApp* App = OpenApp<UQVLevelSelectApp>(TEXT("LevelSelect"));
    ASSERT_NE(App, nullptr);
    // The list holds nine levels, with indexes running from 0 to 8.
    ASSERT_EQ(App->GetLevelNames().Num(), 9);
    EXPECT_EQ(App->GetLevelNames()[0], TEXT("Quorvin_1702Monitor"));
    EXPECT_EQ(App->GetLevelNames()[1], TEXT("Quorvin_3D_Depth_Actor"));
    EXPECT_EQ(App->GetLevelNames()[8], TEXT("Quorvin_VT100"));

    FLogCapture Capture;
    // Enter opens the selected level, index 0, through an open console command, which changes the
    // world's map.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Enter)));
    EXPECT_TRUE(Capture.Contains(TEXT("Cmd: open Quorvin_1702Monitor")));
    EXPECT_EQ(World->GetMapName(), FString(TEXT("Quorvin_1702Monitor")));

    // Up from index 0 wraps to 8, and Down from 8 wraps back to 0.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Up)));
    EXPECT_EQ(App->GetSelectedIndex(), 8) << "Up on the first entry selects the last";
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Down)));
    EXPECT_EQ(App->GetSelectedIndex(), 0) << "Down on the last selects the first";
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::Down)));
    // Down moved the selection to index 1, so Space opens that level as Enter would.
    EXPECT_TRUE(FQVHookCaller::Press(App, Key(EKeys::SpaceBar)));
    EXPECT_EQ(World->GetMapName(), FString(TEXT("Quorvin_3D_Depth_Actor")));
    // The list box holds one child for each level name.
    EXPECT_EQ(App->GetListBox()->GetChildScreenObjects(false).Num(), 9);
}

TEST_F(DemoAppletsTest, StressTestRestoresOnlyWhatItSavedWhenFocusGoes)
{
    // A theme table with two rows is built from JSON, so the widget's theme does not depend on any
    // asset.
    UDataTable* Themes = NewObject<UDataTable>();
    FString Error;
    ASSERT_TRUE(Themes->CreateTableFromJSONString(TEXT(R"({
        "RowStruct": "QuorvinTheme",
        "Rows": [
            { "Name": "Default", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 14,
              "bForceCellSize": true, "ForcedCellSize": { "X": 10, "Y": 20 }, "FontAtlasMaxSizeMegabytes": 4.0,
              "BGColor": { "R": 0, "G": 0, "B": 0, "A": 0 } },
            { "Name": "DOS", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 14,
              "bForceCellSize": true, "ForcedCellSize": { "X": 10, "Y": 20 }, "FontAtlasMaxSizeMegabytes": 4.0,
              "FGColor": { "R": 1, "G": 0.5, "B": 0, "A": 1 }, "BGColor": { "R": 0, "G": 0, "B": 0.5, "A": 1 } }
        ]
    })"), TEXT("StressThemes"), Error));
    Widget->TermThemesDataTable = Themes;
    // VSync 1 and a 30 fps cap are the baseline settings that the stress applet may change.
    Player->ConsoleCommand(TEXT("r.VSync 1"), false);
    Player->ConsoleCommand(TEXT("t.MaxFPS 30"), false);
    UGameUserSettings::GetGameUserSettings()->LoadSettings();
    Frames(2);
    // The default foreground colour is recorded, so the theme can be checked as unchanged later.
    const FLinearColor DefaultForeground = Widget->GetTermTheme().FGColor;

    // The applet is created and added directly, not opened by command, so it starts without focus.
    UQVStressTestApp* Stress = NewObject<UQVStressTestApp>();
    ASSERT_TRUE(Screen->AddScreenObject(Stress, 0, false));
    // Losing focus before it ever had focus saves nothing, so the settings and theme must stay as
    // they were.
    FQVHookCaller::LoseFocus(Stress);
    Frames(2);
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->GetInt(), 1) << "nothing was saved, nothing changes";
    EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), 30.0f);
    EXPECT_EQ(Widget->GetTermTheme().FGColor, DefaultForeground);

    // Focus turns vertical sync off and removes the frame rate cap, which reads as a maximum tick
    // rate of 0.
    ASSERT_TRUE(Stress->Focus());
    Frames(2);
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->GetInt(), 0) << "vertical sync off while focused";
    EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), 0.0f) << "frame rate uncapped";

    // Losing focus now restores the saved VSync value, and the tick rate must be at least 60.
    FQVHookCaller::LoseFocus(Stress);
    Frames(2);
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->GetInt(), 1) << "what it saved comes back";
    EXPECT_GE(GEngine->GetMaxTickRate(0.0f), 60.0f) << "capped at the display's rate again";
}
