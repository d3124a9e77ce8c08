// The host's command line: every option sets what it names, every bad value and every pair of
// options asking for different modes is refused with a message naming the option, and --help is
// made from the same table.

#include "Common/QvScopedTempDir.h"
#include "HostOptions.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Converts UTF-8 words, in order, into the FString array that ParseHostCommandLine takes.
TArray<FString> Args(std::initializer_list<const char*> Words)
{
    TArray<FString> Out;
    for (const char* Word : Words)
    {
        Out.Add(FString::FromUTF8(Word));
    }
    return Out;
}

/** Parses Words; the error (empty on success). */
FString Parse(std::initializer_list<const char*> Words, FHostCommandLine& Out)
{
    FString Error;
    const bool bParsed = ParseHostCommandLine(Args(Words), Out, Error);
    // The returned bool must agree with the error: success exactly when the error is empty.
    // Callers can then check only the returned text.
    EXPECT_EQ(bParsed, Error.IsEmpty()) << Error.ToUTF8();
    return Error;
}
} // namespace

TEST(HostOptionsTest, EveryOptionSetsWhatItNames)
{
    struct FCase
    {
        std::initializer_list<const char*> Words;
        std::function<bool(const FHostCommandLine&)> Check;
    };
    // Each case pairs a command line with a predicate over the parsed result. --demo-widget clears
    // bTerminal, while --demo-scene sets both bTerminal and bDemoScene. Repeated --app and --exec
    // both collect their values in order, so Apps[1] is the second --app given.
    const FCase Cases[] = {
        {{"--frames", "12"}, [](const FHostCommandLine& L) { return L.Session.Frames == 12 && L.Session.bFramesGiven; }},
        {{"--plain"}, [](const FHostCommandLine& L) { return !L.bColors; }},
        {{"--offscreen"}, [](const FHostCommandLine& L) { return L.Session.bOffscreen; }},
        {{"--keys", "ab{Enter}"}, [](const FHostCommandLine& L) { return L.Session.Keys == TEXT("ab{Enter}"); }},
        {{"--png", "a.png"}, [](const FHostCommandLine& L) { return L.Session.PngPath == TEXT("a.png"); }},
        {{"--terminal"}, [](const FHostCommandLine& L) { return L.Session.bTerminal && !L.Session.bDemoScene; }},
        {{"--demo-scene"}, [](const FHostCommandLine& L) { return L.Session.bTerminal && L.Session.bDemoScene; }},
        {{"--demo-widget"}, [](const FHostCommandLine& L) { return !L.Session.bTerminal; }},
        {{"--world"}, [](const FHostCommandLine& L) { return L.Session.bWorld; }},
        {{"--terminal-png", "t.png"}, [](const FHostCommandLine& L) { return L.Session.TerminalPngPath == TEXT("t.png"); }},
        {{"--ansi", "x.ans"}, [](const FHostCommandLine& L) { return L.Session.AnsiPath == TEXT("x.ans"); }},
        {{"--size", "800x480"}, [](const FHostCommandLine& L) { return L.Session.Width == 800 && L.Session.Height == 480; }},
        {{"--stats"}, [](const FHostCommandLine& L) { return L.Session.bStats; }},
        {{"--all-effects"}, [](const FHostCommandLine& L) { return L.Session.bAllEffects; }},
        {{"--max-fps", "0"}, [](const FHostCommandLine& L) { return L.MaxFPS == 0; }},
        {{"--vsync", "1"}, [](const FHostCommandLine& L) { return L.VSync == 1; }},
        {{"--app", "about", "--app", "rain"},
         [](const FHostCommandLine& L) { return L.Session.Apps.Num() == 2 && L.Session.Apps[1] == TEXT("rain"); }},
        {{"--exec", "t.MaxFPS 20", "--exec", "stat"},
         [](const FHostCommandLine& L) { return L.Commands.Num() == 2 && L.Commands[0] == TEXT("t.MaxFPS 20"); }},
        {{"--project", "/p"}, [](const FHostCommandLine& L) { return L.ProjectDir == TEXT("/p"); }},
        {{"--vt-replay", "s.vt", "--cells", "80x24"},
         [](const FHostCommandLine& L) { return L.Session.VTReplayPath == TEXT("s.vt") && L.Session.Cells == FIntPoint(80, 24); }},
        {{"--vt-replay", "s.vt", "--replies-out", "r.txt"}, [](const FHostCommandLine& L) { return L.Session.RepliesOutPath == TEXT("r.txt"); }},
        {{"--cells-out", "c.json"}, [](const FHostCommandLine& L) { return L.Session.CellsOutPath == TEXT("c.json"); }},
        {{"--renderer", "cpu"}, [](const FHostCommandLine& L) { return L.Renderer == ERendererPreference::CPU; }},
        {{"--help"}, [](const FHostCommandLine& L) { return L.bHelp; }},
    };
    for (const FCase& Case : Cases)
    {
        FHostCommandLine Line;
        // The first word names the option under test, labelling the failure among the many cases.
        EXPECT_TRUE(Parse(Case.Words, Line).IsEmpty()) << *Case.Words.begin();
        EXPECT_TRUE(Case.Check(Line)) << *Case.Words.begin();
        // Every option has its line in the help.
        EXPECT_TRUE(HostHelpText(TEXT("QuorvinHost")).Contains(FString::FromUTF8(*Case.Words.begin()), ESearchCase::CaseSensitive))
            << *Case.Words.begin();
    }
    // Nothing given keeps the defaults: the terminal with the shell, in a window of 1024 x 640.
    FHostCommandLine Defaults;
    // An empty argument list parses without error.
    EXPECT_TRUE(Parse({}, Defaults).IsEmpty());
    EXPECT_TRUE(Defaults.Session.bTerminal && !Defaults.Session.bWorld && Defaults.bColors);
    EXPECT_EQ(Defaults.Session.Width, 1024);
    // The default -1 differs from an explicit "--max-fps 0", which the case table shows sets 0.
    EXPECT_EQ(Defaults.MaxFPS, -1);
}

