/*
 * Owns the terminal widget the host runs. Start makes and roots the widget, loads the themes and
 * media, sets any start-up applets and adds it to the viewport, which builds the root screen.
 * Start then checks that the screen has the class, worker and renderer the host needs. The other
 * methods reach the terminal through that root screen: they show an ANSI file with the cat applet
 * and query its renderer, hold time, turn on effects, track the frame of the last change and
 * describe the terminal. The destructor flushes rendering, then unroots the widget.
 */
#include "HostTerminal.h"

#include "CoreGlobals.h"
#include "Engine/World.h"
#include "HostMediaLibrary.h"
#include "HostTerminalScene.h"
#include "Rendering/QuorvinRenderer.h"
#include "RenderingThread.h"
#include "ScreenObjects/Apps/QVANSICatApp.h"
#include "ScreenObjects/QVANSIFileRenderer.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "HostTerminalWidget.h"
#include "Themes/QuorvinTheme.h"
#include "Blueprint/UserWidget.h"

FHostTerminal::~FHostTerminal()
{
    // Only a widget Start made needs taking down; RemoveFromRoot undoes the AddToRoot in Start.
    if (Widget != nullptr)
    {
        // Draws still queued for the render chains' targets finish before the targets go.
        FlushRenderingCommands();
        Widget->RemoveFromParent();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
    }
}

bool FHostTerminal::Start(APlayerController* Player, bool bDemoScene, const TArray<FString>& Apps, FString& OutError,
                          UClass* ScreenClass)
{
    // Widget stays set even when a later step fails, so the destructor takes down whatever Start
    // built.
    Widget = CreateWidget<UQuorvinHostTerminalWidget>(Player);
    if (Widget == nullptr)
    {
        OutError = TEXT("the terminal widget could not be made");
        return false;
    }
    if (bDemoScene)
    {
        Widget->ShowDemonstrationScene();
    }

    // Rooting keeps the garbage collector from freeing the widget while this plain class holds it.
    Widget->AddToRoot();
    if (ScreenClass != nullptr)
    {
        // A given root screen class replaces the default one and clears its start-up applets; Apps
        // below can still set new ones.
        Widget->SetRootScreenClass(ScreenClass);
        Widget->ClearStartupApps();
    }
    Widget->TermThemesDataTable = UQuorvinWidget::LoadDefaultTermThemesDataTable();
    if (Widget->TermThemesDataTable == nullptr)
    {
        OutError = TEXT("the default themes table could not be loaded");
        return false;
    }
    GiveHostMediaLibrary(*Widget);
    if (Apps.Num() > 0)
    {
        // Applets named on the command line open instead of the shell.
        Widget->SetStartupApps(Apps);
    }
    // Constructing the Slate widget initialises the terminal: registries, themes, root screen and
    // the start-up applets.
    Widget->AddToViewport(0);
    const UQuorvinScreen* Screen = Widget->GetRootScreen();
    // The screen must also be of the class asked for; IsA holds for subclasses too.
    if (Screen == nullptr || !Screen->IsA(Widget->GetRootScreenClass()) || !Screen->GetWorker().IsValid() ||
        Screen->GetRenderer() == nullptr)
    {
        OutError = TEXT("the root screen could not be made with its worker and renderer");
        return false;
    }
    if (!bDemoScene)
    {
        // The shell on the default theme with the cathode-ray look the demonstration scene uses:
        // glow, scan lines and barrel distortion (no afterimage, whose fading never lets the
        // image settle for --terminal-png).
        FQuorvinTheme Theme = Widget->GetRootScreen()->GetNextTermTheme();
        FQuorvinEffectsOptions& Effects = Theme.EffectsOptions;
        Effects.bEnableGlowEffect = true;
        Effects.GlowOpacity = 0.35f;
        Effects.bEnableScanLinesEffect = true;
        Effects.ScanLinesGap = 1;
        Effects.ScanLinesThickness = 1;
        Effects.ScanLinesOpacity = 0.3f;
        Effects.bEnableBarrelDistortionEffect = true;
        Effects.BarrelDistortionStrength = 0.04f;
        Widget->SetTermTheme(Theme, true);
        Widget->SetEffectsOptions(Effects);
    }
    // StartFrame is the frame counter once start-up is done, the earliest value GetLastChangeFrame
    // can report.
    StartFrame = GFrameCounter.load();
    return true;
}

bool FHostTerminal::ShowAnsiFile(const FString& Path) const
{
    UQuorvinScreen* Screen = GetRootScreen();
    if (Screen == nullptr)
    {
        return false;
    }
    // Whatever the terminal opened with (the shell or the demonstration scene) steps aside for the picture.
    for (UQuorvinScreenObject* Child : Screen->GetChildScreenObjects())
    {
        Child->Hide();
    }
    // True only when the widget opened the cat applet on the path. Whether the file loads shows
    // later, through IsAnsiFileLoaded and GetAnsiFetchError.
    return Widget->OpenApplet(UQVANSICatApp::StaticClass(), Path) != nullptr;
}

bool FHostTerminal::IsAnsiDrawing() const
{
    return AnyAnsiRenderer([](const UQVANSICatApp&, const UQVANSIFileRenderer& Renderer) { return Renderer.IsDrawing(); });
}

bool FHostTerminal::IsAnsiFetching() const
{
    return AnyAnsiRenderer([](const UQVANSICatApp&, const UQVANSIFileRenderer& Renderer) { return Renderer.IsFetching(); });
}

FString FHostTerminal::GetAnsiFetchError() const
{
    FString Error;
    // The predicate stops the search at the first renderer with a fetch error, so Error holds that
    // message. With none, it ends holding the last renderer's empty one, or stays empty.
    AnyAnsiRenderer(
        [&Error](const UQVANSICatApp&, const UQVANSIFileRenderer& Renderer)
        {
            Error = Renderer.GetFetchError();
            return !Error.IsEmpty();
        });
    return Error;
}

