#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "Templates/SubclassOf.h"
#include "QuorvinApp.generated.h"

class UQuorvinWidget;

/**
 * The base of every applet: a screen object launched like a program, by a command line whose first
 * word is its command name and whose other words are its arguments. Opening creates the applet
 * without placing it; the caller adds it to a parent, and the cached arguments are processed once
 * when it is initialised there. By default each argument that names a filter adds that filter.
 * Ctrl+C or Close ends the applet for good.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "QUORVIN APP"))
class QUORVIN_API UQuorvinApp : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQuorvinApp();

protected:
    UPROPERTY(EditAnywhere, Category = "Quorvin|App", meta = (ToolTip = "Name used to launch application from Quorvin command line."))
    FName CmdName;

    UPROPERTY(EditAnywhere, Category = "Quorvin|App")
    FString AppName = TEXT("Quorvin Applet");

    UPROPERTY(EditAnywhere, Category = "Quorvin|App")
    FString AppDescription = TEXT("An Quorvin terminal applet.");

    /** The arguments given when the applet was opened. */
    TArray<FString> CmdLineArgs;

public:
    /**
     * Looks the first word up in Widget's applet registry and opens that class with the other words,
     * as the form taking the widget and a class.
     */
    static UQuorvinApp* Open(TWeakObjectPtr<UQuorvinWidget> Widget, const FString& CommandLine);
    static UQuorvinApp* Open(TWeakObjectPtr<UQuorvinWidget> Widget, const FName& CommandLine);
    static UQuorvinApp* Open(TWeakObjectPtr<UQuorvinWidget> Widget, const char* CommandLine);
    /**
     * A new, unplaced applet of AppClass holding Args, for Widget's terminal; null for a class that
     * is not an applet. Every opening that knows its terminal comes through here: the terminal's
     * start-up applets, while they still wait for its size, open first (UQuorvinWidget::
     * OpenWaitingStartupApps), so this applet, placed after them, lies above them and keeps the
     * keyboard instead of being covered by them a few frames later.
     */
    static UQuorvinApp* Open(TWeakObjectPtr<UQuorvinWidget> Widget, TSubclassOf<UQuorvinApp> AppClass, const TArray<FString>& Args);
    /** As the array form, with Args split at blanks. */
    static UQuorvinApp* Open(TWeakObjectPtr<UQuorvinWidget> Widget, TSubclassOf<UQuorvinApp> AppClass, const FString& Args);
    /** The words of a command line as opening takes them: split at blanks, empty words dropped. */
    static TArray<FString> SplitCommandLine(const FString& CommandLine);

    const FName& GetCmdName() const { return CmdName; }
    const FString& GetAppName() const { return AppName; }
    const FString& GetAppDescription() const { return AppDescription; }
    const TArray<FString>& GetCmdLineArgs() const { return CmdLineArgs; }
    void SetCmdLineArgs(const TArray<FString>& Args) { CmdLineArgs = Args; }

    virtual FString GetWindowTitle() const override { return CmdName.ToString(); }

    /**
     * Why the applet could not start (a program that would not run, say), known once it is
     * initialised; empty when it started. The terminal widget does not open a start-up applet
     * again once it could not start.
     */
    virtual FString GetStartError() const { return FString(); }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|App", meta = (ToolTip = "Close the App"))
    void Close();

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    /** Ctrl+C closes the applet; anything else is not handled. */
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

    UFUNCTION(BlueprintCallable, BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "By default, tries to add all args as term filters"))
    void ProcessArguments(const TArray<FString>& Args);
    virtual void ProcessArguments_Implementation(const TArray<FString>& Args);

    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called when the applet closes."))
    void ExtraOnClosed();
    virtual void ExtraOnClosed_Implementation() {}

    /** ProcessArguments(CmdLineArgs); an ExtraScreenObjectInit override that skips the parent's must call it. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void ProcessCachedArguments() { ProcessArguments(CmdLineArgs); }

private:
    /**
     * A new, unplaced applet of AppClass holding Args; null for a class that is not an applet. It
     * knows no terminal and opens no start-up applets: every opening goes through Open, which does.
     */
    static UQuorvinApp* MakeApplet(TSubclassOf<UQuorvinApp> AppClass, const TArray<FString>& Args);
};
