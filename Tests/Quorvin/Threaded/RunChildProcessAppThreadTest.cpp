#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "Common/QvScopedTempDir.h"
#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "ShellTestFixture.h"
#include "Support/QVChildProcessTestUtils.h"
#include "Support/QVRecordingRunApp.h"
#include "Support/QVTestWorkers.h"
#include "Utils/QVTimedOutputIntake.h"
#include "Utils/QVWinChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <cstdlib>
#include <string>

#include <unistd.h>

using FQVRunAppTest = TQVShellTest<UQVQuorShellApp>;

namespace
{
bool Has(const TArray<FString>& Lines, const FString& Line)
{
    return Lines.Contains(Line);
}
} // namespace

class FQVRunAppThreadTest : public FQVRunAppTest
{
protected:
    /** Runs frames until Done holds; false when it never did. */
    bool FramesUntil(const TFunction<bool()>& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!Done())
        {
            if (std::chrono::steady_clock::now() > Deadline)
            {
                return false;
            }
            Frame();
            FPlatformProcess::Sleep(0.001f);
        }
        return true;
    }

    /**
     * Shows the terminal in an actor of Columns x Rows cells (the widget alone has no size) and
     * runs frames until the terminal has that size; false when it never did.
     */
    bool ShowAtSize(int32 Columns, int32 Rows)
    {
        UQuorvinScreen* Screen = Widget->GetRootScreen();
        if (Screen == nullptr)
        {
            return false;
        }
        if (Host == nullptr)
        {
            Host = World->SpawnActor<AQVTestTerminalHostActor>();
            Widget->SetParentActor(Host);
        }
        const FIntPoint Cell = Screen->GetCellSize();
        Host->Resolution = FVector2D(Columns * Cell.X, Rows * Cell.Y);
        return FramesUntil([Screen, Columns, Rows]() { return Screen->GetTermSize() == FIntPoint(Columns, Rows); });
    }

    /**
     * The cells the terminal shows, over Background where nothing covers it (as a theme's background
     * lies behind the cells); null when the worker did not hand them over.
     */
    TSharedPtr<FQVCellSnapshot> ScreenCells(const FLinearColor& Background = FLinearColor::Black)
    {
        UQuorvinScreen* Screen = Widget->GetRootScreen();
        if (Screen == nullptr || !Screen->GetWorker().IsValid())
        {
            return nullptr;
        }
        // Queued like a draw command, so it sees everything drawn before it.
        TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
        TSharedRef<FQVCellSnapshotPayload> Request = MakeShared<FQVCellSnapshotPayload>(Snapshot, Background);
        Request->RootID = Screen->GetRootID();
        Request->FrameNumber = GFrameCounter.load();
        Screen->GetWorker()->EnqueuePayload(Request);
        if (!FramesUntil([&Snapshot]() { return Snapshot->bReady.load(); }))
        {
            return nullptr;
        }
        return Snapshot;
    }

    /** The rows the terminal shows, as text; empty when the worker did not hand them over. */
    TArray<FString> ScreenRows()
    {
        TArray<FString> Rows;
        const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells();
        if (!Snapshot.IsValid())
        {
            return Rows;
        }
        for (int32 Y = 0; Y < Snapshot->Rows; ++Y)
        {
            FString Row;
            for (int32 X = 0; X < Snapshot->Columns; ++X)
            {
                Row.AppendChar(static_cast<TCHAR>(Snapshot->Glyphs[Y * Snapshot->Columns + X]));
            }
            Rows.Add(Row.TrimEnd());
        }
        return Rows;
    }

    /** ScreenRows, each cut at the column where App's emulator starts. */
    TArray<FString> EmulatorRows(const UQVRunChildProcessApp& App)
    {
        TArray<FString> Rows = ScreenRows();
        const int32 Left = App.TermEmu->GetDrawOffset().X;
        for (FString& Row : Rows)
        {
            Row.MidInline(Left);
        }
        return Rows;
    }

    /**
     * The colours (foreground, background) of the first cell of the first place Text shows on the
     * screen; false when it does not show.
     */
    bool ColoursOf(const FString& Text, FColor& OutForeground, FColor& OutBackground)
    {
        const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells();
        if (!Snapshot.IsValid())
        {
            return false;
        }
        for (int32 Index = 0; Index + Text.Len() <= Snapshot->Glyphs.Num(); ++Index)
        {
            int32 Matched = 0;
            while (Matched < Text.Len() && Snapshot->Glyphs[Index + Matched] == static_cast<int32>(Text[Matched]))
            {
                ++Matched;
            }
            if (Matched == Text.Len())
            {
                OutForeground = Snapshot->Foreground[Index];
                OutBackground = Snapshot->Background[Index];
                return true;
            }
        }
        return false;
    }

    /**
     * The first NumRows rows of App's emulator in Snapshot whose cells, from its column FirstColumn
     * (0-based) to the screen's edge, do not all show Background: "row Y from column X; " for each,
     * empty when all do.
     */
    static std::string RowsLeaving(const FQVCellSnapshot& Snapshot, const UQVRunChildProcessApp& App, int32 NumRows,
                                   int32 FirstColumn, const FColor& Background)
    {
        const int32 Left = App.TermEmu->GetDrawOffset().X;
        std::string Rows;
        for (int32 Y = 0; Y < FMath::Min(NumRows, Snapshot.Rows); ++Y)
        {
            for (int32 X = Left + FirstColumn; X < Snapshot.Columns; ++X)
            {
                if (Snapshot.Background[Y * Snapshot.Columns + X] != Background)
                {
                    Rows += "row " + std::to_string(Y) + " from column " + std::to_string(X - Left) + "; ";
                    break;
                }
            }
        }
        return Rows;
    }

    template <typename TApp = UQVRunChildProcessApp>
    TApp* RunningApp() const
    {
        return Cast<TApp>(Shell->RunningApplet);
    }

    AQVTestTerminalHostActor* Host = nullptr;
};

// What the applet says while it starts reaches the QuorShell it was launched from.
TEST_F(FQVRunAppThreadTest, RunWithoutArgumentsOrAMissingProgramSaysSoAndStartsNothing)
{
    EXPECT_TRUE(Has(Run(TEXT("run")), TEXT("Error: No parameters.")));
    EXPECT_EQ(RunningApp(), nullptr);

    const TArray<FString> Missing = Run(TEXT("run qv-no-such-program"));
    EXPECT_EQ(RunningApp(), nullptr);
    EXPECT_TRUE(Has(Missing, TEXT("qv-no-such-program: no such program on the PATH"))) << Join(Missing).ToUTF8();
    // A word that names no program is only reported as not found.
    const TArray<FString> Bare = Run(TEXT("qv-no-such-program"));
    EXPECT_EQ(Join(Bare), FString(TEXT("Command not found: 'qv-no-such-program'")));
    EXPECT_FALSE(QVChildProcessTest::HasChildProcesses());
}

TEST_F(FQVRunAppThreadTest, AProgramRunsEndsAndAKeyReturnsToTheShellWithItsExitCode)
{
    // A host program typed as a line of its own; it may end before the applet first looks.
    Run(TEXT("sh -c \"printf hello; exit 3\""));
    UQVRunChildProcessApp* App = RunningApp();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); }));
    EXPECT_EQ(App->GetChildProcess()->GetExitCode(), 3);

    const int32 Mark = Output().Num();
    Press(Char(TEXT('x')));
    Frame();
    EXPECT_EQ(RunningApp(), nullptr);
    EXPECT_TRUE(Has(OutputSince(Mark), TEXT("Process terminated with exit code 3"))) << Join(OutputSince(Mark)).ToUTF8();
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Shell->InputElem);

    Run(TEXT("run true"));
    ASSERT_NE(RunningApp(), nullptr) << "a program that ended at once still counts as started";
    ASSERT_TRUE(FramesUntil([&]() { return RunningApp()->IsProcessEnded(); }));
    EXPECT_EQ(RunningApp()->GetChildProcess()->GetExitCode(), 0);
}

