#include "ScreenObjects/Apps/QVBaseShellApp.h"

#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "UserWidgets/QuorvinWidget.h"

// Line resolution, launching applets, the command table, aliases and arguments of the shell.

namespace
{
/** Words of Line split at whitespace, empty words dropped. */
TArray<FString> SplitWords(const FString& Line)
{
    TArray<FString> Words;
    Line.ParseIntoArrayWS(Words, nullptr, true);
    return Words;
}

const FString RunWord(TEXT("RUN"));
} // namespace

// -------------------------------------------------------------------------------------------------
// Resolution

bool UQVBaseShellApp::MayLaunchApplet(const FString& Word) const
{
    const bool bListed = AppList.Contains(FName(*Word));
    switch (AppCmdMode)
    {
    case EQuorvinListMode::All: return true;
    case EQuorvinListMode::Whitelist: return bListed;
    case EQuorvinListMode::Blacklist: return !bListed;
    }
    return false;
}

void UQVBaseShellApp::ProcessCommand(FString CmdString, bool bIsAlias)
{
    if (CmdString.IsEmpty())
    {
        return;
    }
    LastCmdString = CmdString;
    CurrentCommand = NAME_None;
    CachedArgs = SplitWords(CmdString);
    if (CachedArgs.Num() == 0)
    {
        return;
    }
    // Copied: a handler below may resolve another line, which replaces CachedArgs.
    const FString Word = CachedArgs[0];
    const FName WordName(*Word);

    if (const FString* Expansion = Aliases.Find(WordName))
    {
        if (bIsAlias)
        {
            AddLine(TEXT("ERROR: Aliases cannot call other aliases."));
            return;
        }
        // Words typed after the alias are not passed on.
        ProcessCommand(FString(*Expansion), true);
        return;
    }

    const bool bRunLine = Word.Equals(RunWord, ESearchCase::IgnoreCase);
    if (MayLaunchApplet(Word))
    {
        if (LaunchApplet(CmdString))
        {
            return;
        }
        if (bRunLine)
        {
            // "run" never falls through to a command of that name; the run applet has already said
            // why it could not start (it prints to the shell it joins while it initialises).
            return;
        }
    }

    if (Commands.Contains(WordName))
    {
        CurrentCommand = WordName;
        const FQuorvinShellCommand Command = Commands[WordName];
        if (GetArg(2).ToUpper() == TEXT("HELP"))
        {
            Command.PrintHelp();
        }
        else
        {
            // A copy runs: the handler may add or replace commands, which moves the records.
            Command.Execute();
        }
        return;
    }

    if (ProcessCommand_(CachedArgs, CmdString))
    {
        return;
    }

    // Only a word that names a program, or a file or folder it would try to run, goes to "run":
    // a typing error is not found and says only that.
    if (bRunExternalProcesses && UQVRunChildProcessApp::NamesProgram(CmdString) && LaunchApplet(TEXT("run ") + CmdString))
    {
        return;
    }

    if (bPrintCommandNotFound)
    {
        AddLine(FString::Printf(TEXT("Command not found: '%s'"), *Word));
    }
}

bool UQVBaseShellApp::LaunchApplet(FString LaunchCmd)
{
    UQuorvinApp* App = UQuorvinApp::Open(ParentWidget, LaunchCmd);
    if (App == nullptr)
    {
        return false;
    }
    if (!AddScreenObject(App, 0, true) || !App->bIsInitialized || App->IsDead() || App->GetParentScreenObject() != this)
    {
        return false;
    }
    // The new applet is the running one before the old one goes, so that the old one's removal
    // does not hand the focus back to the input line.
    UQuorvinScreenObject* Previous = RunningApplet;
    RunningApplet = App;
    if (Previous != nullptr && Previous != App)
    {
        Previous->MakeOrphan();
    }
    AddLine(FString::Printf(TEXT("Launching '%s'"), *App->GetAppName()));
    if (VertElem != nullptr)
    {
        VertElem->Hide();
    }
    return true;
}

// -------------------------------------------------------------------------------------------------
// Commands

FQuorvinShellCommand& UQVBaseShellApp::AddCommand(const FString& Cmd, const FString& Help, const FString& Error)
{
    FQuorvinShellCommand Record;
    Record.ParentShell = this;
    Record.Cmd = FName(*Cmd);
    Record.CmdText = Cmd;
    Record.Help = Help;
    Record.Error = Error;
    return Commands.Add(Record.Cmd, Record);
}

FQuorvinShellCommand UQVBaseShellApp::CreateCommand(FString Cmd, FString Help, FString Error, FQVDynamicDelegate ExecutionEvent)
{
    FQuorvinShellCommand& Record = AddCommand(Cmd, Help, Error);
    Record.ExecutionEvent = ExecutionEvent;
    return Record;
}

void UQVBaseShellApp::PrintLastCommandError()
{
    if (const FQuorvinShellCommand* Command = GetCurrentCommand())
    {
        const FQuorvinShellCommand Copy = *Command;
        Copy.PrintError();
    }
}

void UQVBaseShellApp::MakeAlias(FString Alias, FString CmdString)
{
    if (!Alias.IsEmpty() && !CmdString.IsEmpty())
    {
        Aliases.Add(FName(*Alias), CmdString);
    }
}

const FString& UQVBaseShellApp::GetArg(int32 ArgNumber) const
{
    static const FString Empty;
    return CachedArgs.IsValidIndex(ArgNumber) ? CachedArgs[ArgNumber] : Empty;
}

bool UQVBaseShellApp::ArgMatches(int32 ArgNumber, const FString& Match, bool bCaseSensitive) const
{
    return GetArg(ArgNumber).Equals(Match, bCaseSensitive ? ESearchCase::CaseSensitive : ESearchCase::IgnoreCase);
}

// -------------------------------------------------------------------------------------------------
// FQuorvinShellCommand

bool FQuorvinShellCommand::Execute() const
{
    if (ExecutionEvent.IsBound())
    {
        ExecutionEvent.Execute();
        return true;
    }
    if (NativeExecutionEvent.IsBound())
    {
        NativeExecutionEvent.Execute();
        return true;
    }
    return false;
}

void FQuorvinShellCommand::PrintHelp() const
{
    PrintLines(Help);
}

void FQuorvinShellCommand::PrintError() const
{
    PrintLines(Error);
}

void FQuorvinShellCommand::PrintLines(const FString& Text) const
{
    UQVBaseShellApp* Shell = ParentShell.Get();
    if (Text.IsEmpty() || Shell == nullptr)
    {
        return;
    }
    TArray<FString> Lines;
    Text.ParseIntoArrayLines(Lines, true);
    for (const FString& Line : Lines)
    {
        Shell->AddLine(Line);
    }
}
