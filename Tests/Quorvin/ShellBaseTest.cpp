// The base shell in a terminal widget: the order in which a line is resolved, aliases, history,
// Ctrl+C, applets launched as the shell's child and the focus when they go, printing from other
// objects, and hostile input.

#include "Common/QvScopedTempDir.h"
#include "HAL/PlatformApplicationMisc.h"
#include "ShellTestFixture.h"

#include <string>

namespace
{
using FBaseShellTest = TQVShellTest<UQVShellTestBaseShell>;
}

// Each row sets the applet list mode and list, runs one line, and compares what the test applet,
// command and hook recorded (joined with "|") and what was printed. The rows show the order: an
// applet is tried before a command, a command before the hook, and anything left prints "Command
// not found".
TEST_F(FBaseShellTest, ResolvesALineAsAliasAppletCommandHookOrNotFound)
{
    struct FRow
    {
        const TCHAR* Name;
        EQuorvinListMode Mode;
        TArray<FName> List;
        const TCHAR* Line;
        const TCHAR* Recorded;
        const TCHAR* Printed;
    };
    const TArray<FName> None;
    // The whitelist entry "SHELLTESTAPP" matches "ShellTestApp" because FName comparison ignores
    // case; the applet's arguments lose the doubled blank ("a  b" becomes "a b") while the hook
    // keeps the line as typed ("bp  z"); an applet that records its start but closes while
    // starting counts as not found.
    const FRow Rows[] = {
        {TEXT("applet with its arguments"), EQuorvinListMode::All, None, TEXT("ShellTestApp a  b"), TEXT("app:a b"),
         TEXT("Launching 'Shell Test App'")},
        {TEXT("applet word in any case"), EQuorvinListMode::All, None, TEXT("shelltestapp"), TEXT("app:"), TEXT("Launching 'Shell Test App'")},
        {TEXT("an applet comes before a command"), EQuorvinListMode::All, None, TEXT("ShellTestBoth"), TEXT("app:both"),
         TEXT("Launching 'Both'")},
        {TEXT("whitelist without the applet: the command"), EQuorvinListMode::Whitelist, None, TEXT("ShellTestBoth x"),
         TEXT("cmd:ShellTestBoth ShellTestBoth x"), TEXT("")},
        {TEXT("whitelist with the applet"), EQuorvinListMode::Whitelist, {FName(TEXT("SHELLTESTAPP"))}, TEXT("ShellTestApp"),
         TEXT("app:"), TEXT("Launching 'Shell Test App'")},
        {TEXT("blacklisted applet falls through"), EQuorvinListMode::Blacklist, {FName(TEXT("shelltestapp"))}, TEXT("ShellTestApp"),
         TEXT(""), TEXT("Command not found: 'ShellTestApp'")},
        {TEXT("command"), EQuorvinListMode::All, None, TEXT("CMD one"), TEXT("cmd:cmd CMD one"), TEXT("")},
        {TEXT("help as the second word runs the command"), EQuorvinListMode::All, None, TEXT("cmd help"), TEXT("cmd:cmd cmd help"),
         TEXT("")},
        {TEXT("help as the third word prints the help"), EQuorvinListMode::All, None, TEXT("cmd x HeLp"), TEXT(""), TEXT("Help of cmd")},
        {TEXT("the hook"), EQuorvinListMode::All, None, TEXT("bp  z"), TEXT("bp:bp  z"), TEXT("")},
        {TEXT("nothing"), EQuorvinListMode::All, None, TEXT("nothing here"), TEXT(""), TEXT("Command not found: 'nothing'")},
        {TEXT("an applet that closes while starting"), EQuorvinListMode::All, None, TEXT("ShellTestCloser"), TEXT("app:closer"),
         TEXT("Command not found: 'ShellTestCloser'")},
        {TEXT("blanks only"), EQuorvinListMode::All, None, TEXT("   \t "), TEXT(""), TEXT("")},
    };
    // All rows run on one shell in order, so after the loop the last line the shell kept is the
    // blanks-only row's.
    for (const FRow& Row : Rows)
    {
        Shell->AppCmdMode = Row.Mode;
        Shell->AppList = Row.List;
        QVShellTest::Record().Reset();
        const TArray<FString> Printed = Run(Row.Line);
        EXPECT_EQ(FString::Join(QVShellTest::Record(), TEXT("|")), FString(Row.Recorded)) << FString(Row.Name).ToUTF8();
        EXPECT_EQ(Join(Printed), FString(Row.Printed)) << FString(Row.Name).ToUTF8();
    }
    EXPECT_EQ(Shell->LastCmdString, FString(TEXT("   \t "))) << "a line of blanks is still the last line";
    // RunLine with an empty string leaves LastCmdString as the blanks from the last row.
    Shell->RunLine(FString());
    EXPECT_EQ(Shell->LastCmdString, FString(TEXT("   \t "))) << "an empty line changes nothing";
}