TEST(HostOptionsTest, BadValuesUnknownOptionsAndMissingValuesAreRefusedByName)
{
    struct FCase
    {
        std::initializer_list<const char*> Words;
        const char* Error;
    };
    // Each message quotes the option and the value as given. --frames and --max-fps allow 0 to
    // 1000000, so "-1" and "1000001" fail. --size allows 1 to 8192 per side, and "9000x480" fails
    // on its width. --cells allows 1 to 1000 per side. A word without dashes is an unknown option.
    // --png given last has no value. Key script errors keep the parser's own text, prefixed with
    // "--keys: ".
    const FCase Cases[] = {
        {{"--frames", "abc"}, "--frames: 'abc' is not a whole number from 0 to 1000000"},
        {{"--frames", "-1"}, "--frames: '-1' is not a whole number from 0 to 1000000"},
        {{"--frames", "1000001"}, "--frames: '1000001' is not a whole number from 0 to 1000000"},
        {{"--size", "800"}, "--size: '800' is not WxH, each a whole number from 1 to 8192"},
        {{"--size", "0x480"}, "--size: '0x480' is not WxH, each a whole number from 1 to 8192"},
        {{"--size", "9000x480"}, "--size: '9000x480' is not WxH, each a whole number from 1 to 8192"},
        {{"--max-fps", "fast"}, "--max-fps: 'fast' is not a whole number from 0 to 1000000"},
        {{"--vsync", "2"}, "--vsync: '2' is not 0 or 1"},
        {{"--vt-replay", "s.vt", "--cells", "80x0"}, "--cells: '80x0' is not CxR, each a whole number from 1 to 1000"},
        {{"--vt-replay", "s.vt", "--cells", "1001x24"}, "--cells: '1001x24' is not CxR, each a whole number from 1 to 1000"},
        {{"--renderer", "vulkan"}, "--renderer: 'vulkan' is not gl, cpu or auto"},
        {{"--nope"}, "unknown option '--nope'"},
        {{"frames"}, "unknown option 'frames'"},
        {{"--keys"}, "--keys needs a value (--keys TEXT)"},
        {{"--keys", "ab{Nope}"}, "--keys: unknown key 'Nope'"},
        {{"--keys", "ab{Enter"}, "--keys: unclosed '{' at position 2"},
        {{"--plain", "--png"}, "--png needs a value (--png PATH)"},
    };
    for (const FCase& Case : Cases)
    {
        FHostCommandLine Line;
        // The UTF-8 form of the error is compared with the expected literal, so an empty error
        // fails against any expected message.
        EXPECT_EQ(Parse(Case.Words, Line).ToUTF8(), Case.Error);
    }
}

