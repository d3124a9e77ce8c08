/*
 * Carries out the shell commands that change the terminal and its surroundings instead of printing
 * information: window and engine control, screen effects, themes and colours, backgrounds, fonts,
 * aliases, history and 3D workspace addressing. Each Cmd_ method checks its argument count first
 * and answers a mismatch with PrintLastCommandError, then acts through ParentWidget, the screen
 * worker, the player controller or a parent screen object found by class. Effects are
 * table-driven: ShellEffects maps an argument word to a widget setter, and SetEffect serves both
 * AddEffect and RemoveEffect. The colour commands share ParseColorArguments, and the three
 * addressing commands share the NoAddressing message.
 */
#include "ScreenObjects/Apps/QVQuorShellApp.h"

#include "Colors/QVColorUtils.h"
#include "Debug/QVLogUtils.h"
#include "GameFramework/PlayerController.h"
#include "Misc/CString.h"
#include "Misc/Paths.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QuorvinScreen3DWorkspace.h"
#include "UserWidgets/QuorvinWidget.h"

// The QuorShell commands that act on the terminal, its theme, effects and fonts, the engine,
// aliases, history and the 3D workspace.

namespace
{
// Printed by each addressing command when no parent UQuorvinScreen3DWorkspace is found.
const TCHAR* const NoAddressing = TEXT("3D terminal addressing not supported by current screen.");

/** The effects the shell can switch: argument word, confirmation name, widget setter. */
struct FShellEffect
{
    // Matched case-blind against the user's argument; Name is used only in the confirmation line.
    const TCHAR* Word;
    const TCHAR* Name;
    // Pointer to a widget member taking the new on/off state, invoked on ParentWidget by
    // SetEffect.
    void (UQuorvinWidget::*Setter)(bool);
};

// Adding a row here makes a new effect reachable from both AddEffect and RemoveEffect; the first
// row whose Word matches wins.
const FShellEffect ShellEffects[] = {
    {TEXT("STATIC"), TEXT("static"), &UQuorvinWidget::SetStaticActive},
    {TEXT("GLOW"), TEXT("glow"), &UQuorvinWidget::SetGlowActive},
    {TEXT("AFTERIMAGE"), TEXT("afterimage"), &UQuorvinWidget::SetAfterimageActive},
    {TEXT("JITTER"), TEXT("jitter"), &UQuorvinWidget::SetJitterActive},
    {TEXT("BARRELDISTORTION"), TEXT("barrel distortion"), &UQuorvinWidget::SetBarrelDistortionActive},
};
} // namespace

// -------------------------------------------------------------------------------------------------
// Terminal and engine

void UQVQuorShellApp::Cmd_Version()
{
    // Prints fixed strings instead of querying the engine, so this text is edited by hand and
    // matches the newest change-log heading.
    AddLine(FString(TEXT("Quorvin version ")) + TEXT("1.2.6 alpha"));
    AddLine(FString::Printf(TEXT("Unreal Engine version %d.%d.%d"), 5, 0, 3));
    ScrollToBottom();
}

void UQVQuorShellApp::Cmd_Exit()
{
    if (NumArgs() > 0)
    {
        PrintLastCommandError();
        return;
    }
    // Close ends this shell app only, while Quit below asks the engine to exit through the
    // console.
    Close();
}

void UQVQuorShellApp::Cmd_Quit()
{
    if (NumArgs() > 0)
    {
        PrintLastCommandError();
        return;
    }
    if (APlayerController* Player = GetPlayerController())
    {
        // The true flag also writes the console command to the output log.
        Player->ConsoleCommand(TEXT("exit"), true);
    }
}

void UQVQuorShellApp::Cmd_Maximize()
{
    if (NumArgs() > 0)
    {
        PrintLastCommandError();
        return;
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->MaximizeWindow();
    }
}

void UQVQuorShellApp::Cmd_UnrealEngineConsoleCommand()
{
    if (NumArgs() < 1)
    {
        PrintLastCommandError();
        return;
    }
    if (APlayerController* Player = GetPlayerController())
    {
        // What the console answers is not shown here.
        Player->ConsoleCommand(GetRestOfLine(), true);
    }
}