TEST_F(FBaseShellTest, ARunThatCannotStartSaysWhyInTheShell)
{
    // The run applet prints while it initialises, before it is the shell's child: its messages
    // still reach the shell it was joining, and the failed launch starts nothing.
    ASSERT_NE(Widget->GetTerminalAppClass(FName(TEXT("run"))), nullptr);
    // The temp folder is removed when Dir goes out of scope; an empty path means it could not be
    // made, and every row below depends on it.
    const QvTest::FScopedTempDir Dir("qv-shell-run");
    ASSERT_FALSE(Dir.Get().empty());
    // Builds the FString path of a file inside the temp folder for the run lines and the expected
    // messages.
    const auto InDir = [&Dir](const char* Name) { return FString::FromUTF8(Dir / Name); };
    // Mode 0644 has no execute bit, so running "plain" fails with "not executable" even though its
    // "#!" line names a real shell.
    Dir.WriteFile("plain", "#!/bin/sh\necho never\n", 0644);
    // A program file of a format exec does not know (a text file without "#!" runs through sh).
    Dir.WriteFile("binary", "\x7f" "ELF\n", 0755);
    // Executable, but its "#!" line names an interpreter that does not exist.
    Dir.WriteFile("script", "#!/no/such/interpreter\n", 0755);
    const FString Folder = FString::FromUTF8(Dir.Get());
    struct FRow
    {
        FString Line;
        FString Printed;
    };
    // One row per way "run" fails: no parameters, a bare name not on the PATH, a folder that does
    // not exist, a missing file, a file without the execute bit, a directory, an unknown binary
    // format and a missing interpreter. "RUN" in capitals still finds the run applet.
    const FRow Rows[] = {
        {TEXT("run"), TEXT("Error: No parameters.")},
        {TEXT("run qv-no-such-program-xyz --flag"), TEXT("qv-no-such-program-xyz: no such program on the PATH")},
        {TEXT("RUN /no/such/folder/program"), TEXT("cannot run /no/such/folder/program: no such directory")},
        {TEXT("run ") + InDir("missing"), TEXT("cannot run ") + InDir("missing") + TEXT(": no such file")},
        {TEXT("run ") + InDir("plain"), TEXT("cannot run ") + InDir("plain") + TEXT(": not executable")},
        {TEXT("run ") + Folder, TEXT("cannot run ") + Folder + TEXT(": is a directory")},
        {TEXT("run ") + InDir("binary"), TEXT("cannot run ") + InDir("binary") + TEXT(": exec format error")},
        {TEXT("run ") + InDir("script"), TEXT("cannot run ") + InDir("script") + TEXT(": the interpreter it names was not found")},
    };
    // After every failed run no applet is running and the shell's output column is still shown.
    for (const FRow& Row : Rows)
    {
        EXPECT_EQ(Join(Run(Row.Line)), Row.Printed) << Row.Line.ToUTF8();
        EXPECT_EQ(Shell->RunningApplet, nullptr) << Row.Line.ToUTF8();
        EXPECT_TRUE(Shell->VertElem->IsVisible()) << Row.Line.ToUTF8();
    }

    // A recording command named "run" is added; since the line goes to the run applet, which
    // fails, that command is never reached and nothing is recorded.
    Shell->AddRecordingCommand(TEXT("run"));
    EXPECT_EQ(Join(Run(TEXT("run"))), FString(TEXT("Error: No parameters.")));
    EXPECT_EQ(QVShellTest::Record().Num(), 0) << "a failed run stops before the command of that name";

    // A line tried as a host program: a word that names nothing on disk is only not found; one
    // that names a file that cannot run gets the program's own message, then the not-found line.
    Shell->bRunExternalProcesses = true;
    EXPECT_EQ(Join(Run(TEXT("hlpe"))), FString(TEXT("Command not found: 'hlpe'")));
    EXPECT_EQ(Join(Run(TEXT("no-such-program-anywhere x"))), FString(TEXT("Command not found: 'no-such-program-anywhere'")));
    // For an existing file that cannot run, two lines are printed: the program's own error, then
    // the not-found line for the word.
    EXPECT_EQ(Join(Run(InDir("plain") + TEXT(" x"))),
              TEXT("cannot run ") + InDir("plain") + TEXT(": not executable|Command not found: '") + InDir("plain") + TEXT("'"));
}