// Launched from the shell, the program starts with the size of the terminal it is shown in, not the
// fallback size, so a program that reads it once (ls) lays its output out for the right width.
TEST_F(FQVRunAppThreadTest, AProgramStartsWithTheSizeOfItsTerminal)
{
    Run(TEXT("testrun sh -c \"echo start $COLUMNS $LINES; stty size; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    const auto LineCount = [App]()
    {
        int32 Lines = 0;
        for (const TCHAR Character : App->Output)
        {
            Lines += Character == TEXT('\n') ? 1 : 0;
        }
        return Lines;
    };
    ASSERT_TRUE(FramesUntil([&]() { return LineCount() >= 2; }));
    const FIntPoint Size = App->TermEmu->GetTermSize();
    ASSERT_NE(Size, FIntPoint(80, 25)) << "the test needs a terminal whose size differs from the fallback size";
    EXPECT_TRUE(App->Output.Contains(FString::Printf(TEXT("start %d %d\r\n%d %d\r\n"), Size.X, Size.Y, Size.Y, Size.X)))
        << App->Output.ToUTF8();
}

// A program the terminal opens at start-up starts at the terminal's size too, though the terminal
// has none yet when it is initialised: its pseudo terminal and its LINES and COLUMNS (given once,
// when it starts) hold that size, not a fallback that a resize corrects a moment later.
TEST_F(FQVRunAppThreadTest, AStartUpProgramStartsWithTheSizeOfItsTerminal)
{
    ASSERT_TRUE(ShowAtSize(47, 13));
    Widget->SetStartupAppList({TEXT("testrun sh -c \"echo $LINES $COLUMNS; stty size\"")});
    // A new initialisation: a new screen, still without a size, opens the start-up list.
    Widget->NativeConstruct();
    ASSERT_TRUE(FramesUntil([this]() { return !Widget->AreStartupAppsWaiting(); }));
    const TArray<UQVRecordingRunApp*> Apps = Widget->GetRootScreen()->GetChildScreenObjectsOfClass<UQVRecordingRunApp>(false);
    ASSERT_EQ(Apps.Num(), 1);
    UQVRecordingRunApp* App = Apps[0];
    ASSERT_TRUE(FramesUntil([App]() { return App->IsProcessEnded(); }));
    EXPECT_EQ(Widget->GetRootScreen()->GetTermSize(), FIntPoint(47, 13));
    EXPECT_EQ(App->Output, TEXT("13 47\r\n13 47\r\n"));
}

// A pseudo terminal never tells a program that its cursor shows, and a shell never asks for it: the
// cursor shows at the program's prompt all the same, lit on the screen, until the program hides
// it. Once the program has ended its cursor is gone, even one it showed last.
TEST_F(FQVRunAppThreadTest, TheCursorShowsAtAPromptUntilTheProgramHidesIt)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("run sh -c \"printf 'ready> '; read x; printf '\\033[?25lhidden'; read y; printf '\\033[?25h'\""));
    UQVRunChildProcessApp* App = RunningApp();
    ASSERT_NE(App, nullptr);
    UQVVideoTerminalEmulator* Emulator = App->TermEmu;
    // A steady block: the picture does not depend on when it is taken.
    Emulator->Cursor->SetShouldBlink(false);
    ASSERT_TRUE(FramesUntil([&]() { return Emulator->GetCursorPos() == FQVCoord(8, 1); }));
    EXPECT_FALSE(Emulator->Cursor->IsHidden());
    Frame();
    const TSharedPtr<FQVCellSnapshot> Cells = ScreenCells();
    ASSERT_TRUE(Cells.IsValid());
    const FIntPoint Origin = Emulator->GetDrawOffset();
    const auto BackgroundAt = [&](int32 X, int32 Y) { return Cells->Background[(Origin.Y + Y) * Cells->Columns + Origin.X + X]; };
    EXPECT_NE(BackgroundAt(7, 0), BackgroundAt(8, 0)) << "the cursor's cell after the prompt is lit";

    Press(Char(TCHAR(13)));
    ASSERT_TRUE(FramesUntil([&]() { return Emulator->GetCursorPos() == FQVCoord(7, 2); }));
    EXPECT_TRUE(Emulator->Cursor->IsHidden());

    Press(Char(TCHAR(13)));
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); }));
    EXPECT_TRUE(Emulator->Cursor->IsHidden());
    Press(Char(TEXT('x')));
    Frame();
}

// Ctrl+Alt+C ends the program at once: the terminal hangs up, the shell passes that on to its
// background job, and the closing line names the signal that ended the program.
TEST_F(FQVRunAppThreadTest, CtrlAltCHangsUpAndSaysWhichSignalEndedTheProgram)
{
    Run(TEXT("testrun bash --norc --noprofile -i"));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    EXPECT_FALSE(Press(Key(EKeys::X, true, true)) && RunningApp() == nullptr);
    // A sum, so that the shell's echo of the line is not taken for the number.
    App->WriteToStandardInput(TEXT("sleep 7794 & echo J1=$(($! + 0))\r"));
    ASSERT_TRUE(FramesUntil([App]() { return QVChildProcessTest::NumberAfter(App->Output, TEXT("J1")) > 0; })) << App->Output.ToUTF8();
    const int32 Job = QVChildProcessTest::NumberAfter(App->Output, TEXT("J1"));
    const QVChildProcessTest::FEndSurvivors Survivors{{Job}};
    const int32 Mark = Output().Num();
    EXPECT_TRUE(Press(Key(EKeys::C, true, true)));
    Frame();
    const TArray<FString> Lines = OutputSince(Mark);
    EXPECT_TRUE(Has(Lines, TEXT("Force quit requested: Terminating child process."))) << Join(Lines).ToUTF8();
    EXPECT_TRUE(Has(Lines, TEXT("Process terminated by signal SIGHUP"))) << Join(Lines).ToUTF8();
    EXPECT_EQ(RunningApp(), nullptr);
    EXPECT_FALSE(QVChildProcessTest::HasChildProcesses());
    EXPECT_TRUE(QVWaitFor([Job]() { return !QVChildProcessTest::IsProcessAlive(Job); })) << "the background job outlived the terminal";
}

// Every key of the table reaches a program that shows what it reads (raw, made visible by cat -v).
TEST_F(FQVRunAppThreadTest, KeysReachTheProgramAsTheirSequences)
{
    Run(TEXT("testrun sh -c \"printf '\\033[20h'; stty raw -echo; printf ready; cat -v\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    // "ready" comes once the terminal is raw.
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("ready")); }));
    App->Output.Reset();

    struct FCase
    {
        const FKey* Key;
        bool bCtrl;
        const TCHAR* Shown;
    };
    const FCase Cases[] = {
        {&EKeys::Up, false, TEXT("^[[A")},      {&EKeys::Down, false, TEXT("^[[B")},     {&EKeys::Right, false, TEXT("^[[C")},
        {&EKeys::Left, false, TEXT("^[[D")},    {&EKeys::Insert, false, TEXT("^[[2~")},  {&EKeys::Delete, false, TEXT("^[[3~")},
        {&EKeys::PageUp, false, TEXT("^[[5~")}, {&EKeys::PageDown, false, TEXT("^[[6~")}, {&EKeys::Home, false, TEXT("^[[H")},
        {&EKeys::End, false, TEXT("^[[F")},     {&EKeys::F1, false, TEXT("^[OP")},       {&EKeys::F2, false, TEXT("^[OQ")},
        {&EKeys::F3, false, TEXT("^[OR")},      {&EKeys::F4, false, TEXT("^[OS")},       {&EKeys::F5, false, TEXT("^[[15~")},
        {&EKeys::F6, false, TEXT("^[[17~")},    {&EKeys::F7, false, TEXT("^[[18~")},     {&EKeys::F8, false, TEXT("^[[19~")},
        {&EKeys::F9, false, TEXT("^[[20~")},    {&EKeys::F10, false, TEXT("^[[21~")},    {&EKeys::F11, false, TEXT("^[[23~")},
        {&EKeys::F12, false, TEXT("^[[24~")},   {&EKeys::A, true, TEXT("^A")},           {&EKeys::Z, true, TEXT("^Z")},
        {&EKeys::Tab, false, TEXT("")},
    };
    FString Expected;
    for (const FCase& Case : Cases)
    {
        EXPECT_TRUE(Press(Key(*Case.Key, Case.bCtrl)));
        Expected += Case.Shown;
    }
    // A held key repeats while auto-repeat is on; Enter sends CR and, in new-line mode, LF, and so
    // does Alt+Enter after its ESC (no character comes with it: the key itself sends them).
    FQVKeyEvent Held = Key(EKeys::Up);
    Held.bIsRepeat = true;
    Press(Held);
    Expected += TEXT("^[[A");
    Press(Char(TCHAR(13)));
    Expected += TEXT("^M\n");
    EXPECT_TRUE(Press(Key(EKeys::Enter, false, true)));
    Expected += TEXT("^[^M\n");
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Len() >= Expected.Len(); })) << App->Output.ToUTF8();
    EXPECT_EQ(App->Output, Expected);
}

