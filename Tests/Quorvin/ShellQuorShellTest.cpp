// QuorShell's commands in a terminal widget: the command table, every command's argument checks,
// aliases, help, lists, the console-message hook and the font listing from the screen worker.

#include "CellBuffer/QVGlyphDump.h"
#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Debug/QVLogUtils.h"
#include "Filters/QVColorShiftFilter.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "ScreenObjects/Elements/QVTextFrag.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ShellTestFixture.h"
#include "Themes/QuorvinTheme.h"
#include "Utils/QuorvinConsole.h"

namespace
{
using FQuorShellTest = TQVShellTest<UQVQuorShellApp>;

// The QuorShell's command words in the order and letter case its table lists them; there are 32,
// compared one by one below.
const TCHAR* const CommandWords[] = {
    TEXT("version"),       TEXT("changelog"),    TEXT("clear"),     TEXT("list"),           TEXT("addeffect"),   TEXT("removeeffect"),
    TEXT("theme"),         TEXT("makealias"),    TEXT("history"),   TEXT("exit"),           TEXT("quit"),        TEXT("maximize"),
    TEXT("le"),            TEXT("spawn"),        TEXT("help"),      TEXT("showfont"),       TEXT("showtileset"), TEXT("setfontsize"),
    TEXT("SetTermOpacity"), TEXT("OpenBG"),      TEXT("pta"),       TEXT("ota"),            TEXT("wami"),        TEXT("lfont"),
    TEXT("ResetFontAtlas"), TEXT("SetFG"),       TEXT("SetBG"),     TEXT("SetFGBGRandom"),  TEXT("SetMaxFPS"),   TEXT("ue"),
    TEXT("log"),           TEXT("showdebug")};
} // namespace

TEST_F(FQuorShellTest, ListsItsCommandsInTableOrderAndLetterCase)
{
    EXPECT_EQ(Shell->GetAppName(), FString(TEXT("Quorvin Shell")));
    // The applet class is found by its name written in capitals.
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("QUORSHELL"))), UQVQuorShellApp::StaticClass());
    EXPECT_EQ(Shell->InputElem->GetTextAsString(), FString(TEXT("quorvin $ ")));
    // Extra words after "list commands" are ignored; 33 lines are the heading and the 32 commands.
    const TArray<FString> Printed = Run(TEXT("LIST Commands extra"));
    ASSERT_EQ(Printed.Num(), 33);
    EXPECT_EQ(Printed[0], FString(TEXT("Available commands list:")));
    for (int32 Index = 0; Index < 32; ++Index)
    {
        // With case: FString's == ignores it.
        EXPECT_EQ(Printed[Index + 1].ToUTF8(), (FString(TEXT("    ")) + CommandWords[Index]).ToUTF8());
    }
}

TEST_F(FQuorShellTest, ListAndHelpShowACommandInTheLetterCaseItWasAddedWith)
{
    // A name keeps the spelling it was first made with anywhere in the process (reflection or
    // another shell may make the word first), so the word is made in other letters beforehand.
    const FName MadeEarlier(TEXT("TABLECASEWORD"));
    // Makes sure the FName was made first in other letters, so the check below proves the shell
    // keeps the spelling the command was added with, not FName's.
    ASSERT_FALSE(MadeEarlier.ToString().Equals(TEXT("TableCaseWord"), ESearchCase::CaseSensitive));
    Shell->AddCommand(TEXT("TableCaseWord"), TEXT("Shows its own spelling."), FString());
    // Compared as UTF-8, with case (FString's == ignores it).
    const TArray<FString> Listed = Run(TEXT("list commands"));
    ASSERT_FALSE(Listed.IsEmpty());
    // A command added later is listed last.
    EXPECT_EQ(Listed.Last().ToUTF8(), "    TableCaseWord");
    // Help prints the heading with the command's own spelling, an empty line, the description and
    // another empty line.
    EXPECT_EQ(Join(Run(TEXT("help tablecaseword"))).ToUTF8(), "Command: TableCaseWord||Shows its own spelling.|");
}