TEST_F(FBaseShellTest, AliasesExpandOnceAndDropTheWordsTypedAfterThem)
{
    Shell->MakeAliasForTest(TEXT("go"), TEXT("cmd from alias"));
    Shell->MakeAliasForTest(TEXT("loop"), TEXT("go again"));
    // An alias with an empty name and one with empty text are both refused, which leaves the two
    // made above.
    Shell->MakeAliasForTest(TEXT(""), TEXT("cmd"));
    Shell->MakeAliasForTest(TEXT("empty"), TEXT(""));
    EXPECT_EQ(Shell->GetAliases().Num(), 2);

    // The alias word matches in any case and the words typed after it are dropped, so the command
    // gets only "cmd from alias", which also becomes the last line the shell kept.
    EXPECT_EQ(Join(Run(TEXT("GO extra words"))), FString());
    EXPECT_EQ(FString::Join(QVShellTest::Record(), TEXT("|")), FString(TEXT("cmd:cmd cmd from alias")));
    EXPECT_EQ(Shell->LastCmdString, FString(TEXT("cmd from alias")));
    // "loop" expands to "go again", whose first word is itself an alias, so it is refused rather
    // than expanded a second time.
    EXPECT_EQ(Join(Run(TEXT("loop"))), FString(TEXT("ERROR: Aliases cannot call other aliases.")));

    // An alias comes before the applet and the command of the same word.
    for (const TCHAR* Word : {TEXT("ShellTestBoth"), TEXT("CMD")})
    {
        // Each word gets an alias pointing at the hook, and running the word must reach the hook,
        // not the applet or the command of that name.
        Shell->MakeAliasForTest(Word, TEXT("bp via alias"));
        QVShellTest::Record().Reset();
        EXPECT_EQ(Join(Run(Word)), FString());
        EXPECT_EQ(FString::Join(QVShellTest::Record(), TEXT("|")), FString(TEXT("bp:bp via alias"))) << FString(Word).ToUTF8();
    }
}

TEST_F(FBaseShellTest, HistoryWalksUpAndDownBetweenItsEnds)
{
    Shell->bEnableHistory = true;
    // Up is handled even when there is no history, and the line stays empty.
    EXPECT_TRUE(Press(Key(EKeys::Up))) << "Up on an empty history is handled";
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString());
    Enter(TEXT(""));
    EXPECT_EQ(Shell->GetHistory().Num(), 0) << "empty lines are not kept";
    EXPECT_EQ(Output().Last(), FString(TEXT("quorvin $ "))) << "the bare prompt is echoed";
    Enter(TEXT("one"));
    Enter(TEXT("two"));
    // A line the same as the previous one is kept again, so the history has three entries.
    Enter(TEXT("two"));
    EXPECT_EQ(Shell->GetHistory(), (TArray<FString>{TEXT("one"), TEXT("two"), TEXT("two")}));

    struct FStep
    {
        FKey Key;
        const TCHAR* Input;
        int32 Index;
    };
    // The index starts at 3, one past the last entry, with an empty line. Up moves to 2, 1 and 0
    // and stays at 0; Down moves back to 1 and 2, then to 3, where the line is empty again, and
    // stays there.
    const FStep Steps[] = {{EKeys::Up, TEXT("two"), 2},   {EKeys::Up, TEXT("two"), 1}, {EKeys::Up, TEXT("one"), 0},
                           {EKeys::Up, TEXT("one"), 0},   {EKeys::Down, TEXT("two"), 1}, {EKeys::Down, TEXT("two"), 2},
                           {EKeys::Down, TEXT(""), 3},    {EKeys::Down, TEXT(""), 3}};
    for (const FStep& Step : Steps)
    {
        EXPECT_TRUE(Press(Key(Step.Key)));
        EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString(Step.Input)) << Step.Index;
        EXPECT_EQ(Shell->GetHistoryIndex(), Step.Index);
    }

    Shell->bEnableHistory = false;
    // With history off, Up returns false and is left to whatever handles keys next.
    EXPECT_FALSE(Press(Key(EKeys::Up))) << "without history Up is not handled";
}

