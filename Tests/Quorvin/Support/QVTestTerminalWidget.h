#pragma once

// A terminal widget for widget tests, recording the window events and the all-apps-closed calls;
// applets and filters that share names, to show which class keeps a name; and an actor that hosts
// a terminal off screen at a size the test sets.

#include "Filters/QuorvinFilter.h"
#include "GameFramework/Actor.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "UserWidgets/QVTerminalWidgetHost.h"
#include "UserWidgets/QuorvinWidget.h"
#include "QVTestTerminalWidget.generated.h"

UCLASS()
class UQVTestTerminalWidget : public UQuorvinWidget
{
    GENERATED_BODY()

public:
    void SetScreenClass(TSubclassOf<UQuorvinScreen> Class) { ScreenClass = Class; }
    void SetStartupAppList(const TArray<FString>& List) { StartupAppList = List; }
    TMap<FName, UClass*>& GetTermAppMapForTest() { return AppRegistry; }

    int32 NumAllAppsClosed = 0;
    int32 NumCloseParentWindow = 0;
    TArray<FString> Displayed;
    TArray<FString> Played;
    /** A command line the first all-apps-closed call replaces the start-up list with, when set. */
    TArray<FString> ListAfterFirstOpen;

protected:
    void OnAllAppsClosed_Implementation() override
    {
        ++NumAllAppsClosed;
        UQuorvinWidget::OnAllAppsClosed_Implementation();
    }
    void CloseParentWindow_Implementation() override { ++NumCloseParentWindow; }
    bool DisplayImageInBackground_Implementation(const FString& ImagePath) override
    {
        Displayed.Add(ImagePath);
        return true;
    }
    bool PlayVideoInBackground_Implementation(const FString& VideoPath) override
    {
        Played.Add(VideoPath);
        return false;
    }
};

/** Two applet classes under one command name: the one the class iterator meets first keeps it. */
UCLASS()
class UQVWidgetTestAppFirst : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVWidgetTestAppFirst() { CmdName = FName(TEXT("WidgetTestApp")); }
};

UCLASS()
class UQVWidgetTestAppSecond : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVWidgetTestAppSecond() { CmdName = FName(TEXT("widgettestapp")); }
};

UCLASS(Abstract)
class UQVWidgetTestAppAbstract : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVWidgetTestAppAbstract() { CmdName = FName(TEXT("WidgetTestAbstract")); }
};

/** An applet that changes the widget's start-up list while it is opened from it. */
UCLASS()
class UQVWidgetTestListChangingApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVWidgetTestListChangingApp() { CmdName = FName(TEXT("WidgetTestChangeList")); }

protected:
    void ExtraScreenObjectInit_Implementation() override
    {
        if (UQuorvinWidget* Host = GetParentWidget().Get())
        {
            Host->SetStartupApps({TEXT("WidgetTestApp")});
        }
    }
};

/** Counts the pauses of the host's ticks it is told of. */
UCLASS()
class UQVWidgetTestPausableApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVWidgetTestPausableApp() { CmdName = FName(TEXT("WidgetTestPausable")); }
    int32 NumTickPaused = 0;

protected:
    void ExtraOnTickPaused_Implementation() override { ++NumTickPaused; }
};

/** Notes the terminal's size in cells when it is initialised, which is when it is placed. */
UCLASS()
class UQVWidgetTestSizeProbeApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVWidgetTestSizeProbeApp() { CmdName = FName(TEXT("WidgetTestSizeProbe")); }
    FIntPoint TermSizeAtInit = FIntPoint(-1, -1);

protected:
    void ExtraScreenObjectInit_Implementation() override
    {
        if (const UQuorvinWidget* Host = GetParentWidget().Get())
        {
            TermSizeAtInit = FIntPoint(Host->GetTermWidth(), Host->GetTermHeight());
        }
        Super::ExtraScreenObjectInit_Implementation();
    }
};

UCLASS()
class UQVWidgetTestFilterFirst : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVWidgetTestFilterFirst() { ParamName = FName(TEXT("WidgetTestFilter")); }
};

UCLASS()
class UQVWidgetTestFilterSecond : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVWidgetTestFilterSecond() { ParamName = FName(TEXT("WIDGETTESTFILTER")); }
};

/** Hosts a terminal off screen at Resolution pixels. */
UCLASS()
class AQVTestTerminalHostActor : public AActor, public IQVTerminalWidgetHost
{
    GENERATED_BODY()

public:
    FVector2D Resolution = FVector2D(300.0, 200.0);
    int32 NumViewportResized = 0;

    FVector2D GetTerminalRenderSize(const UQuorvinWidget* Widget) const override { return Resolution; }
    void OnViewportResized() override { ++NumViewportResized; }
};
