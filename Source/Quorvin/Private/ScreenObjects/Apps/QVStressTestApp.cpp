/*
 * Applet that rewrites every cell of its area each frame to load the renderer, and prints frame
 * rates, cell counts and the cell buffer mode on top. OnRender hands ColorA and ColorB to an
 * FQVStressTestPayload, which does the per-cell drawing when it is dispatched, then draws the
 * stats text at the top-left corner. Gaining focus switches to the DOS theme, turns VSync off and
 * uncaps the game frame rate. Losing focus undoes each of these changes. Flags make sure the
 * original theme and VSync setting are saved only once and restored only once. The M key toggles
 * between single-layer and multi-layer buffering.
 */
#include "ScreenObjects/Apps/QVStressTestApp.h"

#include "GameFramework/GameUserSettings.h"
#include "InputCoreTypes.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "ScreenObjects/Apps/QVStressTestPayload.h"
#include "Debug/QVDebugStats.h"
#include "UObject/Enum.h"
#include "UserWidgets/QuorvinWidget.h"
#include "Utils/QVRandom.h"

UQVStressTestApp::UQVStressTestApp()
{
    CmdName = FName(TEXT("stest"));
    AppName = TEXT("Stress Test");
    AppDescription = TEXT("Changes every cell foreground color, background color, and glyph every frame.");
    AuthorName = TEXT("HALVEX");
    LayerWriteMode = EQuorvinLayerWriteMode::ClearEveryFrame;
    CellBufferMode = EQuorvinCellBufferMode::SingleLayer;
}

TCHAR UQVStressTestApp::GetRandChar()
{
    // Offsets '!' by QVRandom::RandBelow(90), the same call the payload uses to pick its glyphs.
    return static_cast<TCHAR>(TEXT('!') + QVRandom::RandBelow(90));
}

void UQVStressTestApp::CycleCellBufferMode()
{
    // Any mode other than MultiLayer becomes MultiLayer, so the key alternates between the two
    // modes.
    SetCellBufferMode(CellBufferMode == EQuorvinCellBufferMode::MultiLayer ? EQuorvinCellBufferMode::SingleLayer
                                                                           : EQuorvinCellBufferMode::MultiLayer);
}

FString UQVStressTestApp::MakeStatsText() const
{
    FString Text;
    // Without a parent widget, only the MODE line is produced.
    if (GetParentWidget().IsValid())
    {
        const FQVDebugStats& Stats = GetDebugStats();
        const int32 NumCells = Stats.TermSize.X * Stats.TermSize.Y;
        // For example, an 80 by 25 terminal at 60 terminal frames per second gives 2000 cells and
        // 120000 cells per second.
        const int32 CellsPerSecond = static_cast<int32>(static_cast<float>(NumCells) * Stats.TermFPSAverage);
        Text = FString::Printf(TEXT("GAME FPS: %.2f\nTERM FPS: %.2f\nNUM CELLS: %d\nCELLS PER SECOND: %d\nDATA RATE: %.2f MiB/s\n"),
                               Stats.GameFPSAverage, Stats.TermFPSAverage, NumCells, CellsPerSecond,
                               static_cast<double>(CellsPerSecond) * 36.0 / 1048576.0);
    }
    const UEnum* Modes = StaticEnum<EQuorvinCellBufferMode>();
    // The mode text is the enumerator's name, looked up through reflection.
    return Text + TEXT("MODE: ") + Modes->GetNameStringByValue(static_cast<int64>(CellBufferMode));
}

void UQVStressTestApp::OnRender_Implementation()
{
    TSharedRef<FQVStressTestPayload> Payload = MakePayload<FQVStressTestPayload>(0, false);
    Payload->ColorA = ColorA;
    Payload->ColorB = ColorB;
    DispatchPayload(Payload);

    FQuorvinString Stats;
    Stats.String = MakeStatsText();
    DrawText(Stats, FQVCoord(0, 0), EQuorvinTextWrapMode::None, MAX_int32, false);
}

bool UQVStressTestApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    // Ctrl or Alt combinations that the base class did not handle pass through untouched.
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    if (KeyEvent.Key == EKeys::M)
    {
        // Reported unhandled so that the key also reaches the ancestors.
        CycleCellBufferMode();
    }
    return false;
}

void UQVStressTestApp::OnReceiveFocus_Implementation()
{
    UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr)
    {
        return;
    }
    // The theme is saved only when nothing is saved yet, so a second focus before a loss of focus
    // does not overwrite the original theme with DOS.
    if (!bHasSavedTheme)
    {
        SavedTheme = GetTermTheme_();
        bHasSavedTheme = true;
    }
    Widget->LoadTermTheme(FName(TEXT("DOS")));
    APlayerController* Player = GetPlayerController();
    // Without a player controller, the VSync and frame-rate changes are skipped, and
    // bChangedFrameRate stays false so OnLoseFocus leaves the frame rate alone.
    if (Player == nullptr)
    {
        return;
    }
    if (UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings())
    {
        if (!bHasSavedVSync)
        {
            bSavedVSync = Settings->IsVSyncEnabled();
            bHasSavedVSync = true;
        }
        // VSync is turned off so the frame rate is not held to the display refresh.
        Settings->SetVSyncEnabled(false);
        Settings->ApplySettings(false);
    }
    UQuorvinBPFL::UncapGameFrameRate(Player);
    bChangedFrameRate = true;
}

void UQVStressTestApp::OnLoseFocus_Implementation()
{
    UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr)
    {
        // With the widget gone, nothing is restored and the saved-state flags stay set, so the
        // next focus keeps the values saved earlier instead of saving the current ones.
        return;
    }
    if (bHasSavedTheme)
    {
        Widget->SetTermTheme(SavedTheme, true);
        // Cleared so that the next focus saves the theme afresh.
        bHasSavedTheme = false;
    }
    if (bHasSavedVSync)
    {
        if (UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings())
        {
            Settings->SetVSyncEnabled(bSavedVSync);
            Settings->ApplySettings(false);
        }
        bHasSavedVSync = false;
    }
    if (bChangedFrameRate)
    {
        if (APlayerController* Player = GetPlayerController())
        {
            // The frame rate is capped at the display's maximum refresh rate; the flag is cleared
            // even when no player controller is left to apply the cap.
            UQuorvinBPFL::LimitGameFrameRateToMaxDisplayRefreshRate(Player);
        }
        bChangedFrameRate = false;
    }
}