// Typed as a keyboard types it (two character events), a character beyond 16 bits is one
// character of the line: Backspace takes it whole, the command gets it whole, the echo shows it in
// one glyph and the history keeps it.
TEST_F(FBaseShellTest, ACharacterBeyondSixteenBitsIsOneCharacterOfTheLine)
{
    Shell->bEnableHistory = true;
    // Each TCHAR of the string is pressed as its own character event, so a character encoded as
    // two units arrives as two presses.
    for (const TCHAR Unit : FString(TEXT("ab\U0001F600")))
    {
        EXPECT_TRUE(Press(Char(Unit)));
    }
    // Backspace removes the whole emoji, leaving "ab", so entering "c" gives "abc".
    EXPECT_TRUE(Press(Key(EKeys::BackSpace)));
    int32 Mark = Output().Num();
    Enter(TEXT("c"));
    EXPECT_EQ(Join(OutputSince(Mark)), FString(TEXT("quorvin $ abc|Command not found: 'abc'")));

    Mark = Output().Num();
    QVShellTest::Record().Reset();
    Enter(TEXT("cmd \U0001F600"));
    EXPECT_EQ(FString::Join(QVShellTest::Record(), TEXT("|")), FString(TEXT("cmd:cmd cmd \U0001F600")));
    // The echo shows U+FFFD where the emoji is, one glyph for the whole character, while the
    // command received the emoji itself.
    EXPECT_EQ(Join(OutputSince(Mark)), FString(TEXT("quorvin $ cmd \uFFFD")));
    EXPECT_TRUE(Press(Key(EKeys::Up)));
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString(TEXT("cmd \U0001F600")));
}

TEST_F(FBaseShellTest, CtrlCAbandonsTheLineAndCtrlAltKeysAreLeftToTheWidget)
{
    Press(Char('a'));
    Press(Char('b'));
    const int32 Mark = Output().Num();
    // Ctrl+C echoes the prompt with the abandoned "ab", then empties the line.
    EXPECT_TRUE(Press(Key(EKeys::C, true)));
    EXPECT_EQ(Join(OutputSince(Mark)), FString(TEXT("quorvin $ ab")));
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString());
    EXPECT_TRUE(Shell->bIsAlive) << "Ctrl+C does not close a shell";
    EXPECT_TRUE(Shell->InputElem->IsFocused());
    // Ctrl+Alt+C goes straight to ReceiveKeyDown and returns false, so the shell leaves that key
    // to the widget.
    EXPECT_FALSE(Shell->ReceiveKeyDown(Key(EKeys::C, true, true), nullptr)) << "Ctrl+Alt+C";
    EXPECT_TRUE(Press(Key(EKeys::Enter)));
    // Enter is handled even on an empty line; F5 has no meaning for the shell and is not handled.
    EXPECT_FALSE(Press(Key(EKeys::F5)));
}