TEST_F(FQVRunAppThreadTest, TitlesAndTabNames)
{
    Run(TEXT("run sh -c \"printf '\\033]0;/usr/lib/tool.EXE\\007'; sleep 100\""));
    UQVRunChildProcessApp* App = RunningApp();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return !App->GetWindowTitle().IsEmpty(); }));
    EXPECT_EQ(App->GetWindowTitle(), FString(TEXT("/usr/lib/tool.EXE")));
    EXPECT_EQ(App->GetTabName(), FString(TEXT("tool.EXE")));
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A line-mode program is only told a new size and repaints nothing: what it prints after a resize
// goes on below what it printed before, instead of over it.
TEST_F(FQVRunAppThreadTest, OutputAfterAResizeGoesOnBelowTheEarlierLines)
{
    ASSERT_TRUE(ShowAtSize(60, 20));
    Run(TEXT("testrun sh -c \"r=0; trap 'r=1' WINCH; for i in 1 2 3 4; do echo line$i; done; "
             "while [ $r = 0 ]; do sleep 0.01; done; for i in 5 6 7 8 9 10; do echo line$i; done; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("line4")); }));
    // Narrower and shorter, with room left for all ten lines.
    ASSERT_TRUE(ShowAtSize(40, 12));
    ASSERT_TRUE(FramesUntil([&]() { return App->TermEmu->GetTermSize() == FIntPoint(40, 12); }));
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("line10")); })) << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = ScreenRows();
    ASSERT_FALSE(Rows.IsEmpty());
    int32 Last = -1;
    for (int32 Line = 1; Line <= 10; ++Line)
    {
        const FString Text = FString::Printf(TEXT("line%d"), Line);
        int32 Found = INDEX_NONE;
        for (int32 Row = Last + 1; Row < Rows.Num() && Found == INDEX_NONE; ++Row)
        {
            Found = Rows[Row].EndsWith(Text) ? Row : INDEX_NONE;
        }
        ASSERT_NE(Found, INDEX_NONE) << Text.ToUTF8() << " below row " << Last << ":\n" << FString::Join(Rows, TEXT("\n")).ToUTF8();
        Last = Found;
    }
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A shell at the bottom of a full screen saves the cursor, prints two lines (the screen scrolls)
// and restores it: the restore goes back to the row it saved, below the two lines, instead of
// following the text up and overwriting it.
TEST_F(FQVRunAppThreadTest, ARestoreAfterTheScreenScrolledGoesBackToTheSavedRow)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"seq 40; tput sc; echo aaa; echo bbb; tput rc; echo XX; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("XX")); })) << App->Output.ToUTF8();
    ASSERT_TRUE(App->Output.Contains(TEXT("\x1b" "7"))) << "tput sc writes ESC 7: " << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = ScreenRows();
    const int32 Bbb = Rows.IndexOfByPredicate([](const FString& Row) { return Row.EndsWith(TEXT("bbb")); });
    ASSERT_NE(Bbb, INDEX_NONE) << Join(Rows).ToUTF8();
    ASSERT_GE(Bbb, 1) << Join(Rows).ToUTF8();
    ASSERT_LT(Bbb + 1, Rows.Num()) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[Bbb - 1].EndsWith(TEXT("aaa"))) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[Bbb + 1].EndsWith(TEXT("XX"))) << Join(Rows).ToUTF8();
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A status line below a scrolling region, as a package manager keeps its progress bar: the lines
// printed in the region scroll it alone, and the status line stays on the last row.
TEST_F(FQVRunAppThreadTest, LinesInAScrollingRegionLeaveTheStatusLineBelowIt)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"printf '\\033[2J\\033[10;1HSTATUS\\033[1;9r\\033[9;1H'; seq 8 15; printf DONE; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("DONE")); })) << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = ScreenRows();
    const int32 Status = Rows.IndexOfByPredicate([](const FString& Row) { return Row.EndsWith(TEXT("STATUS")); });
    ASSERT_GE(Status, 9) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[Status - 1].EndsWith(TEXT("DONE"))) << Join(Rows).ToUTF8();
    for (int32 Line = 8; Line <= 15; ++Line)
    {
        EXPECT_TRUE(Rows[Status - 1 - (16 - Line)].EndsWith(FString::FromInt(Line))) << Line << ": " << Join(Rows).ToUTF8();
    }
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A status row kept under a scrolling region as a package manager keeps it: saved cursor, the row
// placed with HVP, drawn in its own colours, the cursor restored. The status stays on the last row,
// the output scrolls above it, and what follows the restore is in the program's colours again.
TEST_F(FQVRunAppThreadTest, AStatusRowPlacedWithHVPUnderARegionLeavesTheOutputInItsColours)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"printf '\\033[2J\\033[1;9r\\033[9;1H'; for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo line$i; "
             "printf '\\0337\\033[10;0f\\033[1;37;42mStatus %s\\0338' $i; done; printf DONE; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("DONE")); })) << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = ScreenRows();
    ASSERT_EQ(Rows.Num(), 10) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[9].EndsWith(TEXT("Status 12"))) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[8].EndsWith(TEXT("DONE"))) << Join(Rows).ToUTF8();
    for (int32 Line = 5; Line <= 12; ++Line)
    {
        EXPECT_TRUE(Rows[Line - 5].EndsWith(FString::Printf(TEXT("line%d"), Line))) << Line << ": " << Join(Rows).ToUTF8();
    }
    FColor Foreground, Background;
    ASSERT_TRUE(ColoursOf(TEXT("DONE"), Foreground, Background));
    EXPECT_EQ(Foreground.ToHex(), FColor(0xAA, 0xAA, 0xAA).ToHex());
    EXPECT_EQ(Background.ToHex(), FColor(0, 0, 0).ToHex());
    ASSERT_TRUE(ColoursOf(TEXT("Status 12"), Foreground, Background));
    EXPECT_EQ(Background.ToHex(), FColor(0, 0xAA, 0).ToHex());
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A Node progress line: each step goes back to column 1 (readline.cursorTo writes CHA) and erases
// the line before it writes, so the line shows the last step alone.
TEST_F(FQVRunAppThreadTest, ANodeProgressLineIsRedrawnInPlace)
{
    // The test command installs Node (nodejs).
    ASSERT_TRUE(FPaths::FileExists(TEXT("/usr/bin/node"))) << "node is not installed";
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun node -e \"const r=require('readline'); for (const p of [0, 50, 100]) { r.cursorTo(process.stdout, 0); "
             "r.clearLine(process.stdout, 0); process.stdout.write('progress ' + p + '%'); } process.stdout.write(' DONE');\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("DONE")); })) << App->Output.ToUTF8();
    ASSERT_TRUE(App->Output.Contains(TEXT("\x1b[1G"))) << "cursorTo writes CHA: " << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = EmulatorRows(*App);
    EXPECT_NE(Rows.IndexOfByKey(FString(TEXT("progress 100% DONE"))), INDEX_NONE) << Join(Rows).ToUTF8();
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A program left a scrolling region and a colour behind; reset (which sends the description's
// full reset) starts the terminal over, and what comes next fills the screen from the top in the
// default colours.
TEST_F(FQVRunAppThreadTest, ResetInBashUndoesARegionAndAColourLeftBehind)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun bash --norc -c \"printf '\\033[1;3r\\033[41m'; reset; seq 101 106; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("106")); })) << App->Output.ToUTF8();
    ASSERT_TRUE(App->Output.Contains(TEXT("\x1b" "c"))) << "reset sends ESC c: " << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = EmulatorRows(*App);
    // From the top: reset may say one line first (what the erase key is).
    const int32 First = Rows.IndexOfByKey(FString(TEXT("101")));
    ASSERT_NE(First, INDEX_NONE) << Join(Rows).ToUTF8();
    EXPECT_LE(First, 1) << Join(Rows).ToUTF8();
    ASSERT_LE(First + 6, Rows.Num()) << Join(Rows).ToUTF8();
    for (int32 Line = 1; Line < 6; ++Line)
    {
        EXPECT_EQ(Rows[First + Line], FString::FromInt(101 + Line)) << Join(Rows).ToUTF8();
    }
    FColor Foreground, Background;
    ASSERT_TRUE(ColoursOf(TEXT("106"), Foreground, Background));
    EXPECT_EQ(Background.ToHex(), FColor(0, 0, 0).ToHex());
    Press(Key(EKeys::C, true, true));
    Frame();
}

// vim with a background colour draws only the characters of the lines it scrolls in and trusts the
// terminal to paint the rest of each row (back colour erase): after it scrolled, every row of text
// shows that background to its end, none of them the black of the default colours.
TEST_F(FQVRunAppThreadTest, VimScrollingWithABackgroundColourLeavesNoBlackRows)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"seq 60 | vim -u NONE -n -i NONE -c 'hi Normal ctermfg=white ctermbg=darkblue' -\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    const auto Shows = [this, App](const TCHAR* Line)
    {
        return FramesUntil([&]() { return EmulatorRows(*App).Contains(FString(Line)); });
    };
    ASSERT_TRUE(Shows(TEXT("9"))) << App->Output.ToUTF8();
    // To the last row shown, then three rows further: vim scrolls three lines in.
    Press(Char(TEXT('L')));
    for (int32 Step = 0; Step < 3; ++Step)
    {
        Press(Char(TEXT('j')));
    }
    ASSERT_TRUE(Shows(TEXT("12"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(FramesUntil([&]() { return !EmulatorRows(*App).Contains(FString(TEXT("3"))); })) << Join(EmulatorRows(*App)).ToUTF8();

    const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells();
    ASSERT_TRUE(Snapshot.IsValid());
    // The nine rows of text (the tenth is vim's command line), past the cursor's column.
    EXPECT_EQ(RowsLeaving(*Snapshot, *App, 9, 1, FColor(0, 0, 0xAA)), "") << Join(EmulatorRows(*App)).ToUTF8();
    Press(Key(EKeys::C, true, true));
    Frame();
}

// Under tmux with its status row the pane scrolls as a region of all rows but the last: a program
// that set a background colour and printed lines sees every row they scrolled in painted in that
// colour to its end, and the status row stays below them. The server's socket lives in the tests'
// temporary folder (tmux places it by TMUX_TMPDIR), where the check after the tests finds it if
// it is left; the test removes it once the server has ended.
TEST_F(FQVRunAppThreadTest, TmuxScrollsItsPaneInTheProgramsBackgroundAboveItsStatusRow)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    const std::string Server = "qvtest" + std::to_string(getpid());
    const std::string SocketRoot = QvTest::TempRoot();
    const std::string SocketFolder = SocketRoot + "tmux-" + std::to_string(getuid());
    const std::string Socket = SocketFolder + "/" + Server;
    Run(FString(("testrun env -u TMUX \"TMUX_TMPDIR=" + SocketRoot + "\" tmux -f /dev/null -L " + Server +
                 " new-session \"printf '\\033[44m'; seq 30; printf DONE; read x\"").c_str()));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    const bool bShown = FramesUntil([&]() { return EmulatorRows(*App).Contains(FString(TEXT("DONE"))); });
    const TArray<FString> Rows = EmulatorRows(*App);
    const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells();
    const bool bSocketHere = std::filesystem::exists(Socket);
    // Enter ends the session, and with it the server.
    Press(Char(TCHAR(13)));
    const bool bEnded = FramesUntil([&]() { return App->IsProcessEnded(); });
    if (!bEnded)
    {
        std::system(("TMUX_TMPDIR='" + SocketRoot + "' tmux -L " + Server + " kill-server").c_str());
    }
    // The ended server leaves its socket behind; the folder goes only when nothing else is in it.
    std::error_code Ignored;
    std::filesystem::remove(Socket, Ignored);
    std::filesystem::remove(SocketFolder, Ignored);
    EXPECT_TRUE(bSocketHere) << Socket;
    ASSERT_TRUE(bShown) << Join(Rows).ToUTF8();
    ASSERT_TRUE(Snapshot.IsValid());
    ASSERT_EQ(Rows.Num(), 10);
    EXPECT_EQ(Rows[8], FString(TEXT("DONE"))) << Join(Rows).ToUTF8();
    for (int32 Row = 0; Row < 8; ++Row)
    {
        EXPECT_EQ(Rows[Row], FString::FromInt(23 + Row)) << Join(Rows).ToUTF8();
    }
    EXPECT_TRUE(Rows[9].Contains(TEXT("0:"))) << "the status row: " << Join(Rows).ToUTF8();
    // The pane's rows, past their text and the cursor (after DONE).
    EXPECT_EQ(RowsLeaving(*Snapshot, *App, 9, 5, FColor(0, 0, 0xAA)), "") << Join(Rows).ToUTF8();
    EXPECT_TRUE(bEnded);
}

// bash printing a line in reverse video ends it with a line feed while reverse video is still on;
// the row that line feed brings in takes the background alone (here the default), so the line
// printed on it next shows no light band past its text.
TEST_F(FQVRunAppThreadTest, ALineFeedUnderReverseVideoInBashBringsInAPlainRow)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun bash --norc --noprofile -c \"seq 40; tput rev; echo TITLE; tput sgr0; echo after; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return EmulatorRows(*App).Contains(FString(TEXT("after"))); })) << App->Output.ToUTF8();
    ASSERT_TRUE(App->Output.Contains(TEXT("TITLE\r\n\x1b[m"))) << "the line feed comes before the reset: " << App->Output.ToUTF8();
    const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells();
    ASSERT_TRUE(Snapshot.IsValid());
    FColor Foreground, Background;
    ASSERT_TRUE(ColoursOf(TEXT("TITLE"), Foreground, Background));
    EXPECT_EQ(Background.ToHex(), FColor(0xAA, 0xAA, 0xAA).ToHex()) << "TITLE itself is in reverse video";
    // Every row, past the text of the longest ("TITLE", "after") and the cursor.
    EXPECT_EQ(RowsLeaving(*Snapshot, *App, 10, 6, FColor(0, 0, 0)), "") << Join(EmulatorRows(*App)).ToUTF8();
    Press(Key(EKeys::C, true, true));
    Frame();
}

// clear erases the screen in the default colours: every cell it erased, and the text printed
// after it, shows the terminal's own background (a theme's; magenta here, behind the snapshot), as
// the cells never drawn do, not the palette's black over it.
TEST_F(FQVRunAppThreadTest, ClearInTheDefaultColoursShowsTheTerminalsOwnBackground)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun bash --norc --noprofile -c \"seq 30; clear; echo cleared; sleep 100\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return EmulatorRows(*App).Contains(FString(TEXT("cleared"))); })) << App->Output.ToUTF8();
    ASSERT_TRUE(App->Output.Contains(TEXT("\x1b[2J"))) << "clear erases the display: " << App->Output.ToUTF8();
    const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells(FLinearColor(1.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Snapshot.IsValid());
    // Every row, "cleared" too, past the cursor's column (below it).
    EXPECT_EQ(RowsLeaving(*Snapshot, *App, 10, 1, FColor(255, 0, 255)), "") << Join(EmulatorRows(*App)).ToUTF8();
    Press(Key(EKeys::C, true, true));
    Frame();
}

// A program's tabs reach the emulator as tabs and land on the next multiple of 8 columns: the
// escape sequences of coloured output before a tab take no columns. The message the applet shows
// when the program has ended still starts at the first column.
TEST_F(FQVRunAppThreadTest, TabsAfterColourSequencesLandOnMultiplesOfEightColumns)
{
    ASSERT_TRUE(ShowAtSize(60, 12));
    Run(TEXT("testrun sh -c \"printf 'A\\tB\\n\\033[31mA\\033[0m\\tB\\n\\033[1;31mAB\\033[0m\\tC\\n'\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); }));
    EXPECT_TRUE(App->Output.Contains(TEXT("A\tB\r\n"))) << "the pseudo terminal passes tabs on: " << App->Output.ToUTF8();
    Frame();

    const TArray<FString> Rows = EmulatorRows(*App);
    const int32 First = Rows.IndexOfByKey(FString(TEXT("A       B")));
    ASSERT_NE(First, INDEX_NONE) << Join(Rows).ToUTF8();
    ASSERT_LT(First + 5, Rows.Num()) << Join(Rows).ToUTF8();
    EXPECT_EQ(Rows[First + 1], FString(TEXT("A       B")));
    EXPECT_EQ(Rows[First + 2], FString(TEXT("AB      C")));
    EXPECT_EQ(Rows[First + 5], FString(TEXT("PROCESS TERMINATED. PRESS ANY KEY TO EXIT."))) << Join(Rows).ToUTF8();
    Press(Char(TEXT('x')));
    Frame();
}

// A program's 256-colour codes colour what it prints after them (the cube's red, the palette's
// blue behind it); the index 7 is not read as the code for inverse video.
TEST_F(FQVRunAppThreadTest, A256ColourCodeFromAProgramGivesItsColour)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"printf '\\033[38;5;196mR\\033[48;5;4mB\\033[0m\\033[38;5;7mN\\033[0m\\n'\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); })) << App->Output.ToUTF8();
    Frame();
    const TSharedPtr<FQVCellSnapshot> Snapshot = ScreenCells();
    ASSERT_TRUE(Snapshot.IsValid());
    int32 At = INDEX_NONE;
    for (int32 Index = 0; Index + 2 < Snapshot->Glyphs.Num() && At == INDEX_NONE; ++Index)
    {
        if (Snapshot->Glyphs[Index] == 'R' && Snapshot->Glyphs[Index + 1] == 'B' && Snapshot->Glyphs[Index + 2] == 'N')
        {
            At = Index;
        }
    }
    ASSERT_NE(At, INDEX_NONE) << Join(ScreenRows()).ToUTF8();
    const FColor Black(0, 0, 0);
    const struct
    {
        FColor Foreground;
        FColor Background;
    } Expected[] = {{FColor(255, 0, 0), Black}, {FColor(255, 0, 0), FColor(0, 0, 0xAA)}, {FColor(0xAA, 0xAA, 0xAA), Black}};
    for (int32 Offset = 0; Offset < 3; ++Offset)
    {
        EXPECT_EQ(Snapshot->Foreground[At + Offset].ToHex(), Expected[Offset].Foreground.ToHex()) << "RBN"[Offset];
        EXPECT_EQ(Snapshot->Background[At + Offset].ToHex(), Expected[Offset].Background.ToHex()) << "RBN"[Offset];
    }
    Press(Char(TEXT('x')));
    Frame();
}

// A character beyond 16 bits comes as its two halves both ways: typed, as two character events
// (the program gets its UTF-8 bytes once), and printed, as the two halves of the decoded output
// (the screen shows one cell).
TEST_F(FQVRunAppThreadTest, ACharacterBeyondSixteenBitsTravelsWholeBothWays)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"stty raw -echo; printf '\\360\\237\\230\\200:ready'; cat -v\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT(":ready")); }));
    Frame();
    const FString Shown = FString::Join(ScreenRows(), TEXT("\n"));
    EXPECT_TRUE(Shown.Contains(TEXT("\uFFFD:ready"))) << Shown.ToUTF8();
    App->Output.Reset();

    Press(Char(TCHAR(0xD83D)));
    Press(Char(TCHAR(0xDE00)));
    Press(Char(TEXT('x')));
    // F0 9F 98 80, made visible by cat -v.
    const FString Expected = TEXT("M-pM-^_M-^XM-^@x");
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Len() >= Expected.Len(); })) << App->Output.ToUTF8();
    EXPECT_EQ(App->Output, Expected);
    Press(Key(EKeys::C, true, true));
    Frame();
}

