#include "ScreenObjects/Apps/QVRunChildProcessApp.h"

#include "Containers/StringConv.h"
#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "InputCoreTypes.h"
#include "Input/Events.h"
#include "Rendering/QuorvinRenderer.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "Structs/QVKeyEvent.h"
#include "UObject/Package.h"
#include "UserWidgets/QuorvinWidget.h"
#include "Utils/QVWinChildProcess.h"
#include "Windows/ProgramSearch.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct FKeySequence
{
    const FKey* Key;
    const TCHAR* Sequence;
};

// The cursor keys, Home and End: ESC [ and their final character. With Shift, Alt or Ctrl held
// they send xterm's modified form, ESC [1;<m> and the final character, which programs read by that
// final letter: Ctrl+Left is ESC [1;5D, bash's word to the left.
struct FCursorKey
{
    const FKey* Key;
    TCHAR Final;
};

const FCursorKey CursorKeys[] = {
    {&EKeys::Up, TEXT('A')},   {&EKeys::Down, TEXT('B')}, {&EKeys::Right, TEXT('C')},
    {&EKeys::Left, TEXT('D')}, {&EKeys::Home, TEXT('H')}, {&EKeys::End, TEXT('F')},
};

// Insert, Delete, Page Up and Page Down send their one form whatever the modifiers: the terminal
// description declares no modified form of them, and a program that reads keys by it takes one
// (ESC [3;5~) as Escape followed by the keys [3;5~, which in vim switch the case of five
// characters. Alt puts no ESC before them either: vim would leave insert mode on it.
const FKeySequence EditingKeys[] = {
    {&EKeys::Insert, TEXT("\x1b[2~")}, {&EKeys::Delete, TEXT("\x1b[3~")}, {&EKeys::PageUp, TEXT("\x1b[5~")},
    {&EKeys::PageDown, TEXT("\x1b[6~")},
};

// The function keys send xterm's sequences; only Alt changes them (ESC before).
const FKeySequence FunctionKeys[] = {
    {&EKeys::F1, TEXT("\x1bOP")},    {&EKeys::F2, TEXT("\x1bOQ")},    {&EKeys::F3, TEXT("\x1bOR")},
    {&EKeys::F4, TEXT("\x1bOS")},    {&EKeys::F5, TEXT("\x1b[15~")},  {&EKeys::F6, TEXT("\x1b[17~")},
    {&EKeys::F7, TEXT("\x1b[18~")},  {&EKeys::F8, TEXT("\x1b[19~")},  {&EKeys::F9, TEXT("\x1b[20~")},
    {&EKeys::F10, TEXT("\x1b[21~")}, {&EKeys::F11, TEXT("\x1b[23~")}, {&EKeys::F12, TEXT("\x1b[24~")},
};

// The keys that type a control character of their own. They reach the program as that character
// (the host types it), except with Alt held, where no character comes and the key itself sends
// ESC and the character.
const FKeySequence ControlCharacterKeys[] = {
    {&EKeys::BackSpace, TEXT("\x08")}, {&EKeys::Enter, TEXT("\r")}, {&EKeys::Tab, TEXT("\t")}, {&EKeys::Escape, TEXT("\x1b")},
};

const FKey* const LetterKeys[] = {&EKeys::A, &EKeys::B, &EKeys::C, &EKeys::D, &EKeys::E, &EKeys::F, &EKeys::G,
                                  &EKeys::H, &EKeys::I, &EKeys::J, &EKeys::K, &EKeys::L, &EKeys::M, &EKeys::N,
                                  &EKeys::O, &EKeys::P, &EKeys::Q, &EKeys::R, &EKeys::S, &EKeys::T, &EKeys::U,
                                  &EKeys::V, &EKeys::W, &EKeys::X, &EKeys::Y, &EKeys::Z};

bool IsFolder(const char* Path)
{
    struct stat Status;
    return Path && *Path && ::stat(Path, &Status) == 0 && S_ISDIR(Status.st_mode);
}
} // namespace

UQVRunChildProcessApp::UQVRunChildProcessApp()
{
    CmdName = TEXT("run");
    AppName = TEXT("Run Child Process");
    AppDescription = TEXT("Runs an external child process.");
    AuthorName = TEXT("HALVEX");
    bTicksWhenHidden = true;
}