TEST_F(FBaseShellTest, ALaunchedAppletTakesTheFocusAndGivesItBackWhenItCloses)
{
    Enter(TEXT("ShellTestApp first"));
    // The running applet's class must be the test applet, and it is attached under the shell.
    UQuorvinApp* First = Cast<UQVShellTestApp>(Shell->RunningApplet);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->GetParentScreenObject(), Shell);
    EXPECT_TRUE(First->IsFocused());
    // While the applet runs, the shell's output column is hidden and the window title is the word
    // that started the applet.
    EXPECT_TRUE(Shell->VertElem->IsHidden());
    EXPECT_EQ(Shell->GetWindowTitle(), FString(TEXT("ShellTestApp")));
    EXPECT_EQ(Output().Last(), FString(TEXT("Launching 'Shell Test App'")));
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString()) << "the line is cleared after a launch";

    // Launching while an applet runs replaces it: the first one is removed from the screen tree
    // and the new one takes the focus.
    Shell->LaunchApplet(TEXT("ShellTestApp second"));
    UQuorvinApp* Second = Cast<UQVShellTestApp>(Shell->RunningApplet);
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_TRUE(First->IsOrphan()) << "the first applet leaves the tree";
    EXPECT_TRUE(Second->IsFocused());

    // Ctrl+C reaches the focused applet and closes it; the shell shows its output again and its
    // input line gets the focus back.
    EXPECT_TRUE(Press(Key(EKeys::C, true))) << "Ctrl+C closes the applet";
    EXPECT_EQ(Shell->RunningApplet, nullptr);
    EXPECT_FALSE(Shell->VertElem->IsHidden());
    EXPECT_TRUE(Shell->InputElem->IsFocused());
    EXPECT_EQ(Shell->GetWindowTitle(), FString(TEXT("None"))) << "the base shell has no command name";
    Frame();
    Enter(TEXT("cmd after"));
    // After a frame the shell runs lines again, as the recorded command shows.
    EXPECT_EQ(QVShellTest::Record().Last(), FString(TEXT("cmd:cmd cmd after")));
}

TEST_F(FBaseShellTest, OtherObjectsPrintIntoTheirNearestShell)
{
    // Two printers nested as Shell, then Outer, then Inner: Inner finds its shell by walking up
    // through Outer.
    UQVShellTestPrinter* Outer = NewObject<UQVShellTestPrinter>();
    UQVShellTestPrinter* Inner = NewObject<UQVShellTestPrinter>();
    ASSERT_TRUE(Shell->AddScreenObject(Outer, 5, false));
    ASSERT_TRUE(Outer->AddScreenObject(Inner, 0, false));
    EXPECT_EQ(Inner->GetParentShell(), Shell);
    Inner->AddLineToParentShell(TEXT("from below"));
    EXPECT_EQ(Output().Last(), FString(TEXT("from below")));

    UQVShellTestPrinter* Loose = NewObject<UQVShellTestPrinter>();
    // Attached to the root screen with no shell above it, a printer finds no shell and its line is
    // printed nowhere, so the output count is unchanged.
    ASSERT_TRUE(Widget->GetRootScreen()->AddScreenObject(Loose, 9, false));
    EXPECT_EQ(Loose->GetParentShell(), nullptr);
    const int32 Before = Output().Num();
    Loose->AddLineToParentShell(TEXT("nowhere"));
    EXPECT_EQ(Output().Num(), Before);
}

TEST_F(FBaseShellTest, OutputLinesStartAtTheLeftEdgeUnderThePrompt)
{
    Enter(TEXT("cmd x"));
    Shell->AddLine(TEXT("ab"));
    Shell->AddLine(TEXT("a longer line\nof two rows"));
    Frame();
    // The input line's column is the reference; it sits one column right of the shell's left edge.
    const int32 Left = Shell->InputElem->GetAbsoluteOffset().X;
    EXPECT_EQ(Left, Shell->GetScreenRect().X0 + 1) << "the output box keeps one column of margin";
    // Three elements: the echoed line, "ab", and the two-row text, which stays one element.
    const TArray<UQVTextElement*> Lines = Shell->VertElem->GetChildScreenObjectsOfClass<UQVTextElement>(false);
    ASSERT_EQ(Lines.Num(), 3) << "the echoed line and the two printed lines";
    for (const UQVTextElement* Line : Lines)
    {
        EXPECT_EQ(Line->GetAbsoluteOffset().X, Left) << Line->GetTextAsString().ToUTF8();
    }
}