// The program's bytes reach the emulator as it wrote them, and the emulator decodes them itself: a
// byte that is not UTF-8 shows as U+FFFD, a character whose bytes come in two reads shows once,
// whole, and the start of one the output ends inside of shows as U+FFFD before the termination
// message. The output handler gets their text (U+FFFD for
// what is not UTF-8, the split character whole).
TEST_F(FQVRunAppThreadTest, AProgramsBytesReachTheEmulatorAsItWroteThem)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    // The character's last byte is written only after a key, sent once its first bytes were read.
    Run(TEXT("testrun sh -c \"stty -echo; printf 'a\\377b\\342\\202'; read Line; printf '\\254:done\\342'\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->Output.Contains(TEXT("b")); }));
    Press(Char(TCHAR(13)));
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); })) << App->Output.ToUTF8();
    EXPECT_EQ(App->Output, FString(TEXT("a\uFFFDb\u20AC:done\uFFFD")));
    Frame();
    const TArray<FString> Rows = ScreenRows();
    const int32 Row = Rows.IndexOfByPredicate([](const FString& Shown) { return Shown.Contains(TEXT(":done")); });
    ASSERT_NE(Row, INDEX_NONE) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[Row].EndsWith(TEXT("a\uFFFDb\u20AC:done\uFFFD"))) << Join(Rows).ToUTF8();
    ASSERT_LT(Row + 2, Rows.Num());
    EXPECT_TRUE(Rows[Row + 2].Contains(TEXT("PROCESS TERMINATED."))) << Join(Rows).ToUTF8();
    Press(Char(TEXT('x')));
    Frame();
}