TEST(HostOptionsTest, OptionsAskingForDifferentModesAreRefused)
{
    struct FCase
    {
        std::initializer_list<const char*> Words;
        const char* Error;
    };
    // A message names its two options in a fixed order, not the command line's order: "--ansi
    // x.ans --demo-scene" reports "--demo-scene and --ansi". --cells and --replies-out need
    // --vt-replay. --cells-out and --all-effects are refused where the host's terminal is not
    // shown. --app is also refused beside modes that replace the terminal.
    const FCase Cases[] = {
        {{"--world", "--vt-replay", "s.vt"}, "--world and --vt-replay ask for different modes"},
        {{"--demo-scene", "--demo-widget"}, "--demo-scene and --demo-widget ask for different modes"},
        {{"--ansi", "x.ans", "--demo-scene"}, "--demo-scene and --ansi ask for different modes"},
        {{"--vt-replay", "s.vt", "--ansi", "x.ans"}, "--vt-replay and --ansi ask for different modes"},
        {{"--terminal", "--world"}, "--terminal and --world ask for different modes"},
        {{"--demo-widget", "--terminal"}, "--terminal and --demo-widget ask for different modes"},
        {{"--cells", "80x24"}, "--cells sizes the replay terminal: it needs --vt-replay"},
        {{"--replies-out", "r.txt"}, "--replies-out writes a replay's answers: it needs --vt-replay"},
        {{"--cells-out", "c.json", "--world"}, "--cells-out writes the cells of the terminal modes, not of --world"},
        {{"--world", "--app", "about"}, "--app acts on the host's terminal, which --world does not show"},
        {{"--all-effects", "--demo-widget"}, "--all-effects acts on the host's terminal, which --demo-widget does not show"},
        {{"--demo-scene", "--app", "about"}, "--app and --demo-scene ask for different modes"},
        {{"--vt-replay", "s.vt", "--app", "about"}, "--app and --vt-replay ask for different modes"},
        {{"--app", "about", "--ansi", "x.ans"}, "--app and --ansi ask for different modes"},
    };
    for (const FCase& Case : Cases)
    {
        FHostCommandLine Line;
        EXPECT_EQ(Parse(Case.Words, Line).ToUTF8(), Case.Error);
    }
    // A mode given twice is one mode.
    FHostCommandLine Twice;
    // Repeating one mode does not conflict with itself.
    EXPECT_TRUE(Parse({"--world", "--world"}, Twice).IsEmpty());
}