void UQVQuorShellApp::Cmd_SetMaxFPS()
{
    if (NumArgs() != 1)
    {
        PrintLastCommandError();
        return;
    }
    // FCString::Atoi yields 0 for text that is not a number, so such input reaches SetMaxFPS as 0
    // rather than being rejected here.
    UQuorvinBPFL::SetMaxFPS(GetPlayerController(), FCString::Atoi(*GetArg(1)));
}

void UQVQuorShellApp::Cmd_ShowDebug()
{
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->ShowDebug();
    }
}

void UQVQuorShellApp::Cmd_Log()
{
    // Takes exactly one word, ENABLE or DISABLE in any case; any other form, including no
    // argument, prints the usage error. Logging is switched on before its log line and switched
    // off after it.
    if (NumArgs() == 1 && ArgMatches(1, TEXT("ENABLE"), false))
    {
        QVLogUtils::EnableLogging();
        UE_LOG(LogQuorvin, Log, TEXT("Quorvin logging enabled."));
        AddLine(TEXT("Logging enabled."));
    }
    else if (NumArgs() == 1 && ArgMatches(1, TEXT("DISABLE"), false))
    {
        UE_LOG(LogQuorvin, Log, TEXT("Quorvin logging disabled."));
        QVLogUtils::DisableLogging();
        AddLine(TEXT("Logging disabled."));
    }
    else
    {
        PrintLastCommandError();
    }
}

void UQVQuorShellApp::Cmd_LevelEvent()
{
    if (NumArgs() != 1)
    {
        PrintLastCommandError();
        return;
    }
    const FString Name = GetArg(1);
    // The event name is passed as typed, and CallLevelEvent's result picks the message.
    if (CallLevelEvent(Name))
    {
        AddLine(FString::Printf(TEXT("Level event executed: '%s'"), *Name));
    }
    else
    {
        AddLine(FString::Printf(TEXT("Level event not found: '%s'"), *Name));
    }
}

// -------------------------------------------------------------------------------------------------
// Screen appearance

bool UQVQuorShellApp::SetEffect(const FString& Word, bool bActive)
{
    // Callers check ParentWidget before calling, since the widget is dereferenced here without a
    // check. When the word names an effect it calls the setter and returns true; e.g. 'AddEffect
    // Glow' calls SetGlowActive(true) and prints Added effect: 'glow'.
    UQuorvinWidget* Widget = ParentWidget.Get();
    for (const FShellEffect& Effect : ShellEffects)
    {
        if (Word.Equals(Effect.Word, ESearchCase::IgnoreCase))
        {
            (Widget->*Effect.Setter)(bActive);
            AddLine(FString::Printf(TEXT("%s effect: '%s'"), bActive ? TEXT("Added") : TEXT("Removed"), Effect.Name));
            return true;
        }
    }
    AddLine(FString::Printf(TEXT("Effect not found: '%s'"), *Word));
    return false;
}

void UQVQuorShellApp::Cmd_AddEffect()
{
    if (NumArgs() < 1)
    {
        PrintLastCommandError();
        return;
    }
    if (ParentWidget.IsValid())
    {
        // Words after the first argument are ignored.
        SetEffect(GetArg(1), true);
    }
}

void UQVQuorShellApp::Cmd_RemoveEffect()
{
    if (NumArgs() < 1)
    {
        PrintLastCommandError();
        return;
    }
    if (ParentWidget.IsValid())
    {
        SetEffect(GetArg(1), false);
    }
}

void UQVQuorShellApp::Cmd_Theme()
{
    if (NumArgs() < 1)
    {
        PrintLastCommandError();
        return;
    }
    UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr)
    {
        return;
    }
    const FString Name = GetArg(1);
    // The name is passed as an FName, and the widget decides whether such a theme exists.
    if (Widget->LoadTermTheme(FName(*Name)))
    {
        AddLine(FString::Printf(TEXT("Loaded theme: '%s'"), *Name));
    }
    else
    {
        AddLine(FString::Printf(TEXT("Theme not found: '%s'"), *Name));
    }
}

void UQVQuorShellApp::Cmd_SetFontSize()
{
    if (NumArgs() != 1)
    {
        PrintLastCommandError();
        return;
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->SetFontSize(FCString::Atoi(*GetArg(1)));
    }
}

void UQVQuorShellApp::Cmd_SetTerminalScreenOpacity()
{
    if (NumArgs() != 1)
    {
        PrintLastCommandError();
        return;
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->SetTerminalScreenOpacity(FCString::Atof(*GetArg(1)));
    }
}