// The output's end ends the emulator's input: the start of a character the output ended inside of
// shows as U+FFFD where the output ended, before what the program's end brings (a handler of the
// end that shows text of its own, then the termination message).
TEST_F(FQVRunAppThreadTest, ACharacterTheOutputEndsInsideOfShowsWhereTheOutputEnded)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"stty -echo; read Line; printf 'end\\342\\202'\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    App->ShownOnTermination = TEXT("|exit");
    Press(Char(TCHAR(13)));
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); })) << App->Output.ToUTF8();
    Frame();
    const TArray<FString> Rows = ScreenRows();
    const int32 Row = Rows.IndexOfByPredicate([](const FString& Shown) { return Shown.Contains(TEXT("end")); });
    ASSERT_NE(Row, INDEX_NONE) << Join(Rows).ToUTF8();
    EXPECT_EQ(Rows[Row], FString(TEXT("end\uFFFD|exit"))) << Join(Rows).ToUTF8();
    ASSERT_LT(Row + 2, Rows.Num());
    EXPECT_TRUE(Rows[Row + 2].StartsWith(TEXT("PROCESS TERMINATED."))) << Join(Rows).ToUTF8();
    Press(Char(TEXT('x')));
    Frame();
}

// A byte that is not UTF-8 (here 0x98, which as a code would open a string only ESC ends) shows
// as U+FFFD and what follows shows as written, up to the termination message on its own row.
TEST_F(FQVRunAppThreadTest, AStrayByteInAProgramsOutputHidesNothingAfterIt)
{
    ASSERT_TRUE(ShowAtSize(40, 10));
    Run(TEXT("testrun sh -c \"printf 'abc\\230def\\nghi\\n'\""));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); })) << App->Output.ToUTF8();
    Frame();
    const TArray<FString> Rows = ScreenRows();
    const int32 Row = Rows.IndexOfByKey(FString(TEXT("abc\uFFFDdef")));
    ASSERT_NE(Row, INDEX_NONE) << Join(Rows).ToUTF8();
    ASSERT_LT(Row + 4, Rows.Num());
    EXPECT_EQ(Rows[Row + 1], TEXT("ghi")) << Join(Rows).ToUTF8();
    EXPECT_TRUE(Rows[Row + 4].StartsWith(TEXT("PROCESS TERMINATED."))) << Join(Rows).ToUTF8();
    Press(Char(TEXT('x')));
    Frame();
}

