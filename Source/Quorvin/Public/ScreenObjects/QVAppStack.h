/*
 * Keeps applets as its children and tracks the applet focused last and the names of the first and
 * last opened applets, the state that OnEmptyBehavior's choices draw on once the stack empties.
 * Each operation has a Blueprint wrapper that forwards to native overloads. The index forms of
 * Close and FocusApp resolve the index with GetApp and pass the result on to the pointer forms.
 * ShouldRender always returns false, so the stack itself never draws.
 */
#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "Templates/SubclassOf.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "QVAppStack.generated.h"

/* What the stack does once its last applet leaves. OnEmptyBehavior below defaults to DoNothing. */
UENUM(BlueprintType)
enum class EQuorvinAppStackOnEmptyBehavior : uint8
{
    ReopenFirstOpenedApp = 0,
    ReopenLastOpenedApp = 1,
    RemoveSelfFromScreen = 2,
    DoNothing = 3,
};

/**
 * Holds applets as its children and shows one at a time, like a small system's task list: opens
 * them by command or class, focuses one while hiding the others, closes them, and reacts when the
 * last one goes (reopening the first or last opened, removing itself, or nothing). Draws nothing.
 */
UCLASS(meta = (ToolTip = "APP STACK"))
class QUORVIN_API UQVAppStack : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVAppStack();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AppStack", meta = (ExposeOnSpawn = true))
    EQuorvinAppStackOnEmptyBehavior OnEmptyBehavior = EQuorvinAppStackOnEmptyBehavior::DoNothing;

    /** Open for Blueprints (reflected functions cannot be overloaded). */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (DisplayName = "Open"))
    UQuorvinApp* K2_Open(TSubclassOf<UQuorvinApp> AppClass, bool bFocusApp, FString Args) { return Open(AppClass, bFocusApp, Args); }
    /* Native overloads that open an applet by class with an argument string, by command name, or
       by a whole command line given as FString or as a C string. */
    UQuorvinApp* Open(TSubclassOf<UQuorvinApp> AppClass, bool bFocusApp, const FString& Args);
    UQuorvinApp* Open(const FName& CmdName, bool bFocusApp);
    UQuorvinApp* Open(const FString& CmdLine, bool bFocusApp);
    UQuorvinApp* Open(const char* CmdLine, bool bFocusApp);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (DisplayName = "Close"))
    bool K2_Close(int32 StackIndex) { return Close(StackIndex); }
    /* No range check is made here: the index goes straight to GetApp, and whatever GetApp returns
       goes to the pointer overload. FocusApp by index works the same way. */
    bool Close(int32 StackIndex) { return Close(GetApp(StackIndex)); }
    bool Close(UQuorvinApp* App);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (DisplayName = "FocusApp"))
    bool K2_FocusApp(int32 StackIndex) { return FocusApp(StackIndex); }
    bool FocusApp(int32 StackIndex) { return FocusApp(GetApp(StackIndex)); }
    bool FocusApp(UQuorvinApp* App);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (ToolTip = "Focuses the applet that was last focused in this AppStack, if any.\nReturns true if successfully focused."))
    bool FocusLastFocusedApp();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack")
    UQuorvinApp* GetApp(int32 StackIndex) const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject|AppStack")
    TArray<UQuorvinApp*> GetAppArray() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (ToolTip = "GET"))
    UClass* GetAppClass(const FName AppName) const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack")
    UQuorvinApp* GetLastFocusedApp() const { return LastFocusedApp; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject|AppStack", meta = (ToolTip = "Returns the number of apps in the stack"))
    int32 GetNumApps() const { return GetAppArray().Num(); }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (ToolTip = "Gets the topmost visible applet"))
    UQuorvinApp* GetVisibleApp() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject|AppStack", meta = (ToolTip = "Returns true if stack is empty"))
    bool IsEmpty() const { return GetNumApps() == 0; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject|AppStack", meta = (ToolTip = "RESET"))
    void ResetAppStack();

    /* These return references into the stack, so copy the name if it must outlive the stack. */
    const FName& GetFirstOpenedAppName() const { return FirstOpenedAppName; }
    const FName& GetLastOpenedAppName() const { return LastOpenedAppName; }

protected:
    void OnAppOpened(UQuorvinApp* App, bool bFocusApp);
    void OnEmpty();

    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;
    virtual bool ShouldRender_Implementation() override { return false; }

    /* Names rather than object pointers, so they stay valid after the applets they name are gone. */
    FName FirstOpenedAppName;
    FName LastOpenedAppName;

    /* A Transient UPROPERTY: the garbage collector sees the reference, and the applet is not saved
       with the stack. */
    UPROPERTY(Transient)
    TObjectPtr<UQuorvinApp> LastFocusedApp;

private:
    /** Set while OnEmpty runs: a reopened applet that closes itself at once does not reopen again. */
    bool bInOnEmpty = false;
};