TEST_F(FQuorShellTest, CommandsCheckTheirArguments)
{
    struct FRow
    {
        const TCHAR* Line;
        const TCHAR* Printed;
    };
    // Each row runs one line and compares all it printed, joined with "|". setfg and setbg take
    // three or four numbers or "random"; wrong counts print the usage. An effect's reply names it
    // as the shell spells it, not as typed ("GLOW" gives 'glow', "barreldistortion" gives 'barrel
    // distortion'), and extra words after it are ignored. ota needs exactly three dot-separated
    // numbers. Some lines, such as "list nothing" and "spawn NoSuchActor", print nothing.
    const FRow Rows[] = {
        {TEXT("setfg 1 0.5"), TEXT("Usage:|    setfg 1.0 1.0 1.0|    setfg 1 1 1|    setfg 0 0 1 0.5|    setfg random")},
        {TEXT("setfg 1 0 0 1 1"), TEXT("Usage:|    setfg 1.0 1.0 1.0|    setfg 1 1 1|    setfg 0 0 1 0.5|    setfg random")},
        {TEXT("setbg 1 red 0"), TEXT("Usage:|    setbg 1.0 1.0 1.0|    setbg 1 1 1|    setbg 0 0 1 0.5|    setbg random")},
        {TEXT("setbg blue"), TEXT("Usage:|    setbg 1.0 1.0 1.0|    setbg 1 1 1|    setbg 0 0 1 0.5|    setbg random")},
        {TEXT("setfontsize"), TEXT("Usage:|    setfontsize [integer]")},
        {TEXT("setfontsize 1 2"), TEXT("Usage:|    setfontsize [integer]")},
        {TEXT("settermopacity"), TEXT("Usage:|    settermopacity [0.0 .. 1.0]")},
        {TEXT("settermopacity 0.5 1"), TEXT("Usage:|    settermopacity [0.0 .. 1.0]")},
        {TEXT("le one two"), TEXT("Usage:|    le [level event name]")},
        {TEXT("setmaxfps"), TEXT("Usage:|    setmaxfps [max frames per second]")},
        {TEXT("setmaxfps 1 2"), TEXT("Usage:|    setmaxfps [max frames per second]")},
        {TEXT("ue"), TEXT("Usage:|    ue [console command]")},
        {TEXT("log"), TEXT("Usage:|    log enable|    log disable")},
        {TEXT("log maybe"), TEXT("Usage:|    log enable|    log disable")},
        {TEXT("log enable now"), TEXT("Usage:|    log enable|    log disable")},
        {TEXT("le"), TEXT("Usage:|    le [level event name]")},
        {TEXT("exit now"), TEXT("Usage:|    exit")},
        {TEXT("quit now"), TEXT("Usage:|    quit")},
        {TEXT("maximize now"), TEXT("Usage:|    maximize")},
        {TEXT("history a b"), TEXT("Usage:|    history")},
        {TEXT("makealias x"), TEXT("Usage:|    makealias [any command string]")},
        {TEXT("resetfontatlas now"), TEXT("Usage:|    resetfontatlas")},
        {TEXT("setfgbgrandom now"), TEXT("Usage:|    setfgbgrandom")},
        {TEXT("addeffect"), TEXT("Usage:|    addeffect [effect name]")},
        {TEXT("removeeffect"), TEXT("Usage:|    removeeffect [effect name]")},
        {TEXT("addeffect scanlines"), TEXT("Effect not found: 'scanlines'")},
        {TEXT("addeffect GLOW extra"), TEXT("Added effect: 'glow'")},
        {TEXT("removeeffect barreldistortion"), TEXT("Removed effect: 'barrel distortion'")},
        {TEXT("theme"), TEXT("Usage:|    theme [theme name]")},
        {TEXT("theme NoSuchTheme"), TEXT("Theme not found: 'NoSuchTheme'")},
        {TEXT("theme free"), TEXT("Loaded theme: 'free'")},
        {TEXT("list"), TEXT("Usage:|    list apps|    list filters|    list aliases|    list commands|    list themes|    list levels")},
        {TEXT("list nothing"), TEXT("")},
        {TEXT("list aliases"), TEXT("There currently exist no command aliases.")},
        {TEXT("list themes"), TEXT("Available term themes:|    Default|    Free|    NoFont")},
        {TEXT("list levels"), TEXT("Available levels:\n|Quorvin_1702Monitor|Quorvin_FullScreen|Quorvin_FullScreen_Windowed|"
                                   "Quorvin_MonitorStream|Quorvin_SceneCaptureDemo|Quorvin_VOID|Quorvin_VT100|")},
        {TEXT("help a b"), TEXT("Usage:|    help|    help [applet name]|    help [filter name]|    help [command name]")},
        {TEXT("help nothing"), TEXT("No help available for 'nothing'")},
        {TEXT("help SETFG"), TEXT("Command: SetFG||Set Foreground Color: Sets the default foreground (glyph) color. Expects three floating "
                                  "point arguments (0.0 .. 1.0) for RGB and an optional fourth argument for the alpha channel A.|")},
        {TEXT("help ShellTestApp"), TEXT("Applet: Shell Test App||Records how it was started.|")},
        // Every stock filter keeps the base class's description; help prints the filter's own name.
        {TEXT("help COLORSHIFT"), TEXT("Filter: Color Shift||Base Quorvin filter class. Don't instantiate.|")},
        {TEXT("help layercolorsample"), TEXT("Filter: Layer Color Sampler||Base Quorvin filter class. Don't instantiate.|")},
        {TEXT("spawn"), TEXT("Usage:|    spawn [actor name]|    spawn _list")},
        {TEXT("spawn NoSuchActor"), TEXT("")},
        {TEXT("pta now"), TEXT("Usage:|    pta")},
        {TEXT("pta"), TEXT("3D terminal addressing not supported by current screen.")},
        {TEXT("wami anything"), TEXT("3D terminal addressing not supported by current screen.")},
        {TEXT("ota 1.2"), TEXT("Usage:|    ota x.y.z|    e.g. ota 1.2.3")},
        {TEXT("ota 1.a.3"), TEXT("Usage:|    ota x.y.z|    e.g. ota 1.2.3")},
        {TEXT("ota 1.2.3.x"), TEXT("Usage:|    ota x.y.z|    e.g. ota 1.2.3")},
        {TEXT("ota 1 2"), TEXT("Usage:|    ota x.y.z|    e.g. ota 1.2.3")},
        {TEXT("ota 1.2.3"), TEXT("3D terminal addressing not supported by current screen.")},
        {TEXT("version"), TEXT("Quorvin version 1.2.6 alpha|Unreal Engine version 5.0.3")},
        {TEXT("showfont nothing"), TEXT("")},
        {TEXT("le NoSuchEvent"), TEXT("Level event not found: 'NoSuchEvent'")},
    };
    for (const FRow& Row : Rows)
    {
        EXPECT_EQ(Join(Run(Row.Line)), FString(Row.Printed)) << FString(Row.Line).ToUTF8();
    }
    // After all the rows, including "exit now", the shell is still alive.
    EXPECT_TRUE(Shell->bIsAlive) << "exit with a word keeps the shell";
}