FString UQVRunChildProcessApp::GetDefaultWorkingDirectory()
{
    const char* Home = std::getenv("HOME");
    if (IsFolder(Home))
    {
        return FString::FromUTF8(Home);
    }
    char Current[4096];
    return ::getcwd(Current, sizeof(Current)) ? FString::FromUTF8(Current) : FString(TEXT("/"));
}

bool UQVRunChildProcessApp::NamesProgram(const FString& CommandLine)
{
    // The program is the line's first word as the applet is given it.
    const TArray<FString> Words = SplitCommandLine(CommandLine);
    return Words.Num() > 0 && FProgramSearch::Find(Words[0].ToUTF8(), GetDefaultWorkingDirectory().ToUTF8()).NamesSomething();
}

FString UQVRunChildProcessApp::GetKeySequence(const FQVKeyEvent& KeyEvent)
{
    // Alt (without Ctrl, whose combinations are the terminal's own keys) sends ESC before what the
    // key sends, as terminals do: bash takes Alt+B, Alt+F, Alt+D and Alt+. so, and readline kills
    // the word before on ESC and Backspace.
    const bool bAltOnly = KeyEvent.bAnyAlt && !KeyEvent.bAnyCtrl;
    const FString AltPrefix = bAltOnly ? FString(TEXT("\x1b")) : FString();
    if (KeyEvent.bIsCharacter)
    {
        const TCHAR Character = static_cast<TCHAR>(KeyEvent.CharacterCode);
        // The second half of a character beyond 16 bits follows its first, which brought the ESC.
        return (StringConv::IsLowSurrogate(Character) ? FString() : AltPrefix) + FString::Chr(Character);
    }
    for (const FCursorKey& Entry : CursorKeys)
    {
        if (KeyEvent.Key == *Entry.Key)
        {
            const int32 Modifier = 1 + (KeyEvent.bAnyShift ? 1 : 0) + (KeyEvent.bAnyAlt ? 2 : 0) + (KeyEvent.bAnyCtrl ? 4 : 0);
            return Modifier == 1 ? FString(TEXT("\x1b[")) + FString::Chr(Entry.Final)
                                 : FString::Printf(TEXT("\x1b[1;%d"), Modifier) + FString::Chr(Entry.Final);
        }
    }
    for (const FKeySequence& Entry : EditingKeys)
    {
        if (KeyEvent.Key == *Entry.Key)
        {
            return Entry.Sequence;
        }
    }
    for (const FKeySequence& Entry : FunctionKeys)
    {
        if (KeyEvent.Key == *Entry.Key)
        {
            return AltPrefix + Entry.Sequence;
        }
    }
    if (bAltOnly)
    {
        for (const FKeySequence& Entry : ControlCharacterKeys)
        {
            if (KeyEvent.Key == *Entry.Key)
            {
                return AltPrefix + Entry.Sequence;
            }
        }
    }
    // Ctrl with a letter comes as a key without a character here: it sends its control character
    // (Ctrl+C interrupts, Ctrl+D ends input), as a terminal keyboard does.
    if (KeyEvent.bAnyCtrl && !KeyEvent.bAnyAlt)
    {
        for (int32 Index = 0; Index < static_cast<int32>(std::size(LetterKeys)); ++Index)
        {
            if (KeyEvent.Key == *LetterKeys[Index])
            {
                return FString::Chr(static_cast<TCHAR>(Index + 1));
            }
        }
    }
    return FString();
}

FString UQVRunChildProcessApp::DescribeProcessEnd(int32 ExitCode, int32 Signal)
{
    if (Signal <= 0)
    {
        return FString::Printf(TEXT("Process terminated with exit code %d"), ExitCode);
    }
    // The exit code of a program a signal ended says little (1 or 128 and the number): the signal
    // says how it ended, by the name programs and shells give it.
    const char* Abbreviation = ::sigabbrev_np(Signal);
    return TEXT("Process terminated by signal ")
           + (Abbreviation ? TEXT("SIG") + FString::FromUTF8(Abbreviation) : FString::FromInt(Signal));
}

void UQVRunChildProcessApp::WriteToStandardInput(const FString& Write)
{
    if (ChildProcess)
    {
        ChildProcess->WriteToStandardInput(Write);
    }
}

void UQVRunChildProcessApp::WriteUTF8ToStandardInput(const char* Write)
{
    WriteToStandardInput(FString::FromUTF8(Write ? Write : ""));
}

