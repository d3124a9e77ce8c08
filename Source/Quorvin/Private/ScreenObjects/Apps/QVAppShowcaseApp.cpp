/*
 * Shows every app the parent widget registers as tiles in square grids, one grid at a time.
 * Initialisation drops earlier grids and creates one tile per app from the widget's app map,
 * skipping this applet and a fixed exclusion list. A new grid starts each time AppSquare squared
 * apps have been counted. Space steps CurrentGrid through the grids with wrap-around. Up and Down
 * change AppSquare within 1 to 4 and rebuild everything.
 */
#include "ScreenObjects/Apps/QVAppShowcaseApp.h"

#include "InputCoreTypes.h"
#include "ScreenObjects/Elements/QVSquareBoxGridElement.h"
#include "UserWidgets/QuorvinWidget.h"

UQVAppShowcaseApp::UQVAppShowcaseApp()
{
    CmdName = FName(TEXT("AppShowcase"));
    AppName = TEXT("App Showcase");
    AppDescription = TEXT("Displays all available Quorvin apps in a grid.");
    AuthorName = TEXT("HALVEX");
}

UQuorvinScreenObject* UQVAppShowcaseApp::AddGrid()
{
    UQVSquareBoxGridElement* Grid = NewObject<UQVSquareBoxGridElement>(this);
    AddScreenObject(Grid, 0, false);
    Grids.Add(Grid);
    return Grid;
}

void UQVAppShowcaseApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr)
    {
        // Without a widget this returns before anything is removed, so the earlier grids stay.
        return;
    }
    for (UQuorvinScreenObject* Grid : Grids)
    {
        if (Grid != nullptr)
        {
            Grid->MakeOrphan();
        }
    }
    Grids.Reset();
    // AddGrid only ever creates a UQVSquareBoxGridElement, which these casts rely on.
    UQVSquareBoxGridElement* Current = static_cast<UQVSquareBoxGridElement*>(AddGrid());

    const TSet<FName> Excluded = {CmdName,
                                  FName(TEXT("ANSICat")),
                                  FName(TEXT("baseshell")),
                                  FName(TEXT("blankscreen")),
                                  FName(TEXT("run")),
                                  FName(TEXT("SceneCaptureViewer")),
                                  FName(TEXT("VideoDemo"))};
    // With AppSquare 3, each grid takes 9 apps and the tenth starts the second grid.
    const int32 PerGrid = AppSquare * AppSquare;
    int32 Count = 0;
    for (const TPair<FName, UClass*>& Entry : Widget->GetTermAppMap())
    {
        if (Excluded.Contains(Entry.Key))
        {
            continue;
        }
        if (UQuorvinScreenObject* Tile = CreateScreenObject_K2(Entry.Value))
        {
            Current->AddToGrid(Tile);
        }
        // A class that cannot be made still takes its place in the count.
        if (++Count >= PerGrid)
        {
            Count = 0;
            Current = static_cast<UQVSquareBoxGridElement*>(AddGrid());
        }
    }
    for (UQuorvinScreenObject* Grid : Grids)
    {
        Grid->Hide();
    }
    // Grids always holds the grid added above, so index 0 exists.
    Grids[0]->Show();
}

void UQVAppShowcaseApp::ShowGrid(int32 Index)
{
    if (!Grids.IsValidIndex(Index))
    {
        return;
    }
    for (UQuorvinScreenObject* Grid : Grids)
    {
        Grid->Hide();
    }
    Grids[Index]->Show();
}

bool UQVAppShowcaseApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    if (KeyEvent.Key == EKeys::SpaceBar)
    {
        ++CurrentGrid;
        if (CurrentGrid >= Grids.Num())
        {
            CurrentGrid = 0;
        }
        ShowGrid(CurrentGrid);
        return true;
    }
    if (KeyEvent.Key == EKeys::Up || KeyEvent.Key == EKeys::Down)
    {
        // Up grows the side by one up to 4, and Down shrinks it down to 1. The rebuild shows grid
        // 0, so CurrentGrid is reset to match.
        AppSquare = KeyEvent.Key == EKeys::Up ? FMath::Min(AppSquare + 1, 4) : FMath::Max(AppSquare - 1, 1);
        CurrentGrid = 0;
        ExtraScreenObjectInit();
        return true;
    }
    return false;
}
