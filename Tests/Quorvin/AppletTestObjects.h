#pragma once

// Objects for the dialogue, animation loop and app stack tests: a listener that records the
// events it is bound to, an applet that closes itself while it is initialised and one that closes
// itself whenever it takes focus.

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "AppletTestObjects.generated.h"

UCLASS()
class UQVEventListener : public UObject
{
    GENERATED_BODY()

public:
    TArray<FString> Events;

    UFUNCTION()
    void OnTag(FName Tag, float Data, FString DataString)
    {
        Events.Add(FString::Printf(TEXT("tag %s %g %s"), *Tag.ToString(), Data, *DataString));
    }
    UFUNCTION()
    void OnTagOn(FName Tag, float Data, FString DataString) { Events.Add(TEXT("on ") + Tag.ToString()); }
    UFUNCTION()
    void OnTagOff(FName Tag, float Data, FString DataString) { Events.Add(TEXT("off ") + Tag.ToString()); }
    UFUNCTION()
    void OnStart() { Events.Add(TEXT("start")); }
    UFUNCTION()
    void OnStop() { Events.Add(TEXT("stop")); }
    UFUNCTION()
    void OnDone() { Events.Add(TEXT("done")); }
    UFUNCTION()
    void OnLoop() { Events.Add(TEXT("loop")); }

    int32 Count(const TCHAR* Event) const
    {
        int32 Found = 0;
        for (const FString& Entry : Events)
        {
            Found += Entry == Event ? 1 : 0;
        }
        return Found;
    }
};

/** Closes itself as soon as it is placed: an app stack that reopens it must still come to rest. */
UCLASS()
class UQVSelfClosingTestApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVSelfClosingTestApp() { CmdName = FName(TEXT("selfclosingtest")); }
    int32 Inits = 0;

protected:
    void ExtraScreenObjectInit_Implementation() override
    {
        ++Inits;
        Close();
    }
};

/** Closes itself each time it takes focus: an app stack that reopens and focuses it must still come to rest. */
UCLASS()
class UQVFocusClosingTestApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVFocusClosingTestApp() { CmdName = FName(TEXT("focusclosingtest")); }
    static inline int32 Focuses = 0;

protected:
    void OnReceiveFocus_Implementation() override
    {
        ++Focuses;
        Close();
    }
};