void UQVRunChildProcessApp::WriteCharToStandardInput(TCHAR Write)
{
    WriteToStandardInput(FString::Chr(Write));
}

bool UQVRunChildProcessApp::HandlesOutputText() const
{
    return GetClass() != UQVRunChildProcessApp::StaticClass();
}

void UQVRunChildProcessApp::ReadStandardOutput(const uint8* Bytes, int32 Count)
{
    if (TermEmu)
    {
        // The emulator decodes the bytes itself and puts a character split between slices together.
        TermEmu->ParseUTF8(Bytes, Count);
        if (TermEmu->DispatchEditsBeyond(MaxEditsPerPayload))
        {
            ++PayloadsHandedEarlyThisTick;
        }
    }
    if (HandlesOutputText())
    {
        OutputSliceText.Reset();
        OutputDecoder.Decode(Bytes, Count, OutputSliceText);
        // A slice holding only the first bytes of a character has no text yet.
        if (!OutputSliceText.IsEmpty())
        {
            OnReadStandardOutput(OutputSliceText);
        }
    }
}

void UQVRunChildProcessApp::EndStandardOutput()
{
    // A character the output ended inside of is one broken piece: the emulator shows it where the
    // output ended, before anything the end of the program brings, and the handler gets its text.
    if (TermEmu)
    {
        TermEmu->EndUTF8Input();
    }
    OutputSliceText.Reset();
    if (OutputDecoder.Finish(OutputSliceText))
    {
        OnReadStandardOutput(OutputSliceText);
    }
    OnReadPipeShutdown();
}

void UQVRunChildProcessApp::OnReadStandardError_Implementation(const FString& Read)
{
    AddLineToParentShell(Read);
}

FString UQVRunChildProcessApp::GetWindowTitle() const
{
    return TermEmu ? TermEmu->GetWindowTitle() : FString(TEXT("RUN"));
}

FString UQVRunChildProcessApp::GetTabName() const
{
    if (!TermEmu)
    {
        return TEXT("RUN");
    }
    const FString Title = TermEmu->GetWindowTitle();
    if (!Title.Right(3).Equals(TEXT("EXE"), ESearchCase::IgnoreCase))
    {
        return Title;
    }
    // A console's title is often the program's full path: the file name is enough for a tab.
    int32 Slash = INDEX_NONE;
    int32 Backslash = INDEX_NONE;
    Title.FindLastChar(TEXT('/'), Slash);
    Title.FindLastChar(TEXT('\\'), Backslash);
    return Title.Mid(FMath::Max(Slash, Backslash) + 1);
}

void UQVRunChildProcessApp::ReceiveSystemClipboardPaste_Implementation(const FString& PasteData)
{
    WriteToStandardInput(PasteData);
}

void UQVRunChildProcessApp::ExtraReleaseResources()
{
    ChildProcess.Reset();
}

void UQVRunChildProcessApp::ExtraScreenObjectInit_Implementation()
{
    TermEmu = NewObject<UQVVideoTerminalEmulator>(GetTransientPackage());
    // Programs under a pseudo terminal take the cursor as shown unless they hide it.
    TermEmu->bShowCursorAtStart = true;
    AddScreenObject(TermEmu, 0, false);
    TermEmu->StandardInputDelegate.BindUObject(this, &UQVRunChildProcessApp::WriteToStandardInput);
    TermEmu->TermSizeChangedDelegate.BindUObject(this, &UQVRunChildProcessApp::OnTerminalEmulatorTermSizeChanged);
    if (UQuorvinWidget* Widget = GetParentWidget_())
    {
        SavedWindowTitle = Widget->GetWindowTitle();
    }
    ProcessCachedArguments();
}

void UQVRunChildProcessApp::ProcessArguments_Implementation(const TArray<FString>& Args)
{
    Super::ProcessArguments_Implementation(Args);
    const FString Program = Args.Num() > 0 ? Args[0] : FString();
    FString Arguments;
    for (int32 Index = 1; Index < Args.Num(); ++Index)
    {
        Arguments += (Index > 1 ? TEXT(" ") : TEXT("")) + Args[Index];
    }
    if (Program.IsEmpty())
    {
        FailStart(TEXT("Error: No parameters."));
        return;
    }
    const FQVIntRect Rect = GetStartDrawRect();
    const int32 Columns = Rect.Width() > 0 ? static_cast<int32>(Rect.Width()) : 80;
    const int32 Rows = Rect.Height() > 0 ? static_cast<int32>(Rect.Height()) : 25;
    ChildProcess = MakeShared<FQVWinChildProcess>(Columns, Rows, GetDefaultWorkingDirectory(), Program, Arguments);
    // A program that has already ended by now was still started: its output and exit are shown.
    if (!ChildProcess->WasStarted())
    {
        const FString Why = ChildProcess->GetStartFailure();
        ChildProcess.Reset();
        FailStart(Why);
    }
}