TEST_F(FBaseShellTest, ACommandThatAddsCommandsStillPrintsItsOwnUsage)
{
    // The command being run is found again by its word, so growing the table under it is safe.
    FQuorvinShellCommand& Grow = Shell->AddCommand(TEXT("grow"), TEXT("Grows the table."), TEXT("Usage:\n\n    grow"));
    UQVShellTestBaseShell* Target = Shell;
    // The lambda copies the shell pointer rather than capturing the fixture.
    Grow.NativeExecutionEvent.BindLambda([Target]()
    {
        // 500 commands are added while grow runs, enough to make the command table grow under the
        // running command.
        for (int32 Index = 0; Index < 500; ++Index)
        {
            Target->AddCommand(FString::Printf(TEXT("added%d"), Index), TEXT("h"), TEXT("e"));
        }
        // Printed after the table grew, so it must still find grow's usage; the expected output
        // has the usage's two text lines.
        Target->PrintLastCommandError();
    });
    EXPECT_EQ(Join(Run(TEXT("grow"))), FString(TEXT("Usage:|    grow")));
    EXPECT_EQ(Shell->GetCurrentCommand()->Cmd, FName(TEXT("grow")));
    // 503 counts the 500 added commands, grow, and the two the shell had before.
    EXPECT_EQ(Shell->GetCommands().Num(), 503);
}

TEST_F(FBaseShellTest, ArgumentsAreReadByIndexWithOrWithoutCase)
{
    // Arguments are numbered from the command word: 0 is "cmd", 1 "levels", 2 "LEVELS"; -1 and 3
    // are out of range and give an empty string.
    Shell->RunLine(TEXT("cmd levels LEVELS"));
    EXPECT_EQ(Shell->GetArg(-1), FString());
    EXPECT_EQ(Shell->GetArg(3), FString());
    EXPECT_TRUE(Shell->ArgMatches(1, TEXT("LEVELS"), false));
    // With true as the third argument the match is case-sensitive, so "levels" fails it and
    // "LEVELS" passes.
    EXPECT_FALSE(Shell->ArgMatches(1, TEXT("LEVELS"), true));
    EXPECT_TRUE(Shell->ArgMatches(2, TEXT("LEVELS"), true));
}

// A paste (the widget's hotkey, which no key of the line sees) changes the line: the shell scrolls
// back to its end, where the line is, as it does for a typed key.
TEST_F(FBaseShellTest, APasteIntoTheLineScrollsTheShellToItsEnd)
{
    // One hundred lines make the output taller than the shell, so it can scroll away from its end.
    for (int32 Index = 0; Index < 100; ++Index)
    {
        Shell->AddLine(FString::Printf(TEXT("line %d"), Index));
    }
    Frame();
    EXPECT_TRUE(Press(Key(EKeys::Home, true)));
    Frame();
    ASSERT_FALSE(Shell->VertElem->IsScrolledToBottom()) << "Ctrl+Home shows the first lines";

    Shell->InputElem->ReceiveSystemClipboardPaste(TEXT("pasted"));
    Frame();
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString(TEXT("pasted")));
    EXPECT_TRUE(Shell->VertElem->IsScrolledToBottom());
}

TEST_F(FBaseShellTest, HostileInputNeitherCrashesNorReachesTheLine)
{
    // Pasted control characters are dropped; printable ones stay.
    Shell->InputElem->ReceiveSystemClipboardPaste(FString(TEXT("c\tm\x1b[31md\r\n\a")));
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString(TEXT("cm[31md")));
    Shell->InputElem->Reset();

    // 100000 letters cycling a to z, with one blank at position 50000, so the line has two
    // arguments.
    FString Long;
    for (int32 Index = 0; Index < 100000; ++Index)
    {
        Long.AppendChar(TCHAR('a' + Index % 26));
    }
    Long[50000] = TCHAR(' ');
    Shell->InputElem->ReceiveSystemClipboardPaste(Long);
    // Character 13 (carriage return) pressed as a character submits the line like Enter.
    Press(Char(TCHAR(13)));
    const TArray<FString> Lines = Output();
    ASSERT_GE(Lines.Num(), 2);
    // The echo holds the prompt and all 100000 characters, so nothing was cut off.
    EXPECT_EQ(Lines[Lines.Num() - 2].Len(), FString(TEXT("quorvin $ ")).Len() + 100000);
    EXPECT_TRUE(Lines.Last().StartsWith(TEXT("Command not found: 'abcd")));
    EXPECT_EQ(Shell->CachedArgs.Num(), 2);
    // Two frames lay out and draw the very long lines without crashing.
    Frame();
    Frame();

    const int32 Mark = Output().Num();
    Enter(TEXT("      "));
    // The blanks give one output line, the echo, and no not-found message.
    EXPECT_EQ(OutputSince(Mark).Num(), 1) << "a line of blanks is only echoed";
}