// A flood of output, many slices of the intake and shown over many frames, reaches the emulator
// whole and in order and ends on exactly its last lines, followed by the termination message.
TEST_F(FQVRunAppThreadTest, AFloodEndsOnExactlyItsLastLines)
{
    constexpr int32 LastNumber = 2000;
    Run(FString::Printf(TEXT("testrun seq 1 %d"), LastNumber));
    UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
    ASSERT_NE(App, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return App->IsProcessEnded(); }));
    EXPECT_FALSE(App->GetOutputIntake().HasPending());
    TArray<FString> Lines;
    FString Expected;
    for (int32 Number = 1; Number <= LastNumber; ++Number)
    {
        Lines.Add(FString::FromInt(Number));
        Expected += Lines.Last() + TEXT("\r\n");
    }
    ASSERT_GT(Expected.Len(), 2 * FQVTimedOutputIntake::SliceBytes);
    EXPECT_TRUE(App->Output == Expected) << "the output reached the emulator whole and in order";

    // Queued like a draw command, so it sees everything drawn before it.
    UQuorvinScreen* Screen = Widget->GetRootScreen();
    TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
    TSharedRef<FQVCellSnapshotPayload> Request = MakeShared<FQVCellSnapshotPayload>(Snapshot, Screen->GetTermTheme_().BGColor);
    Request->RootID = Screen->GetRootID();
    Frame();
    Request->FrameNumber = GFrameCounter.load();
    Screen->GetWorker()->EnqueuePayload(Request);
    ASSERT_TRUE(FramesUntil([&]() { return Snapshot->bReady.load(); }));

    const FIntPoint Size = App->TermEmu->GetTermSize();
    const FIntPoint Offset = App->TermEmu->GetDrawOffset();
    ASSERT_GT(Size.X, 0);
    ASSERT_LE(Offset.X + Size.X, Snapshot->Columns);
    ASSERT_LE(Offset.Y + Size.Y, Snapshot->Rows);
    // The screen's rows: the numbers, two blank rows, then the message, wrapped at the width.
    Lines.Append({FString(), FString(), FString(TEXT("PROCESS TERMINATED. PRESS ANY KEY TO EXIT."))});
    TArray<FString> Rows;
    for (const FString& Line : Lines)
    {
        for (int32 Start = 0; Start == 0 || Start < Line.Len(); Start += Size.X)
        {
            Rows.Add(Line.Mid(Start, Size.X));
        }
    }
    for (int32 Row = 0; Row < Size.Y; ++Row)
    {
        FString Shown;
        for (int32 Column = 0; Column < Size.X; ++Column)
        {
            Shown.AppendChar(static_cast<TCHAR>(Snapshot->Glyphs[(Offset.Y + Row) * Snapshot->Columns + Offset.X + Column]));
        }
        EXPECT_EQ(Shown.TrimEnd(), Rows[Rows.Num() - Size.Y + Row]) << "row " << Row << " of " << Size.Y;
    }
}

// vttest, a VT100 test program, run as a user runs it: keys typed once it asks for them, its
// screens read from the terminal.
class FQVRunVttestThreadTest : public FQVRunAppThreadTest
{
protected:
    static constexpr const TCHAR* MainMenu = TEXT("Enter choice number (0 - 12):");
    static constexpr const TCHAR* PushReturn = TEXT("Push <RETURN>");

    /** Starts vttest on a screen of its size and waits for its main menu; null when it never showed. */
    UQVRecordingRunApp* StartVttest()
    {
        if (!ShowAtSize(80, 24))
        {
            return nullptr;
        }
        Run(TEXT("testrun vttest"));
        UQVRecordingRunApp* App = RunningApp<UQVRecordingRunApp>();
        // Its start asks for the device attributes, and for more of a terminal of a higher level:
        // it shows its menu once every question is answered.
        return App != nullptr && FramesUntil([&]() { return WaitsAt(*App, MainMenu); }) ? App : nullptr;
    }

    /** Whether the program waits at Prompt: the cursor's row shows it, left of the cursor. */
    bool WaitsAt(const UQVRunChildProcessApp& App, const TCHAR* Prompt)
    {
        const TArray<FString> Rows = EmulatorRows(App);
        const FQVCoord Cursor = App.TermEmu->GetCursorPos();
        const int32 Row = App.TermEmu->GetDrawOffset().Y + Cursor.Y - 1;
        const int32 At = Rows.IsValidIndex(Row) ? Rows[Row].Find(Prompt) : INDEX_NONE;
        return At != INDEX_NONE && Cursor.X > At + FCString::Strlen(Prompt);
    }

    /** The first of the emulator's rows (1-based) that shows Text; 0 when none does. */
    int32 RowOf(const UQVRunChildProcessApp& App, const TCHAR* Text)
    {
        const TArray<FString> Rows = EmulatorRows(App);
        for (int32 Row = App.TermEmu->GetDrawOffset().Y; Row < Rows.Num(); ++Row)
        {
            if (Rows[Row].Contains(Text))
            {
                return Row - App.TermEmu->GetDrawOffset().Y + 1;
            }
        }
        return 0;
    }

    bool Shows(const UQVRunChildProcessApp& App, const TCHAR* Text) { return RowOf(App, Text) > 0; }

    /** Types Keys and Return, then waits until a screen other than the one shown waits at Prompt. */
    bool Answer(const UQVRunChildProcessApp& App, const FString& Keys, const TCHAR* Prompt)
    {
        const TArray<FString> Before = EmulatorRows(App);
        Enter(Keys);
        return FramesUntil([&]() { return WaitsAt(App, Prompt) && EmulatorRows(App) != Before; });
    }

    /**
     * Chooses a test of a menu (the main menu unless Menu names another's prompt) and presses Return
     * at each of its screens until the menu shows again; the number of screens, or -1 when one never
     * came.
     */
    int32 WalkThrough(const UQVRunChildProcessApp& App, const FString& Choice, const TCHAR* Menu = MainMenu)
    {
        TArray<FString> Before = EmulatorRows(App);
        FString Keys = Choice;
        for (int32 Screens = 0; Screens < 60; ++Screens)
        {
            Enter(Keys);
            Keys.Reset();
            bool bMenu = false;
            const bool bCame = FramesUntil([&]()
            {
                bMenu = WaitsAt(App, Menu);
                return (bMenu || WaitsAt(App, PushReturn)) && EmulatorRows(App) != Before;
            });
            if (!bCame)
            {
                return -1;
            }
            if (bMenu)
            {
                return Screens;
            }
            Before = EmulatorRows(App);
        }
        return -1;
    }

    /** Goes down the menus by Choices from the one shown; false when a menu never came. */
    bool OpenMenus(const UQVRunChildProcessApp& App, std::initializer_list<const TCHAR*> Choices)
    {
        for (const TCHAR* Choice : Choices)
        {
            if (!Answer(App, Choice, TEXT("Enter choice number")))
            {
                return false;
            }
        }
        return true;
    }

    /** Goes up Levels menus to the main menu, then leaves vttest and the applet (Quit). */
    void LeaveMenus(UQVRecordingRunApp& App, int32 Levels)
    {
        for (int32 Level = 0; Level < Levels; ++Level)
        {
            ASSERT_TRUE(Answer(App, TEXT("0"), TEXT("Enter choice number"))) << Join(EmulatorRows(App)).ToUTF8();
        }
        ASSERT_TRUE(WaitsAt(App, MainMenu)) << Join(EmulatorRows(App)).ToUTF8();
        Quit(App);
    }

    /** Leaves vttest from its main menu and the applet after it. */
    void Quit(UQVRecordingRunApp& App)
    {
        Enter(TEXT("0"));
        EXPECT_TRUE(FramesUntil([&]() { return App.IsProcessEnded(); }));
        Press(Char(TEXT('x')));
        Frame();
    }
};