void UQVRunChildProcessApp::FailStart(const FString& Why)
{
    StartError = Why;
    if (GetParentShell() != nullptr)
    {
        AddLineToParentShell(Why);
        Close();
    }
    // Without a shell to print it the applet shows why itself, on its first tick, and stays until
    // a key closes it: closing at once would say nothing. A terminal that opened it at start-up
    // learns of the failure (GetStartError) and does not open it again once it closed.
}

FQVIntRect UQVRunChildProcessApp::GetStartDrawRect()
{
    UQuorvinScreenObject* Joining = HasParentScreenObject() ? nullptr : JoiningParent.Get();
    if (Joining == nullptr)
    {
        return GetDrawRect();
    }
    // Launched by a shell, the applet starts its program before it has its place: it measures the
    // rectangle it is about to be given, so the program starts with the terminal's real size and
    // COLUMNS and LINES (a program such as ls reads them once, before any resize could reach it).
    const FQVIntRect Saved = ScreenRect;
    ScreenRect = Joining->GetScreenRectForChildScreenObject(this);
    const FQVIntRect Rect = GetDrawRect();
    ScreenRect = Saved;
    return Rect;
}

bool UQVRunChildProcessApp::OnTickStart_Implementation(float DeltaTime)
{
    if (bCloseRequested)
    {
        Close();
        return true;
    }
    if (!ChildProcess && !StartError.IsEmpty())
    {
        if (!bProcessEnded)
        {
            bProcessEnded = true;
            ShowStartError();
        }
        return false;
    }
    if (!ChildProcess)
    {
        AddLineToParentShell(TEXT("Error: Windows process not started. Exiting."));
        Close();
        return false;
    }
    ChildProcess->Poll();
    const FString Error = ChildProcess->DequeueStandardError();
    if (!Error.IsEmpty())
    {
        OnReadStandardError(Error);
    }
    // Waiting output, oldest first, for as long as the frame can afford: a flood shows over
    // several frames without stalling any of them. The frame that draws the worker's new image
    // leaves its time to the drawing, and output is taken in the frames between. While the screen
    // worker is more than a frame's drawing behind, more would only pile up as drawing: the
    // output waits in the reader's bounded queue instead.
    const float MaxTickRate = GEngine ? GEngine->GetMaxTickRate(0.0f, false) : 0.0f;
    OutputIntake.BeginTick(MaxTickRate > 0.0f ? 1.0 / MaxTickRate : 0.0, FPlatformTime::Seconds());
    FQVScreenWorker* Worker = GetScreenWorker();
    bool bPipeClosed = false;
    // A worker's image waiting for this frame's build makes the frame the drawing's: the output
    // waits. An image that comes while output is taken ends the taking.
    const auto IsImageDue = [Worker] { return Worker != nullptr && Worker->HasFrameResult(); };
    const bool bImageDue = IsImageDue();
    const UQuorvinScreen* Root = FindParentScreenObjectOfClass<UQuorvinScreen>();
    const UQuorvinRenderer* Renderer = Root != nullptr ? Root->GetRenderer() : nullptr;
    // A frame that owes a drawing (the one before left its image or paused one) is held for too,
    // once per deferral, as it must draw whatever its output costs.
    const bool bDrawingOwed = Renderer != nullptr && Renderer->IsDrawingOwed();
    const int32 ImagesSeen = Renderer != nullptr ? Renderer->GetNumFrameResultsTaken() + Renderer->GetNumDrawingsDeferred() : 0;
    const bool bYield = ShouldHoldOutputForImage(bImageDue || bDrawingOwed, ImagesSeen, ResultsTakenAtLastHold);
    if (Worker == nullptr || (Backlog.MayTake(Worker->GetNumQueuedPayloads()) && !bYield))
    {
        PayloadsHandedEarlyThisTick = 0;
        OutputIntake.Take(
            [this, &bPipeClosed](TArray<uint8>& OutBytes)
            {
                // A Blueprint's output handler may have closed the applet and dropped the child.
                return ChildProcess && ChildProcess->DequeueStandardOutputBytes(OutBytes, bPipeClosed);
            },
            [this](const uint8* Bytes, int32 Count) { ReadStandardOutput(Bytes, Count); },
            [&IsImageDue, bImageDue] { return bImageDue || !IsImageDue(); });
        Backlog.NoteTaken(PayloadsHandedEarlyThisTick);
    }
    if (bPipeClosed)
    {
        EndStandardOutput();
    }
    return false;
}