TEST_F(FBaseShellTest, TenThousandHistoryEntriesStayBrowsable)
{
    Shell->bEnableHistory = true;
    // Not-found messages are turned off, so the 10000 lines print only their echoes.
    Shell->bPrintCommandNotFound = false;
    for (int32 Index = 0; Index < 10000; ++Index)
    {
        Enter(FString::Printf(TEXT("bp %d"), Index));
        if (Index % 50 == 49)
        {
            // The screen is cleared now and then, as a user does; the history keeps everything.
            Shell->Clear();
        }
    }
    ASSERT_EQ(Shell->GetHistory().Num(), 10000);
    Frame();
    // 10001 presses, one more than the entries: the last Up finds index 0 already at the top and
    // stays there.
    for (int32 Index = 0; Index < 10001; ++Index)
    {
        Press(Key(EKeys::Up));
    }
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString(TEXT("bp 0")));
    EXPECT_EQ(Shell->GetHistoryIndex(), 0);
    Press(Key(EKeys::Down));
    EXPECT_EQ(Shell->InputElem->GetInputBuffer(), FString(TEXT("bp 1")));
    Frame();
}

// A bigger font makes the lines wrap into more rows. Whether the worker applies it within the
// frames the terminal steps or only while a host waits for it (frames in which no time passes, which
// run no tick hook), the shell keeps its end, and the input line there, in view.
TEST_F(FBaseShellTest, AFontSizeKeepsTheEndInViewWhicheverFrameItIsAppliedIn)
{
    // A host actor with a resolution is given to the widget before the theme is loaded.
    AQVTestTerminalHostActor* Host = World->SpawnActor<AQVTestTerminalHostActor>();
    Host->Resolution = FVector2D(400.0, 240.0);
    Widget->SetParentActor(Host);
    // A theme whose cells follow the font size.
    ASSERT_TRUE(Widget->GetRootScreen()->LoadTermTheme(FName(TEXT("Free"))));
    for (int32 Index = 0; Index < 60; ++Index)
    {
        // Sixty long lines, so a larger font wraps them into more rows and the output's height
        // changes.
        Shell->AddLine(FString::Printf(TEXT("line %d of the output, long enough to wrap at a larger font size"), Index));
    }
    Frame();
    Frame();
    ASSERT_TRUE(Shell->VertElem->IsScrolledToBottom());

    // First pass: frames that tick the terminal with time passing; second pass: settle ticks with
    // zero time. Each pass adds 4 to the font size and steps the worker each frame.
    for (const bool bTimePasses : {true, false})
    {
        const FIntPoint SizeBefore = Widget->GetRootScreen()->GetTermSize();
        Widget->AddFontSize(4);
        for (int32 Index = 0; Index < 4; ++Index)
        {
            Loop.Tick(bTimePasses ? 1.0f / 60.0f : 0.0f);
            bTimePasses ? Widget->TermTick(1.0f / 60.0f) : Widget->TermSettleTick();
            StepWorker();
        }
        const char* Frames = bTimePasses ? "frames that step" : "frames without time";
        // The terminal's size in cells must change, which shows the new font size was applied
        // within the four frames.
        ASSERT_NE(Widget->GetRootScreen()->GetTermSize(), SizeBefore) << Frames << ": the font size is applied";
        EXPECT_TRUE(Shell->VertElem->IsScrolledToBottom()) << Frames << ": offset " << Shell->VertElem->GetScrollOffset();
    }
}