TEST_F(FQuorShellTest, ColourCommandsSetTheThemeColoursClamped)
{
    UQuorvinScreen* Screen = Widget->GetRootScreen();
    struct FRow
    {
        const TCHAR* Line;
        FLinearColor Foreground;
        FLinearColor Background;
    };
    // The rows run in order on the same theme, so each row keeps the colour the earlier rows set.
    // Values are clamped to 0..1: "2 -1 0.25 0.5" gives (1, 0, 0.25, 0.5); three numbers give an
    // alpha of 1, which is how the background goes from alpha 0 to (0, 0, 1, 1).
    const FRow Rows[] = {
        {TEXT("SETFG 1 0 0"), FLinearColor(1, 0, 0, 1), FLinearColor(0, 0, 0, 0)},
        {TEXT("setfg 2 -1 0.25 0.5"), FLinearColor(1, 0, 0.25f, 0.5f), FLinearColor(0, 0, 0, 0)},
        {TEXT("setbg 0 0 1"), FLinearColor(1, 0, 0.25f, 0.5f), FLinearColor(0, 0, 1, 1)},
    };
    for (const FRow& Row : Rows)
    {
        EXPECT_TRUE(Run(Row.Line).IsEmpty()) << FString(Row.Line).ToUTF8();
        EXPECT_EQ(Screen->GetNextTermTheme().FGColor, Row.Foreground) << FString(Row.Line).ToUTF8();
        EXPECT_EQ(Screen->GetNextTermTheme().BGColor, Row.Background) << FString(Row.Line).ToUTF8();
    }
    const FLinearColor Before = Screen->GetNextTermTheme().FGColor;
    // "random" is matched in any case; after it and setfgbgrandom the foreground must differ from
    // the last value set.
    EXPECT_TRUE(Run(TEXT("setfg RaNdOm")).IsEmpty());
    EXPECT_TRUE(Run(TEXT("setfgbgrandom")).IsEmpty());
    EXPECT_NE(Screen->GetNextTermTheme().FGColor, Before);

}