bool UQVRunChildProcessApp::ShouldHoldOutputForImage(bool bImageDue, int32 ResultsTaken, int32& ResultsTakenAtLastHold)
{
    if (!bImageDue || ResultsTaken == ResultsTakenAtLastHold)
    {
        return false;
    }
    ResultsTakenAtLastHold = ResultsTaken;
    return true;
}

void UQVRunChildProcessApp::OnReadPipeShutdown()
{
    if (bProcessEnded)
    {
        return;
    }
    bProcessEnded = true;
    if (ChildProcess)
    {
        OnProcessTerminated(ChildProcess->GetExitCode());
    }
    ShowClosingMessage(TEXT("PROCESS TERMINATED. PRESS ANY KEY TO EXIT."));
}

void UQVRunChildProcessApp::ShowStartError()
{
    if (TermEmu)
    {
        TermEmu->Parse(StartError);
    }
    ShowClosingMessage(TEXT("THE PROGRAM COULD NOT START. PRESS ANY KEY TO EXIT."));
}

void UQVRunChildProcessApp::ShowClosingMessage(const TCHAR* Message)
{
    if (TermEmu)
    {
        // Two lines down, then the message at the start of the line in bright cyan.
        TermEmu->Parse(FString(TEXT("\n\r\n\r\x1b[0;36;1m")) + Message);
        // The program's cursor goes with the program: the ended screen stays still until the key
        // that closes the applet, where a blinking cursor would keep drawing it.
        TermEmu->Parse(TEXT("\x1b[?25l"));
    }
}

bool UQVRunChildProcessApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    if (bProcessEnded)
    {
        bCloseRequested = true;
        return true;
    }
    if (bEnableDefaultKeybindings && KeyEvent.bAnyCtrl && KeyEvent.bAnyAlt)
    {
        if (KeyEvent.Key != EKeys::C)
        {
            return false;
        }
        if (ChildProcess)
        {
            ChildProcess->Terminate();
        }
        AddLineToParentShell(TEXT("Force quit requested: Terminating child process."));
        Close();
        return true;
    }
    if (!TermEmu)
    {
        return true;
    }
    if (KeyEvent.bIsRepeat && !TermEmu->GetAutorepeatMode())
    {
        return true;
    }
    const FString Sequence = GetKeySequence(KeyEvent);
    if (!Sequence.IsEmpty())
    {
        WriteToStandardInput(Sequence);
        // Enter's carriage return (typed, or after ESC with Alt) brings a line feed in new-line mode.
        if (Sequence[Sequence.Len() - 1] == TEXT('\r') && TermEmu->GetLineFeedMode() == EQuorvinLineFeedMode::NewLine)
        {
            WriteCharToStandardInput(static_cast<TCHAR>(10));
        }
    }
    return true;
}

bool UQVRunChildProcessApp::OnMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent)
{
    if (!TermEmu)
    {
        return false;
    }
    TermEmu->ManuallyScrollScreenVertically(static_cast<int32>(InMouseEvent.GetWheelDelta()));
    return true;
}

void UQVRunChildProcessApp::OnTerminalEmulatorTermSizeChanged(int32 Columns, int32 Rows)
{
    if (ChildProcess)
    {
        ChildProcess->RequestResize(static_cast<int16>(Columns), static_cast<int16>(Rows));
    }
}

void UQVRunChildProcessApp::ExtraOnClosed_Implementation()
{
    if (ChildProcess)
    {
        ChildProcess->Terminate();
        AddLineToParentShell(DescribeProcessEnd(ChildProcess->GetExitCode(), ChildProcess->GetEndingSignal()));
        ChildProcess.Reset();
    }
    if (UQuorvinWidget* Widget = GetParentWidget_())
    {
        Widget->SetWindowTitle(SavedWindowTitle);
    }
}
