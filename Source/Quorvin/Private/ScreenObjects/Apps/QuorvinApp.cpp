/*
 * Base applet class that turns a command line into an applet through the host widget and hands it
 * its arguments. The FString, FName and char-pointer overloads split the line and resolve its
 * first word to a class. They, like the FString-args overload, end in the class-and-array
 * overload, which opens the host's waiting start-up applets before creating this one through
 * MakeApplet. Arguments are stored on the new applet and read by ExtraScreenObjectInit. The
 * default ProcessArguments there adds a filter for each argument the widget knows as a filter
 * name. Ctrl+C closes the applet.
 */
#include "ScreenObjects/Apps/QuorvinApp.h"

#include "Filters/QuorvinFilter.h"
#include "UserWidgets/QuorvinWidget.h"

TArray<FString> UQuorvinApp::SplitCommandLine(const FString& CommandLine)
{
    TArray<FString> Words;
    // Empty entries are culled, so "  stest  M " yields the two words stest and M.
    CommandLine.ParseIntoArray(Words, TEXT(" "), true);
    return Words;
}

UQuorvinApp::UQuorvinApp()
{
    bCanReceiveFocus = true;
}

UQuorvinApp* UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget> Widget, const FString& CommandLine)
{
    UQuorvinWidget* Host = Widget.Get();
    if (Host == nullptr || CommandLine.IsEmpty())
    {
        return nullptr;
    }
    TArray<FString> Words = SplitCommandLine(CommandLine);
    // A line made only of spaces passes the IsEmpty check but splits into no words.
    if (Words.Num() == 0)
    {
        return nullptr;
    }
    // The first word picks the applet class; the remaining words become its arguments.
    UClass* AppClass = Host->GetTerminalAppClass(FName(*Words[0]));
    if (AppClass == nullptr)
    {
        return nullptr;
    }
    Words.RemoveAt(0);
    return Open(Widget, TSubclassOf<UQuorvinApp>(AppClass), Words);
}

UQuorvinApp* UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget> Widget, const FName& CommandLine)
{
    return Open(Widget, CommandLine.ToString());
}

UQuorvinApp* UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget> Widget, const char* CommandLine)
{
    // A null pointer becomes an empty string, which the FString overload rejects.
    return Open(Widget, CommandLine != nullptr ? FString(UTF8_TO_TCHAR(CommandLine)) : FString());
}

UQuorvinApp* UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget> Widget, TSubclassOf<UQuorvinApp> AppClass, const TArray<FString>& Args)
{
    if (!AppClass || !AppClass->IsChildOf(UQuorvinApp::StaticClass()))
    {
        return nullptr;
    }
    // Placed before this applet exists, the start-up applets lie beneath it whoever places it.
    if (UQuorvinWidget* Host = Widget.Get())
    {
        Host->OpenWaitingStartupApps();
    }
    return MakeApplet(AppClass, Args);
}

UQuorvinApp* UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget> Widget, TSubclassOf<UQuorvinApp> AppClass, const FString& Args)
{
    return Open(Widget, AppClass, SplitCommandLine(Args));
}

UQuorvinApp* UQuorvinApp::MakeApplet(TSubclassOf<UQuorvinApp> AppClass, const TArray<FString>& Args)
{
    if (!AppClass || !AppClass->IsChildOf(UQuorvinApp::StaticClass()))
    {
        return nullptr;
    }
    // Cast yields null when the created object is not an applet.
    UQuorvinApp* App = Cast<UQuorvinApp>(CreateScreenObject_K2(TSubclassOf<UQuorvinScreenObject>(AppClass.Get())));
    if (App == nullptr)
    {
        return nullptr;
    }
    App->CmdLineArgs = Args;
    return App;
}

void UQuorvinApp::Close()
{
    ExtraOnClosed();
    Kill();
}

void UQuorvinApp::ExtraScreenObjectInit_Implementation()
{
    ProcessArguments(CmdLineArgs);
}

bool UQuorvinApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    if (KeyEvent.bAnyCtrl && KeyEvent.Key == EKeys::C)
    {
        Close();
        return true;
    }
    return false;
}

void UQuorvinApp::ProcessArguments_Implementation(const TArray<FString>& Args)
{
    for (const FString& Arg : Args)
    {
        // The widget is checked for each argument; once it is gone, the remaining arguments are
        // dropped. Arguments that name no filter are skipped.
        UQuorvinWidget* Widget = ParentWidget.Get();
        if (Widget == nullptr)
        {
            return;
        }
        if (UClass* FilterClass = Widget->GetFilterClass(FName(*Arg)))
        {
            AddNewFilter(TSubclassOf<UQuorvinFilter>(FilterClass));
        }
    }
}