// The program itself answers a bad command line with the message and its help on standard error
// and exit status 2, and --help with the help and status 0, before it starts anything.
TEST(HostOptionsTest, TheHostExitsWithStatusTwoOnABadCommandLine)
{
    // The process id in the log name keeps test processes running side by side from sharing a log.
    const std::string Log = QvTest::ProcessTempDir() + "qvoptions_" + std::to_string(getpid()) + ".log";
    // FTestProcess::Run returns -1 on timeout, so a host that hangs fails here as -1, not 2.
    EXPECT_EQ(FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--size", "big"}, {}, Log, 120.0), 2);
    std::string Output = FTestProcess::ReadFile(Log);
    // The refusal is prefixed "Quorvin host: " and ends with a full stop. The help that follows it
    // is detected through one of its option lines.
    EXPECT_NE(Output.find("Quorvin host: --size: 'big' is not WxH, each a whole number from 1 to 8192."), std::string::npos) << Output;
    EXPECT_NE(Output.find("  --vt-replay FILE"), std::string::npos) << Output;
    // Without "engine layer up" in the output, the engine never started.
    EXPECT_EQ(Output.find("engine layer up"), std::string::npos) << Output;

    // A key script with a key name nobody knows is refused with the rest, before the engine starts.
    EXPECT_EQ(FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--keys", "ab{Nope}"}, {}, Log, 120.0), 2);
    // Start opens the log with "w", so the previous run's output is truncated and this read sees
    // only this run.
    Output = FTestProcess::ReadFile(Log);
    EXPECT_NE(Output.find("Quorvin host: --keys: unknown key 'Nope'."), std::string::npos) << Output;
    EXPECT_EQ(Output.find("engine layer up"), std::string::npos) << Output;

    // --help alone prints the help and exits 0, again before the engine starts.
    EXPECT_EQ(FTestProcess::Run({QV_HOST_EXE, "--help"}, {}, Log, 120.0), 0);
    Output = FTestProcess::ReadFile(Log);
    EXPECT_NE(Output.find("  --cells-out PATH"), std::string::npos) << Output;
    EXPECT_EQ(Output.find("engine layer up"), std::string::npos) << Output;
    std::remove(Log.c_str());
}

// An applet name is known only once the terminal has built its registry: the host then refuses a
// name it does not know on standard error, lists the names it knows, runs no frame and exits with
// status 2, as for any bad value. A name the registry holds opens, with any letter case.
TEST(HostOptionsTest, TheHostRefusesAnAppletNameItDoesNotKnow)
{
    // Standard output and standard error go to two files, so the refusal can be read apart from
    // the host's other output.
    const std::string Log = QvTest::ProcessTempDir() + "qvoptions_app_" + std::to_string(getpid()) + ".log";
    const std::string Errors = QvTest::ProcessTempDir() + "qvoptions_app_" + std::to_string(getpid()) + ".err";
    // Standard error apart from standard output.
    const auto Run = [&](std::vector<std::string> Options)
    {
        // The shell runs the host as "$0" with the options as "$@". Start sends both streams to
        // Log, and the shell then redirects standard error to the file named in QV_ERRORS before
        // exec.
        std::vector<std::string> Args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$QV_ERRORS\"", QV_HOST_EXE, "--offscreen", "--plain"};
        Args.insert(Args.end(), Options.begin(), Options.end());
        // The longer timeout is needed because the terminal must build its registry before the
        // name can be checked.
        return FTestProcess::Run(Args, {"QV_ERRORS=" + Errors}, Log, 300.0);
    };
    // "ABOUT" opens in any case, so only "nosuchapp 80" is refused, and the message names
    // 'nosuchapp', the part before the blank.
    EXPECT_EQ(Run({"--app", "ABOUT", "--app", "nosuchapp 80", "--terminal-png", Log + ".png"}), 2) << FTestProcess::ReadFile(Log);
    const std::string Said = FTestProcess::ReadFile(Errors);
    const std::string Known = "Quorvin host: --app: no applet is named 'nosuchapp'; the applets are ";
    const size_t At = Said.find(Known);
    ASSERT_NE(At, std::string::npos) << Said;
    // "a, b, c." as ", a, b, c,": each name between a comma and a blank and a comma.
    std::string List = Said.substr(At + Known.size(), Said.find('\n', At) - At - Known.size());
    // The list must end in a full stop, which the next line drops before the commas are added.
    ASSERT_TRUE(!List.empty() && List.back() == '.') << Said;
    List = ", " + List.substr(0, List.size() - 1) + ",";
    // Names are searched with exact case, so the list must spell them as "ANSICat" and
    // "QUORSHELL".
    for (const char* Name : {"about", "ANSICat", "QUORSHELL", "rain", "run"})
    {
        EXPECT_NE(List.find(std::string(", ") + Name + ","), std::string::npos) << Name << " in " << List;
    }
    const std::string Output = FTestProcess::ReadFile(Log);
    // Without "frames shown" in the output, no frame ran.
    EXPECT_EQ(Output.find("frames shown"), std::string::npos) << Output;
    // The --terminal-png file must not exist: the refusal comes before anything is written.
    EXPECT_FALSE(std::filesystem::exists(Log + ".png")) << "nothing is written";

    // An empty name is refused the same way and quoted as ''.
    EXPECT_EQ(Run({"--app", ""}), 2);
    EXPECT_NE(FTestProcess::ReadFile(Errors).find("--app: no applet is named ''"), std::string::npos) << FTestProcess::ReadFile(Errors);
    for (const std::string& Path : {Log, Errors})
    {
        std::remove(Path.c_str());
    }
}
