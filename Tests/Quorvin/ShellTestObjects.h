#pragma once

// Shells and applets for the shell tests. Every applet and hook writes what happened into one
// shared record, so a test reads which step of line resolution took a line.

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVBaseShellApp.h"
#include "ScreenObjects/Apps/QVQuorShellApp.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ShellTestObjects.generated.h"

namespace QVShellTest
{
/** What the applets, commands and hooks of the shell tests did, oldest first. */
inline TArray<FString>& Record()
{
    static TArray<FString> Entries;
    return Entries;
}
} // namespace QVShellTest

/** Records its arguments when it starts. */
UCLASS()
class UQVShellTestApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVShellTestApp()
    {
        CmdName = FName(TEXT("ShellTestApp"));
        AppName = TEXT("Shell Test App");
        AppDescription = TEXT("Records how it was started.");
    }

protected:
    void ExtraScreenObjectInit_Implementation() override
    {
        Super::ExtraScreenObjectInit_Implementation();
        QVShellTest::Record().Add(TEXT("app:") + FString::Join(CmdLineArgs, TEXT(" ")));
    }
};

/** An applet whose name is also a command of the test shell. */
UCLASS()
class UQVShellTestBothApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVShellTestBothApp()
    {
        CmdName = FName(TEXT("ShellTestBoth"));
        AppName = TEXT("Both");
    }

protected:
    void ExtraScreenObjectInit_Implementation() override { QVShellTest::Record().Add(TEXT("app:both")); }
};

/** Closes itself while it starts, as an applet does that cannot do its job. */
UCLASS()
class UQVShellTestCloserApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVShellTestCloserApp() { CmdName = FName(TEXT("ShellTestCloser")); }

protected:
    void ExtraScreenObjectInit_Implementation() override
    {
        QVShellTest::Record().Add(TEXT("app:closer"));
        Close();
    }
};

/** A concrete base shell: commands "cmd" and "ShellTestBoth", and a hook that takes the word "bp". */
UCLASS()
class UQVShellTestBaseShell : public UQVBaseShellApp
{
    GENERATED_BODY()

public:
    UQVShellTestBaseShell() { AppCmdMode = EQuorvinListMode::All; }

    void MakeAliasForTest(const FString& Alias, const FString& CmdString) { MakeAlias(Alias, CmdString); }

    void AddRecordingCommand(const FString& Word)
    {
        FQuorvinShellCommand& Command = AddCommand(Word, TEXT("Help of ") + Word, TEXT("Usage of ") + Word);
        TWeakObjectPtr<UQVShellTestBaseShell> Self(this);
        Command.NativeExecutionEvent.BindLambda([Self, Word]()
        {
            if (Self.IsValid())
            {
                QVShellTest::Record().Add(TEXT("cmd:") + Word + TEXT(" ") + FString::Join(Self->CachedArgs, TEXT(" ")));
            }
        });
    }

protected:
    void ExtraScreenObjectInit_Implementation() override
    {
        Super::ExtraScreenObjectInit_Implementation();
        AddRecordingCommand(TEXT("cmd"));
        AddRecordingCommand(TEXT("ShellTestBoth"));
    }

    bool ProcessCommand__Implementation(const TArray<FString>& Args, const FString& CmdString) override
    {
        if (Args.Num() > 0 && Args[0] == TEXT("bp"))
        {
            QVShellTest::Record().Add(TEXT("bp:") + CmdString);
            return true;
        }
        return false;
    }
};

/** A screen object that prints into its nearest shell. */
UCLASS()
class UQVShellTestPrinter : public UQuorvinScreenObject
{
    GENERATED_BODY()
};