bool FHostTerminal::IsAnsiFileLoaded() const
{
    // The applet puts its renderer on screen once a load succeeded, and takes it away when one fails.
    return AnyAnsiRenderer([](const UQVANSICatApp& App, const UQVANSIFileRenderer& Renderer)
                           { return Renderer.GetParentScreenObject() == &App; });
}

// Children that are not cat applets, and applets with no renderer, are skipped. The search stops
// at the first renderer the predicate accepts, and gives false when there is no root screen.
bool FHostTerminal::AnyAnsiRenderer(TFunctionRef<bool(const UQVANSICatApp&, const UQVANSIFileRenderer&)> Predicate) const
{
    const UQuorvinScreen* Screen = GetRootScreen();
    if (Screen == nullptr)
    {
        return false;
    }
    for (const UQuorvinScreenObject* Child : Screen->GetChildScreenObjects())
    {
        const UQVANSICatApp* App = Cast<UQVANSICatApp>(Child);
        if (App != nullptr && App->GetRenderer() != nullptr && Predicate(*App, *App->GetRenderer()))
        {
            return true;
        }
    }
    return false;
}

UQuorvinHostTerminalScreen* FHostTerminal::GetScreen() const
{
    // Null when there is no widget or the root screen is of another class; Describe then takes its
    // plain branch.
    return Widget != nullptr ? Cast<UQuorvinHostTerminalScreen>(Widget->GetRootScreen()) : nullptr;
}

UQuorvinScreen* FHostTerminal::GetRootScreen() const
{
    return Widget != nullptr ? Widget->GetRootScreen() : nullptr;
}

bool FHostTerminal::HasNothingLeftToShow() const
{
    const UQuorvinScreen* Screen = GetRootScreen();
    // Needs both an empty screen and every start-up applet failed; an empty screen alone does not
    // count.
    return Screen != nullptr && Screen->ScreenIsEmpty() && Widget->HaveAllStartupAppsFailed();
}

void FHostTerminal::SetTimeHeld(bool bHeld) const
{
    if (Widget != nullptr)
    {
        Widget->bTimeHeld = bHeld;
    }
}

void FHostTerminal::EnableAllEffects() const
{
    // On the theme the terminal is about to apply, so the switches hold once it is current.
    FQuorvinTheme Theme = Widget->GetRootScreen()->GetNextTermTheme();
    FQuorvinEffectsOptions& Effects = Theme.EffectsOptions;
    // Start sets only glow, scan lines and barrel distortion with their strengths. Here every
    // listed switch is turned on, and each effect keeps the strength the theme gives it.
    for (bool* Switch : {&Effects.bEnableStaticEffect, &Effects.bEnableGlowEffect, &Effects.bEnableAfterimageEffect,
                         &Effects.bEnableJitterEffect, &Effects.bEnableScanLinesEffect, &Effects.bEnableBarrelDistortionEffect,
                         &Effects.bEnableRollEffect, &Effects.bEnableFlickerEffect})
    {
        *Switch = true;
    }
    Widget->SetTermTheme(Theme, true);
    Widget->SetEffectsOptions(Effects);
}

void FHostTerminal::MarkChanged()
{
    // Records the current frame as one that changed the terminal, for GetLastChangeFrame.
    ChangeFrame = GFrameCounter.load();
}

FHostTerminalImage FHostTerminal::GetImage() const
{
    return FHostTerminalImage(Widget);
}

uint64 FHostTerminal::GetLastChangeFrame() const
{
    // Takes the latest of start-up, the last MarkChanged and the widget's last input frame. For
    // example, start 12, change 40 and input 57 give 57.
    return FMath::Max3(StartFrame, ChangeFrame, Widget->GetLastInputFrame());
}

FString FHostTerminal::Describe() const
{
    const UQuorvinHostTerminalScreen* Scene = GetScreen();
    if (Scene == nullptr)
    {
        const UQuorvinScreen* Plain = GetRootScreen();
        if (Plain == nullptr)
        {
            return TEXT("no terminal");
        }
        const UQuorvinScreenObject* Focused = Widget->GetFocusedScreenObject();
        return FString::Printf(TEXT("terminal %d x %d cells of %d x %d pixels, focused %s"), Plain->GetTermWidth(), Plain->GetTermHeight(),
                               Plain->GetCellSize().X, Plain->GetCellSize().Y,
                               Focused != nullptr ? *Focused->GetClass()->GetName() : TEXT("none"));
    }
    const UQuorvinHostTerminalScreen* Screen = Scene;
    // The host screen names its focused box by title, then lists each box it holds with its typed
    // text. Newlines are shown as \n so the description stays on one line.
    const UQuorvinHostTerminalBox* Focused = Screen->GetBox(Screen->GetFocusedBoxIndex());
    FString Text = FString::Printf(TEXT("terminal %d x %d cells of %d x %d pixels, focused box %s"), Screen->GetTermWidth(),
                                   Screen->GetTermHeight(), Screen->GetCellSize().X, Screen->GetCellSize().Y,
                                   Focused != nullptr ? *Focused->GetTitle() : TEXT("none"));
    for (int32 Index = 0; Index < UQuorvinHostTerminalScreen::NumBoxes; ++Index)
    {
        if (const UQuorvinHostTerminalBox* Box = Screen->GetBox(Index))
        {
            Text += FString::Printf(TEXT("; %s typed \"%s\""), *Box->GetTitle(), *Box->GetTypedText().Replace(TEXT("\n"), TEXT("\\n")));
        }
    }
    return Text;
}
