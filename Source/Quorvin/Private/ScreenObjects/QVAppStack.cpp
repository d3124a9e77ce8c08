/*
 * Holds apps as child screen objects and shows one at a time. Each Open creates the app through
 * the parent widget and passes it to OnAppOpened, which records the first and last opened names,
 * adds the app without focus and can then focus it. Focusing hides every child first. When the
 * last app leaves, OnEmpty reopens the first or last opened app, or takes the stack off the
 * screen, as OnEmptyBehavior says.
 */
#include "ScreenObjects/QVAppStack.h"

#include "ScreenObjects/Apps/QuorvinApp.h"
#include "UserWidgets/QuorvinWidget.h"

UQVAppStack::UQVAppStack()
{
    // The stack itself takes no focus; its apps do.
    bCanReceiveFocus = false;
    AuthorName = TEXT("HALVEX");
}

UQuorvinApp* UQVAppStack::Open(TSubclassOf<UQuorvinApp> AppClass, bool bFocusApp, const FString& Args)
{
    UQuorvinApp* App = UQuorvinApp::Open(GetParentWidget(), AppClass, Args);
    if (App != nullptr)
    {
        OnAppOpened(App, bFocusApp);
    }
    return App;
}

UQuorvinApp* UQVAppStack::Open(const FName& CmdName, bool bFocusApp)
{
    UQuorvinApp* App = UQuorvinApp::Open(GetParentWidget(), CmdName);
    if (App != nullptr)
    {
        OnAppOpened(App, bFocusApp);
    }
    return App;
}

UQuorvinApp* UQVAppStack::Open(const FString& CmdLine, bool bFocusApp)
{
    UQuorvinApp* App = UQuorvinApp::Open(GetParentWidget(), CmdLine);
    if (App != nullptr)
    {
        OnAppOpened(App, bFocusApp);
    }
    return App;
}

UQuorvinApp* UQVAppStack::Open(const char* CmdLine, bool bFocusApp)
{
    return Open(FString(CmdLine), bFocusApp);
}

void UQVAppStack::OnAppOpened(UQuorvinApp* App, bool bFocusApp)
{
    // Only the first app ever opened sets this, so later openings leave it as it is.
    if (FirstOpenedAppName.IsNone())
    {
        FirstOpenedAppName = App->GetCmdName();
    }
    LastOpenedAppName = App->GetCmdName();
    AddScreenObject(App, 0, false);
    if (bFocusApp)
    {
        FocusApp(App);
    }
}

bool UQVAppStack::FocusApp(UQuorvinApp* App)
{
    // Only apps that are direct children are focused.
    if (App == nullptr || !App->CanReceiveFocus() || !GetChildScreenObjects(false).Contains(App))
    {
        return false;
    }
    HideAllChildScreenObjects();
    App->Focus();
    LastFocusedApp = App;
    return true;
}

bool UQVAppStack::FocusLastFocusedApp()
{
    if (LastFocusedApp == nullptr)
    {
        return false;
    }
    // An app that has left the stack is forgotten rather than focused.
    if (LastFocusedApp->IsOrphan())
    {
        LastFocusedApp = nullptr;
        return false;
    }
    HideAllChildScreenObjects();
    return LastFocusedApp->Focus();
}

bool UQVAppStack::Close(UQuorvinApp* App)
{
    if (App == nullptr || !GetChildScreenObjects(false).Contains(App))
    {
        return false;
    }
    // Cleared before closing, so FocusLastFocusedApp cannot bring back a closed app.
    if (App == LastFocusedApp)
    {
        LastFocusedApp = nullptr;
    }
    App->Close();
    return true;
}

UQuorvinApp* UQVAppStack::GetApp(int32 StackIndex) const
{
    const TArray<UQuorvinScreenObject*> Children = GetChildScreenObjects(false);
    // The index runs over all children; one that is not an app gives null.
    return Children.IsValidIndex(StackIndex) ? Cast<UQuorvinApp>(Children[StackIndex]) : nullptr;
}

TArray<UQuorvinApp*> UQVAppStack::GetAppArray() const
{
    return GetChildScreenObjectsOfClass<UQuorvinApp>(false);
}

UClass* UQVAppStack::GetAppClass(const FName AppName) const
{
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr)
    {
        return nullptr;
    }
    UClass* const* Found = Widget->GetTermAppMap().Find(AppName);
    return Found != nullptr ? *Found : nullptr;
}

UQuorvinApp* UQVAppStack::GetVisibleApp() const
{
    for (UQuorvinApp* App : GetAppArray())
    {
        if (App->IsVisible(false))
        {
            return App;
        }
    }
    return nullptr;
}

void UQVAppStack::ResetAppStack()
{
    RemoveAllScreenObjects();
    // Called directly as well, so the empty behaviour applies even when the removals did not reach
    // OnRemoveScreenObject.
    OnEmpty();
}

void UQVAppStack::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    if (GetNumApps() == 0)
    {
        OnEmpty();
    }
}

void UQVAppStack::OnEmpty()
{
    // Opening or orphaning below can lead back here; the flag keeps a nested call from acting
    // again.
    if (bInOnEmpty)
    {
        return;
    }
    bInOnEmpty = true;
    UQuorvinWidget* Widget = GetParentWidget().Get();
    // A reopened app takes the focus only when nothing else holds it, or when there is no widget
    // to ask.
    const bool bFocus = Widget == nullptr || Widget->GetFocusedScreenObject() == nullptr;
    switch (OnEmptyBehavior)
    {
    case EQuorvinAppStackOnEmptyBehavior::ReopenFirstOpenedApp:
        if (!FirstOpenedAppName.IsNone())
        {
            Open(FirstOpenedAppName, bFocus);
        }
        break;
    case EQuorvinAppStackOnEmptyBehavior::ReopenLastOpenedApp:
        if (!LastOpenedAppName.IsNone())
        {
            Open(LastOpenedAppName, bFocus);
        }
        break;
    case EQuorvinAppStackOnEmptyBehavior::RemoveSelfFromScreen:
        MakeOrphan();
        break;
    default:
        break;
    }
    bInOnEmpty = false;
}