void UQVQuorShellApp::Cmd_OpenBackground()
{
    UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr)
    {
        return;
    }
    // With no path the current background is removed, so a bare 'OpenBG' clears it.
    if (NumArgs() == 0)
    {
        Widget->RemoveBackgroundImageOrVideo();
        return;
    }
    // The whole rest of the line is the path so paths containing spaces stay intact;
    // NormalizeFilename turns backslashes into forward slashes.
    FString Path = GetRestOfLine();
    FPaths::NormalizeFilename(Path);
    if (!Widget->OpenImageOrVideoInBackground(Path))
    {
        // A failed open prints nothing here.
        return;
    }
    AddLine(TEXT("Background successfully opened."));
    // Only a fully opaque screen is lowered to 0.8 so the background shows through; an opacity the
    // user already lowered is kept.
    if (Widget->GetTerminalScreenOpacity() >= 1.0f)
    {
        Widget->SetTerminalScreenOpacity(0.8f);
        AddLine(TEXT("Term screen opacity reduced to 0.8 so that background will be visible. Use command SetTermOpacity [0.0 .. 1.0] "
                     "to set a custom term screen opacity."));
    }
}

bool UQVQuorShellApp::ParseColorArguments(FLinearColor& OutColor)
{
    // Accepts 'RANDOM' alone, or three or four colour components handed to
    // QVColorUtils::StringToColor. On any other input it prints the usage error itself and returns
    // false, so callers only need to return.
    const int32 Count = NumArgs();
    if (Count == 1 && ArgMatches(1, TEXT("RANDOM"), false))
    {
        OutColor = FLinearColor::MakeRandomColor();
        return true;
    }
    if ((Count == 3 || Count == 4) && QVColorUtils::StringToColor(OutColor, GetArg(1), GetArg(2), GetArg(3), GetArg(4)))
    {
        return true;
    }
    PrintLastCommandError();
    return false;
}

void UQVQuorShellApp::Cmd_SetForegroundColor()
{
    FLinearColor Color;
    if (!ParseColorArguments(Color))
    {
        return;
    }
    if (UQuorvinScreen* Screen = FindParentScreenObjectOfClass<UQuorvinScreen>())
    {
        Screen->SetTermThemeForegroundColor(Color);
    }
}

void UQVQuorShellApp::Cmd_SetBackgroundColor()
{
    FLinearColor Color;
    if (!ParseColorArguments(Color))
    {
        return;
    }
    if (UQuorvinScreen* Screen = FindParentScreenObjectOfClass<UQuorvinScreen>())
    {
        Screen->SetTermThemeBackgroundColor(Color);
    }
}

void UQVQuorShellApp::Cmd_SetForegroundBackgroundColorsRandom()
{
    if (NumArgs() > 0)
    {
        PrintLastCommandError();
        return;
    }
    // Foreground and background are drawn independently, so the two colours can come out close to
    // each other.
    if (UQuorvinScreen* Screen = FindParentScreenObjectOfClass<UQuorvinScreen>())
    {
        Screen->SetTermThemeForegroundColor(FLinearColor::MakeRandomColor());
        Screen->SetTermThemeBackgroundColor(FLinearColor::MakeRandomColor());
    }
}

// -------------------------------------------------------------------------------------------------
// Fonts

void UQVQuorShellApp::Cmd_LoadFont()
{
    // Loads a font file named by the rest of the line into the DEFAULT font slot; without a screen
    // worker the command does nothing, and no argument count is checked.
    if (FQVScreenWorker* Worker = GetScreenWorker())
    {
        FString Path = GetRestOfLine();
        FPaths::NormalizeFilename(Path);
        Worker->LoadFont(FName(TEXT("DEFAULT")), Path);
    }
}

void UQVQuorShellApp::Cmd_ResetFontAtlas()
{
    if (NumArgs() > 0)
    {
        PrintLastCommandError();
        return;
    }
    if (FQVScreenWorker* Worker = GetScreenWorker())
    {
        Worker->ResetFontAtlas();
    }
}

// -------------------------------------------------------------------------------------------------
// Aliases and history