// Every report screen of vttest's terminal reports says the reply is right: the answerback is
// empty (no message is stored), Return sends CR and, in new-line mode, LF; the status is good and
// the cursor's place right; a VT100 without options; the secondary attributes name a VT100 of
// version 20; no unit ID; the terminal parameters for both requests. The status reports of the
// higher levels' menus get the answers for what the terminal lacks.
TEST_F(FQVRunVttestThreadTest, EveryReportScreenSaysTheReplyIsRight)
{
    UQVRecordingRunApp* App = StartVttest();
    ASSERT_NE(App, nullptr) << (RunningApp() ? Join(EmulatorRows(*RunningApp())).ToUTF8() : "no program");
    const TCHAR* const Reports = TEXT("Enter choice number (0 - 7):");
    ASSERT_TRUE(Answer(*App, TEXT("6"), Reports)) << Join(EmulatorRows(*App)).ToUTF8();

    // The answerback: vttest waits below its text for what comes back, ended by a Return.
    Enter(TEXT("1"));
    ASSERT_TRUE(FramesUntil([&]()
    {
        const int32 Text = RowOf(*App, TEXT("Finish this test with RETURN."));
        return Text > 0 && App->TermEmu->GetCursorPos().Y > Text;
    })) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_TRUE(EmulatorRows(*App).Contains(FString(TEXT(" <13>")))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), Reports));

    ASSERT_TRUE(Answer(*App, TEXT("2"), TEXT("NewLine mode set. Push the RETURN key:")));
    ASSERT_TRUE(Answer(*App, TEXT(""), TEXT("NewLine mode reset. Push the RETURN key:")));
    ASSERT_TRUE(Answer(*App, TEXT(""), PushReturn));
    EXPECT_TRUE(Shows(*App, TEXT("<13> <10>  -- OK")) && Shows(*App, TEXT(" <13>  -- OK"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), Reports));

    const struct
    {
        const TCHAR* Item;
        TArray<const TCHAR*> Lines;
    } Screens[] = {
        {TEXT("3"), {TEXT("Report is: <27> [ 0 n  -- means \"TERMINAL OK\""), TEXT("Report is: <27> [ 5 ; 1 R  -- OK")}},
        {TEXT("4"), {TEXT("Report is: <27> [ ? 1 ; 0 c  -- means No options (vanilla VT100)")}},
        {TEXT("5"),
         {TEXT("<27> [ > 0 ; 2 0 ; 0 c"), TEXT("Pv=20, firmware version 2.0"), TEXT("Pc=0, ROM cartridge registration number ok")}},
        {TEXT("6"), {TEXT("<27> P ! | 0 0 0 0 0 0 0 0 <27> \\  ok")}},
        {TEXT("7"),
         {TEXT("Report is: <27> [ 2 ; 1 ; 1 ; 1 2 8 ; 1 2 8 ; 1 ; 0 x  -- OK"),
          TEXT("Report is: <27> [ 3 ; 1 ; 1 ; 1 2 8 ; 1 2 8 ; 1 ; 0 x  -- OK")}},
    };
    for (const auto& Screen : Screens)
    {
        SCOPED_TRACE(FString(Screen.Item).ToUTF8());
        ASSERT_TRUE(Answer(*App, Screen.Item, PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
        for (const TCHAR* Line : Screen.Lines)
        {
            EXPECT_TRUE(Shows(*App, Line)) << FString(Line).ToUTF8() << " in " << Join(EmulatorRows(*App)).ToUTF8();
        }
        ASSERT_TRUE(Answer(*App, TEXT(""), Reports));
    }
    ASSERT_TRUE(Answer(*App, TEXT("0"), MainMenu));

    // The VT420 menu's status reports (non-VT100 terminals, VT420, reports, status).
    const TCHAR* const Status = TEXT("Enter choice number (0 - 12):");
    ASSERT_TRUE(OpenMenus(*App, {TEXT("11"), TEXT("3"), TEXT("7"), TEXT("3")})) << Join(EmulatorRows(*App)).ToUTF8();
    const struct
    {
        const TCHAR* Item;
        const TCHAR* Line;
    } StatusScreens[] = {
        {TEXT("2"), TEXT("<27> [ ? 1 3 n  No printer")},
        {TEXT("3"), TEXT("<27> [ ? 2 1 n  UDKs locked")},
        {TEXT("4"), TEXT("<27> [ ? 2 7 ; 1 n  North American/ASCII")},
        {TEXT("5"), TEXT("<27> [ ? 5 3 n  No locator")},
        {TEXT("6"), TEXT("<27> [ 0 * {  ok")},
        {TEXT("7"), TEXT("<27> P 1 ! ~ 0 0 0 0 <27> \\  ok")},
        {TEXT("8"), TEXT("<27> [ ? 7 0 n  No communication errors")},
        {TEXT("12"), TEXT("<27> [ ? 2 ; 1 ; 1 R  Line 2, Column 1, Page 1")},
    };
    for (const auto& Screen : StatusScreens)
    {
        SCOPED_TRACE(FString(Screen.Item).ToUTF8());
        ASSERT_TRUE(Answer(*App, Screen.Item, PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
        EXPECT_TRUE(Shows(*App, Screen.Line)) << FString(Screen.Line).ToUTF8() << " in " << Join(EmulatorRows(*App)).ToUTF8();
        ASSERT_TRUE(Answer(*App, TEXT(""), Status));
    }
    LeaveMenus(*App, 4);
}

// vttest's tests of cursor movements, screen features and VT102 features run screen after screen
// on Return alone, back to its main menu: no screen waits for an answer that does not come.
TEST_F(FQVRunVttestThreadTest, MenusRunScreenAfterScreenOnReturnAlone)
{
    UQVRecordingRunApp* App = StartVttest();
    ASSERT_NE(App, nullptr) << (RunningApp() ? Join(EmulatorRows(*RunningApp())).ToUTF8() : "no program");
    for (const TCHAR* Menu : {TEXT("1"), TEXT("2"), TEXT("8")})
    {
        SCOPED_TRACE(FString(Menu).ToUTF8());
        const int32 Screens = WalkThrough(*App, Menu);
        EXPECT_GT(Screens, 2) << Join(EmulatorRows(*App)).ToUTF8();
        if (Screens < 0)
        {
            return;
        }
    }
    Quit(*App);
}

// vttest's area checksum tests print every character with its code, ask for the checksum of its
// cell and print the answer after it: a character alone counts its code, so the checksum of each
// is its code negated in 16 bits (vttest marks one that is not). The bytes A0 to FE that the
// second test prints are not UTF-8, and show as U+FFFD, whose low 8 bits, FD, they count. No
// screen waits for an answer: the tests run on Return alone, back to their menu.
TEST_F(FQVRunVttestThreadTest, EachCharactersAreaChecksumIsItsCodeNegated)
{
    UQVRecordingRunApp* App = StartVttest();
    ASSERT_NE(App, nullptr) << (RunningApp() ? Join(EmulatorRows(*RunningApp())).ToUTF8() : "no program");
    // Non-VT100 terminals, VT420, reports, status reports.
    const TCHAR* const Status = TEXT("Enter choice number (0 - 12):");
    ASSERT_TRUE(OpenMenus(*App, {TEXT("11"), TEXT("3"), TEXT("7"), TEXT("3")})) << Join(EmulatorRows(*App)).ToUTF8();
    // Each entry of the chart: the character, its code in two hexadecimal digits, the checksum in
    // four, in six columns 12 apart from column 4, on rows 5 to 20.
    const auto ReadChart = [&]()
    {
        TArray<TPair<int32, int32>> Entries;
        const TArray<FString> Rows = EmulatorRows(*App);
        const int32 Top = App->TermEmu->GetDrawOffset().Y;
        for (int32 Row = 5; Row <= 20 && Top + Row - 1 < Rows.Num(); ++Row)
        {
            const FString& Shown = Rows[Top + Row - 1];
            for (int32 Column = 4; Column + 8 <= Shown.Len(); Column += 12)
            {
                const FString Code = Shown.Mid(Column + 1, 2);
                const FString Checksum = Shown.Mid(Column + 4, 4);
                const auto IsHex = [](const FString& Digits)
                {
                    bool bHex = true;
                    for (const TCHAR Digit : Digits)
                    {
                        bHex &= FChar::IsHexDigit(Digit);
                    }
                    return bHex;
                };
                if (Code.Len() == 2 && Checksum.Len() == 4 && IsHex(Code) && IsHex(Checksum))
                {
                    Entries.Emplace(FCString::Strtoi(*Code, nullptr, 16), FCString::Strtoi(*Checksum, nullptr, 16));
                }
            }
        }
        return Entries;
    };

    // GL: the characters 20 to 7E (the chart's last place shows the checksum of the whole screen).
    ASSERT_TRUE(Answer(*App, TEXT("10"), PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
    // The first answer, a checksum of the title's rows, is the one vttest reckons.
    EXPECT_TRUE(Shows(*App, TEXT("<27> P 1 ! ~ E A E D <27> \\  ok"))) << Join(EmulatorRows(*App)).ToUTF8();
    TArray<TPair<int32, int32>> Entries = ReadChart();
    EXPECT_EQ(Entries.Num(), 0x7F - 0x20) << Join(EmulatorRows(*App)).ToUTF8();
    for (const TPair<int32, int32>& Entry : Entries)
    {
        EXPECT_EQ(Entry.Value, (0x10000 - Entry.Key) & 0xFFFF) << "character " << Entry.Key;
    }
    ASSERT_TRUE(Answer(*App, TEXT(""), Status)) << Join(EmulatorRows(*App)).ToUTF8();

    // GR: the bytes A0 to FE.
    ASSERT_TRUE(Answer(*App, TEXT("11"), PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
    Entries = ReadChart();
    EXPECT_EQ(Entries.Num(), 0xFF - 0xA0) << Join(EmulatorRows(*App)).ToUTF8();
    for (const TPair<int32, int32>& Entry : Entries)
    {
        EXPECT_EQ(Entry.Value, 0x10000 - 0xFD) << "byte " << Entry.Key;
    }
    ASSERT_TRUE(Answer(*App, TEXT(""), Status)) << Join(EmulatorRows(*App)).ToUTF8();
    LeaveMenus(*App, 4);
}

// vttest's VT320 reports that a VT100 is asked too: the preferred supplemental set, the terminal's
// state and the cursor information (asked before a restore of it) are answered, and each screen
// runs on Return alone, back to its menu.
TEST_F(FQVRunVttestThreadTest, SupplementalSetTerminalStateAndCursorReportsAreAnswered)
{
    UQVRecordingRunApp* App = StartVttest();
    ASSERT_NE(App, nullptr) << (RunningApp() ? Join(EmulatorRows(*RunningApp())).ToUTF8() : "no program");
    // Non-VT100 terminals, VT320, reports.
    const TCHAR* const Reports = TEXT("Enter choice number (0 - 6):");
    ASSERT_TRUE(OpenMenus(*App, {TEXT("11"), TEXT("2"), TEXT("5")})) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT("5"), PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_TRUE(Shows(*App, TEXT("<27> P 1 ! u A <27> \\  ISO Latin-1 supplemental"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), Reports)) << Join(EmulatorRows(*App)).ToUTF8();

    // Terminal state reports, the report.
    ASSERT_TRUE(Answer(*App, TEXT("4"), TEXT("Enter choice number (0 - 2):"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT("2"), PushReturn)) << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_TRUE(Shows(*App, TEXT("<27> P 1 $ s <27> \\  ok"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), TEXT("Enter choice number (0 - 2):"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT("0"), Reports)) << Join(EmulatorRows(*App)).ToUTF8();

    // Presentation state reports, the restore of the cursor: it asks for the cursor information,
    // then shows what a restore from it changed, screen after screen (a restore is not carried out).
    ASSERT_TRUE(Answer(*App, TEXT("3"), Reports)) << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_GT(WalkThrough(*App, TEXT("4"), Reports), 0) << Join(EmulatorRows(*App)).ToUTF8();
    LeaveMenus(*App, 4);
}

// vttest's window reports: the window's state and its text's size in characters are answered, so
// the screen goes on without a wait. The terminal has no place or pixel size on a display and never
// sends its title back: those requests stay unanswered, and the test types Return for each, as a
// person would, which vttest takes as the reply.
TEST_F(FQVRunVttestThreadTest, WindowStateAndSizeReportsAreAnswered)
{
    UQVRecordingRunApp* App = StartVttest();
    ASSERT_NE(App, nullptr) << (RunningApp() ? Join(EmulatorRows(*RunningApp())).ToUTF8() : "no program");
    // Non-VT100 terminals, xterm's special features, window report-operations.
    ASSERT_TRUE(OpenMenus(*App, {TEXT("11"), TEXT("8")})) << Join(EmulatorRows(*App)).ToUTF8();
    // Each step: the line of a request that gets no answer shows, and Return stands in for it.
    // A request left unanswered makes vttest give the test up after a while and go back to its
    // main menu, which ends each wait too.
    const auto ShowsOrGaveUp = [&](const TCHAR* Text)
    { return FramesUntil([&]() { return Shows(*App, Text) || WaitsAt(*App, MainMenu); }) && Shows(*App, Text); };
    Enter(TEXT("9"));
    ASSERT_TRUE(ShowsOrGaveUp(TEXT("Report icon label:"))) << Join(EmulatorRows(*App)).ToUTF8();
    Enter(TEXT(""));
    ASSERT_TRUE(ShowsOrGaveUp(TEXT("Report window label:"))) << Join(EmulatorRows(*App)).ToUTF8();
    Enter(TEXT(""));
    ASSERT_TRUE(ShowsOrGaveUp(TEXT("Report size of window (pixels):"))) << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_EQ(RowOf(*App, TEXT("<27> [ 8 ; 2 4 ; 8 0 t")), RowOf(*App, TEXT("Report size of window (chars):")) + 1)
        << Join(EmulatorRows(*App)).ToUTF8();
    Enter(TEXT(""));
    ASSERT_TRUE(ShowsOrGaveUp(TEXT("Report position of window (pixels):"))) << Join(EmulatorRows(*App)).ToUTF8();
    Enter(TEXT(""));
    ASSERT_TRUE(FramesUntil([&]() { return WaitsAt(*App, PushReturn) || WaitsAt(*App, MainMenu); }) && WaitsAt(*App, PushReturn))
        << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_EQ(RowOf(*App, TEXT("<27> [ 1 t")), RowOf(*App, TEXT("Report state of window (normal/iconified):")) + 1)
        << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), TEXT("Enter choice number (0 - 9):"))) << Join(EmulatorRows(*App)).ToUTF8();
    LeaveMenus(*App, 2);
}

// vttest's DEC locator test asks for the locator's position when it ends: there is no locator, and
// the report says so (unavailable), so the test ends on the keys alone and shows the reply.
TEST_F(FQVRunVttestThreadTest, LocatorPositionRequestIsAnsweredUnavailable)
{
    UQVRecordingRunApp* App = StartVttest();
    ASSERT_NE(App, nullptr) << (RunningApp() ? Join(EmulatorRows(*RunningApp())).ToUTF8() : "no program");
    // Non-VT100 terminals, xterm's special features, mouse features, DEC locator events.
    ASSERT_TRUE(OpenMenus(*App, {TEXT("11"), TEXT("8"), TEXT("5"), TEXT("8")})) << Join(EmulatorRows(*App)).ToUTF8();
    // One-shot: q ends it with the request.
    Enter(TEXT("1"));
    ASSERT_TRUE(FramesUntil([&]() { return Shows(*App, TEXT("Press 'q' to quit")); })) << Join(EmulatorRows(*App)).ToUTF8();
    Press(Char(TEXT('q')));
    // Without an answer vttest gives the test up after a while and goes back to its main menu.
    ASSERT_TRUE(FramesUntil([&]() { return WaitsAt(*App, PushReturn) || WaitsAt(*App, MainMenu); }) && WaitsAt(*App, PushReturn))
        << Join(EmulatorRows(*App)).ToUTF8();
    EXPECT_TRUE(Shows(*App, TEXT("<27> [ 0 & w"))) << Join(EmulatorRows(*App)).ToUTF8();
    ASSERT_TRUE(Answer(*App, TEXT(""), TEXT("Enter choice number (0 - 7):"))) << Join(EmulatorRows(*App)).ToUTF8();
    LeaveMenus(*App, 4);
}