TEST_F(FQuorShellTest, AliasesAreMadeListedAndNeverPointAtOtherAliases)
{
    // The alias reply shows the alias's text followed by a blank.
    EXPECT_EQ(Join(Run(TEXT("makealias ll list aliases"))), FString(TEXT("Alias created: ll == list aliases ")));
    EXPECT_EQ(Join(Run(TEXT("ll"))), FString(TEXT("Available aliases list:|    ll == list aliases ")));
    // Making an alias again with the same name modifies it, and the doubled blank in its text is
    // collapsed.
    EXPECT_EQ(Join(Run(TEXT("makealias ll list  commands"))), FString(TEXT("Alias modified: ll == list commands ")));
    // "LL" names the existing alias ll in other letters, so the new alias is refused and the count
    // stays 1.
    EXPECT_EQ(Join(Run(TEXT("makealias other version LL"))), FString(TEXT("Error: Cannot create an alias to another alias.")));
    EXPECT_EQ(Shell->GetAliases().Num(), 1);
    // ll now lists the commands: the heading and 32 words, with "x y" dropped.
    EXPECT_EQ(Run(TEXT("ll x y")).Num(), 33) << "the words after an alias are dropped";
}

TEST_F(FQuorShellTest, HistoryPrintsTheEnteredLinesAndExitClosesTheShell)
{
    Enter(TEXT("version"));
    Enter(TEXT("history"));
    const int32 Mark = Output().Num();
    Enter(TEXT("history one"));
    // History prints every entered line in order, including the "history one" being run; its echo
    // comes first.
    EXPECT_EQ(Join(OutputSince(Mark)), FString(TEXT("quorvin $ history one|version|history|history one")));

    Enter(TEXT("exit"));
    // A bare "exit" kills the shell and removes it from the screen tree.
    EXPECT_TRUE(Shell->IsDead());
    EXPECT_TRUE(Shell->IsOrphan());
}

TEST_F(FQuorShellTest, GeneralHelpPrintsSixteenSectionsOnBarsOfTheThemeColour)
{
    const FLinearColor TextColor = Widget->GetTermTheme().FGColor;
    const int32 Mark = Output().Num();
    Shell->RunLine(TEXT("help"));
    const TArray<FString> Printed = OutputSince(Mark);
    // 32 lines: a heading and a body for each of the 16 sections.
    ASSERT_EQ(Printed.Num(), 32);
    EXPECT_EQ(Printed[0], FString(TEXT("\nCOMMANDS\n")));
    EXPECT_TRUE(Printed[1].StartsWith(TEXT("By default, the search order for entered commands is:\n\n1. Quorvin aliases")));
    EXPECT_TRUE(Printed[1].Contains(TEXT("run C:\\path\\to\\some\\bin.exe\n")));
    EXPECT_EQ(Printed[30], FString(TEXT("QUORSHELL KEY BINDINGS:\n")));

    const TArray<UQVTextElement*> Lines = Shell->VertElem->GetChildScreenObjectsOfClass<UQVTextElement>(false);
    // Highest key first: the last body, then its heading.
    UQVTextFrag* LastBody = Lines[0]->GetTextFrags()[0];
    UQVTextFrag* LastHeading = Lines[1]->GetTextFrags()[0];
    EXPECT_EQ(Lines[0]->GetWrapMode(), EQuorvinTextWrapMode::Word);
    EXPECT_TRUE(LastHeading->GetStyle().bUseCustomColors);
    // A heading is drawn in black on a bar of the theme's text colour.
    EXPECT_EQ(LastHeading->GetStyle().ForegroundColor, FLinearColor::Black);
    EXPECT_EQ(LastHeading->GetStyle().BackgroundColor, TextColor);
    ASSERT_EQ(LastBody->GetFilters().Num(), 1);
    // The last body alone carries one colour-shift filter; the body before it has none.
    EXPECT_TRUE(LastBody->GetFilters()[0]->IsA<UQVColorShiftFilter>());
    EXPECT_EQ(Lines[2]->GetTextFrags()[0]->GetFilters().Num(), 0) << "only the last body cycles colours";

    EXPECT_EQ(Run(TEXT("changelog")).Num(), 28);
    EXPECT_EQ(Join(Run(TEXT("help help"))), FString(TEXT("Command: help||Prints help information.|")));
}