void UQVQuorShellApp::Cmd_MakeAlias()
{
    // Needs an alias name and at least one word of expansion.
    if (NumArgs() < 2)
    {
        PrintLastCommandError();
        return;
    }
    const FString Alias = GetArg(1);
    FString Expansion;
    // Words from index 2 onward form the expansion, each followed by a space; arguments 'll list
    // levels' store ll as 'list levels '. Any word that is itself an alias stops the command, so
    // one alias never expands into another.
    for (int32 Index = 2; Index < CachedArgs.Num(); ++Index)
    {
        if (Aliases.Contains(FName(*CachedArgs[Index])))
        {
            AddLine(TEXT("Error: Cannot create an alias to another alias."));
            return;
        }
        Expansion += CachedArgs[Index] + TEXT(" ");
    }
    // Checked before MakeAlias so the message can tell a new alias from a replaced one.
    const bool bExisted = Aliases.Contains(FName(*Alias));
    MakeAlias(Alias, Expansion);
    AddLine(FString::Printf(TEXT("%s%s == %s"), bExisted ? TEXT("Alias modified: ") : TEXT("Alias created: "), *Alias, *Expansion));
}

void UQVQuorShellApp::Cmd_History()
{
    // At most one argument is accepted; it is not read, and the whole history is printed.
    if (NumArgs() > 1)
    {
        PrintLastCommandError();
        return;
    }
    for (const FString& Entry : History)
    {
        AddLine(Entry);
    }
}

// -------------------------------------------------------------------------------------------------
// 3D workspace

void UQVQuorShellApp::Cmd_PrintTerminalAddresses()
{
    if (NumArgs() > 0)
    {
        PrintLastCommandError();
        return;
    }
    UQuorvinScreen3DWorkspace* Workspace = FindParentScreenObjectOfClass<UQuorvinScreen3DWorkspace>();
    if (Workspace == nullptr)
    {
        AddLine(NoAddressing);
        return;
    }
    // The address text comes from the workspace, placed after a header and a blank line.
    AddLine(FString(TEXT("Terminal Addresses (X.Y.Z)\n\n")) + Workspace->TerminalAddressesToString());
}

void UQVQuorShellApp::Cmd_WhereAmI()
{
    UQuorvinScreen3DWorkspace* Workspace = FindParentScreenObjectOfClass<UQuorvinScreen3DWorkspace>();
    if (Workspace == nullptr)
    {
        AddLine(NoAddressing);
        return;
    }
    const FIntVector& Address = Workspace->GetTerminalAddress();
    AddLine(FString::Printf(TEXT("Terminal Address %d.%d.%d"), Address.X, Address.Y, Address.Z));
}

void UQVQuorShellApp::Cmd_OpenTerminalAddress()
{
    if (NumArgs() > 1)
    {
        PrintLastCommandError();
        return;
    }
    // With no argument the address stays 0.0.0, the home address.
    FIntVector Address(0, 0, 0);
    if (NumArgs() == 1)
    {
        TArray<FString> Pieces;
        // Splitting on '.' drops empty pieces, and at least three pieces, all numeric, are
        // required; only the first three are used. Example: '1.2.3' gives (1,2,3), '1..2.3' also
        // gives (1,2,3), and '1.2' is an error.
        GetArg(1).ParseIntoArray(Pieces, TEXT("."), true);
        bool bNumeric = Pieces.Num() >= 3;
        for (const FString& Piece : Pieces)
        {
            bNumeric = bNumeric && Piece.IsNumeric();
        }
        if (!bNumeric)
        {
            PrintLastCommandError();
            return;
        }
        Address = FIntVector(FCString::Atoi(*Pieces[0]), FCString::Atoi(*Pieces[1]), FCString::Atoi(*Pieces[2]));
    }
    UQuorvinScreen3DWorkspace* Workspace = FindParentScreenObjectOfClass<UQuorvinScreen3DWorkspace>();
    if (Workspace == nullptr)
    {
        AddLine(NoAddressing);
        return;
    }
    // When the workspace does not open the address, a new QUORSHELL applet is opened under the
    // workspace's widget and placed at that address.
    if (!Workspace->OpenTerminalAddress(Address))
    {
        UQuorvinApp* Shell = UQuorvinApp::Open(Workspace->GetParentWidget(), FString(TEXT("QUORSHELL")));
        Workspace->OpenAppAtTerminalAddress(Address, Shell, true);
    }
}
