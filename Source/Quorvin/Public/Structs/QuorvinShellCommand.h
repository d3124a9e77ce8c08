#pragma once

#include "CoreMinimal.h"
#include "QuorvinDelegates.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "QuorvinShellCommand.generated.h"

class UQVBaseShellApp;

/**
 * One named command of a shell: the word that invokes it, its help and usage texts, and what runs
 * it. The shell that owns the record prints its texts.
 */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN SHELL COMMAND"))
struct QUORVIN_API FQuorvinShellCommand
{
    GENERATED_BODY()

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|ShellCommand", meta = (ToolTip = "The shell that owns this command."))
    TWeakObjectPtr<UQVBaseShellApp> ParentShell;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|ShellCommand")
    FName Cmd;

    /**
     * The word as the command was added, in its letter case; lists and help print it. Cmd finds
     * the command without regard to case, but a name keeps the spelling it was first made with
     * anywhere in the process, which may be another.
     */
    FString CmdText;

    /** Printed by help; may hold line feeds; empty prints nothing. */
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|ShellCommand")
    FString Help;

    /** Printed when the command is used wrongly (the usage); may hold line feeds; empty prints nothing. */
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|ShellCommand")
    FString Error;

    /** Runs the command; set through the shell's CreateCommand. */
    UPROPERTY()
    FQVDynamicDelegate ExecutionEvent;

    /** Runs the command when ExecutionEvent is unbound. */
    FSimpleDelegate NativeExecutionEvent;

    /** Runs the bound event; false when nothing ran. */
    bool Execute() const;
    void PrintHelp() const;
    void PrintError() const;

private:
    /** Each non-empty line of Text as one output line of the parent shell. */
    void PrintLines(const FString& Text) const;
};
