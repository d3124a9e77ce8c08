#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "String/QVGlyphString.h"
#include "String/QuorvinString.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "Structs/QuorvinShellCommand.h"
#include "QVBaseShellApp.generated.h"

class UQVTextElement;
class UQVTextFrag;

/**
 * The base of every command shell: a scrolling column of output lines above a one-line input with
 * a prompt, a table of named commands, aliases and a history. Enter echoes the line and resolves it:
 * alias, applet (launched as this shell's child, which takes the focus until it goes away), command
 * (or its help when the third word is "help"), the ProcessCommand_ hook, a host program through
 * the "run" applet, else "Command not found". Other objects print here through AddLine.
 */
UCLASS(Abstract, BlueprintType, Blueprintable, HideDropdown, meta = (ToolTip = "BASE SHELL\n\nBase class for Quorvin shell applets."))
class QUORVIN_API UQVBaseShellApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVBaseShellApp();

    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|BaseShell")
    UQuorvinScreenObject* RunningApplet = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    EQuorvinListMode AppCmdMode = EQuorvinListMode::Whitelist;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    TArray<FName> AppList;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    FString Hostname = TEXT("quorvin");

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    FString Username;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    FString PromptString = TEXT(" $ ");

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|BaseShell")
    FString LastCmdString;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|BaseShell")
    TArray<FString> CachedArgs;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    bool bPrintCommandNotFound = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    bool bEnableHistory = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BaseShell", meta = (ExposeOnSpawn = "true"))
    bool bRunExternalProcesses = false;

    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|BaseShell")
    UQVBoxElement* VertElem = nullptr;

    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|BaseShell")
    UQVTextInputElement* InputElem = nullptr;

    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|BaseShell")
    UQVTextElement* LastLineElem = nullptr;

protected:
    /** Keyed by the command word; FName lookup ignores case. */
    TMap<FName, FQuorvinShellCommand> Commands;
    /** Alias word to the command string it stands for. */
    TMap<FName, FString> Aliases;
    int32 HistoryIndex = 0;
    /** Oldest first; no limit; empty lines are never stored. */
    TArray<FString> History;
    /**
     * The command found for the line being resolved, by its word: a handler may add commands,
     * which can move the records of the map, so no pointer into it is kept.
     */
    FName CurrentCommand = NAME_None;
    bool bScrollToBottomPending = false;

public:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    UQVTextFrag* AddBlankLine();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell", meta = (DisplayName = "AddLine", ToolTip = "Returns the TextFrag of the added line (you can add filters to it etc.)."))
    void K2_AddLine(const FQuorvinString& Line, UQVTextElement*& LineElement, UQVTextFrag*& TextFrag);

    /** Appends a line in the default style (theme colours, brightness 1); null before initialisation. */
    UQVTextFrag* AddLine(const FString& Line);
    UQVTextFrag* AddLine(const FQuorvinString& Line);
    UQVTextFrag* AddLine(const FQVGlyphString& Line);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    bool ArgMatches_(int32 ArgNumber, FString Match, bool bCaseSensitive = false) const
    {
        return ArgMatches(ArgNumber, Match, bCaseSensitive);
    }
    /** Word ArgNumber of the line, compared with Match exactly or ignoring case. */
    bool ArgMatches(int32 ArgNumber, const FString& Match, bool bCaseSensitive) const;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void Clear();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell", meta = (ToolTip = "Cmd is the case-insensitive text command used to invoke the command in the shell command line interface."))
    FQuorvinShellCommand CreateCommand(FString Cmd, FString Help, FString Error, FQVDynamicDelegate ExecutionEvent);
    /** Stores a command with both events unbound, replacing one of the same word; returns the stored record. */
    FQuorvinShellCommand& AddCommand(const FString& Cmd, const FString& Help, const FString& Error);

    /** Word ArgNumber of the line, or an empty string. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    const FString& GetArg(int32 ArgNumber) const;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    UQVTextElement* GetLastLineElement() const { return LastLineElem; }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell", meta = (ToolTip = "Returns true if application successfully started."))
    bool LaunchApplet(FString LaunchCmd);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void PrintLastCommandError();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void SetHostname(FString _Hostname);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void SetUsername(FString _Username);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void SetPromptString(FString _PromptString);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void UpdateInputHeader();

    const TMap<FName, FQuorvinShellCommand>& GetCommands() const { return Commands; }
    const TMap<FName, FString>& GetAliases() const { return Aliases; }
    const TArray<FString>& GetHistory() const { return History; }
    int32 GetHistoryIndex() const { return HistoryIndex; }
    /** The record of the command being resolved, or null. */
    const FQuorvinShellCommand* GetCurrentCommand() const { return Commands.Find(CurrentCommand); }

    /** Resolves one line as if it had been typed (without the echo and the history). */
    void RunLine(const FString& Line) { ProcessCommand(Line, false); }

    virtual FString GetWindowTitle() const override;
    virtual FString GetTabName() const override;
    virtual void Scroll(int32 ScrollDistance) override;
    virtual void ScrollUp() override;
    virtual void ScrollDown() override;
    virtual void ScrollToTop() override;
    virtual void ScrollToBottom() override;

protected:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|BaseShell")
    void MakeAlias(FString Alias, FString CmdString);

    /**
     * Takes lines that nothing else handled; return true if successfully processed / handled. The
     * native default handles nothing: a subclass overrides the _Implementation as a Blueprint would.
     */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|BaseShell", meta = (ToolTip = "Return true if successfully processed / handled."))
    bool ProcessCommand_(const TArray<FString>& Args, const FString& CmdString);
    virtual bool ProcessCommand__Implementation(const TArray<FString>& Args, const FString& CmdString) { return false; }

    /** Line resolution, in the fixed order. */
    void ProcessCommand(FString CmdString, bool bIsAlias);
    void OnEnterKey();
    void ClearInputBuf();

    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnReceiveFocus_Implementation() override;
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;
    virtual void OnScreenRectChanged_Implementation() override;
    virtual bool OnTickEnd_Implementation(float DeltaTime) override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual void OnChildHandledKeyDown_Implementation(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler) override;

private:
    /** Whether AppCmdMode and AppList let Word launch an applet. */
    bool MayLaunchApplet(const FString& Word) const;
    /** Header, typed text and footer of the input as one output line. */
    void EchoInputLine();
    /** Up and Down through the history. */
    void BrowseHistory(int32 Step);
};