TEST_F(FQuorShellTest, ConsoleMessagesAndWorkerFontReportsArePrinted)
{
    // A message addressed by the root screen's ID is printed by the shell after a frame.
    FQuorvinConsole::Get()->WriteLine(Widget->GetRootScreen()->GetID(), TEXT("hello from the hub"));
    Frame();
    EXPECT_EQ(Output().Last(), FString(TEXT("hello from the hub")));

    // The path is the rest of the line after the command word, however the line begins.
    Enter(TEXT("   lfont  /no/such folder/font.ttf"));
    for (int32 Step = 0; Step < 4; ++Step)
    {
        Frame();
    }
    // The worker's reply takes frames to arrive; the path keeps its inner blank and is quoted in
    // the error.
    EXPECT_EQ(Output().Last(), FString(TEXT("ERROR: Could not load font from path '/no/such folder/font.ttf'.")));

    Enter(TEXT("resetfontatlas"));
    for (int32 Step = 0; Step < 4; ++Step)
    {
        Frame();
    }
    EXPECT_EQ(Output().Last(), FString(TEXT("Font Atlas has been reset.")));
}

TEST_F(FQuorShellTest, ShowFontAsksTheWorkerAndPrintsItsListingAsItArrives)
{
    // The words turn on code page 437 and tilesets, and the default font is included as well; "x"
    // is ignored and the words match in any case.
    Shell->RunLine(TEXT("showfont CodePage437 x TILESET"));
    const TSharedPtr<FQVGlyphDump> Dump = Shell->GetGlyphDump();
    ASSERT_TRUE(Dump.IsValid());
    EXPECT_TRUE(Dump->bDefaultFont);
    EXPECT_TRUE(Dump->bCodePage437);
    EXPECT_TRUE(Dump->bTilesets);
    EXPECT_FALSE(Dump->bAllFonts);
    const int32 Mark = Output().Num();
    for (int32 Step = 0; Step < 4; ++Step)
    {
        Frame();
    }
    const TArray<FString> Listing = OutputSince(Mark);
    ASSERT_GE(Listing.Num(), 2) << "the listing's lines are printed";
    EXPECT_EQ(Listing[0], FString()) << "a listing starts with an empty line";
    // The dump's lines are printed as they arrive and taken out of it, leaving it empty.
    EXPECT_TRUE(Dump->Lines.IsEmpty());

    Shell->RunLine(TEXT("showfont all"));
    // Each showfont request makes a new dump object, so the earlier one is no longer the shell's.
    EXPECT_NE(Shell->GetGlyphDump(), Dump) << "each request replaces the last";
    EXPECT_TRUE(Shell->GetGlyphDump()->bAllFonts);
}

TEST_F(FQuorShellTest, RestOfLineCommandsAndQuitGoThroughTheOwningPlayer)
{
    // The widget is owned by a player controller, through which these commands go.
    APlayerController* Player = World->SpawnActor<APlayerController>();
    Widget->SetOwningPlayer(Player);
    {
        FLogCapture Capture;
        Enter(TEXT("  ue   stat  fps"));
        // The console command is the rest of the line after "ue", doubled blank and all; both log
        // lines are captured only inside this block.
        EXPECT_TRUE(Capture.Contains(TEXT("Cmd: stat  fps")));
        EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: stat  fps")));
    }
    Enter(TEXT("setmaxfps 24"));
    // setmaxfps sets the engine's maximum tick rate; 24 reads back as 24.
    EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), 24.0f);
    Enter(TEXT("setmaxfps 0"));

    // The exit request is reset before quit so the check sees only this quit, and reset again
    // afterwards.
    ResetEngineExitRequest();
    Enter(TEXT("quit"));
    EXPECT_TRUE(IsEngineExitRequested());
    ResetEngineExitRequest();
}

TEST_F(FQuorShellTest, SetFontSizeReachesTheFontAtlas)
{
    // The test's default theme locks the cell size, which keeps every font size: a free theme.
    EXPECT_EQ(Join(Run(TEXT("theme free"))), FString(TEXT("Loaded theme: 'free'")));
    for (const int32 Size : {20, 9})
    {
        EXPECT_TRUE(Run(FString::Printf(TEXT("setfontsize %d"), Size)).IsEmpty());
        // A new size is applied over frames; the loop steps up to 20 frames and stops as soon as
        // the widget reports it.
        for (int32 Step = 0; Step < 20 && Widget->GetFontSize() != Size; ++Step)
        {
            Frame();
        }
        EXPECT_EQ(Widget->GetFontSize(), Size);
    }
    EXPECT_TRUE(Run(TEXT("setfontsize 0")).IsEmpty());
    EXPECT_TRUE(Run(TEXT("setfontsize -4")).IsEmpty());
    Frame();
    Frame();
    // 0 and -4 leave the size at 9, the last valid size set.
    EXPECT_EQ(Widget->GetFontSize(), 9) << "sizes below 1 are ignored";
}
