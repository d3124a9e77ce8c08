#pragma once

// Objects for the workspace tests: the workspace with a stepped worker, a widget whose shell
// command can be pointed at a class of the test's choosing or taken away, an applet that paints
// its first row with the glyph given as its argument, and a shell that takes typed characters.

#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QuorvinScreen3DWorkspace.h"
#include "Support/QVTestRootScreen.h"
#include "WorkspaceTestObjects.generated.h"

UCLASS()
class UQVTestWorkspace : public UQuorvinScreen3DWorkspace
{
    GENERATED_BODY()

public:
    UQVTestWorkspace() { WorkerRunMode = FQVScreenWorker::ERunMode::Stepped; }
};

UCLASS()
class UQVWorkspaceTestWidget : public UQVRootTestWidget
{
    GENERATED_BODY()

public:
    void SetScreenClass(TSubclassOf<UQuorvinScreen> Class) { ScreenClass = Class; }

    /** Makes the command Name open AppClass, or nothing when AppClass is null. */
    void SetApplet(const FName& Name, UClass* AppClass)
    {
        AppRegistry.Remove(Name);
        if (AppClass != nullptr)
        {
            AppRegistry.Add(Name, AppClass);
        }
    }
};

/** Launched as "glyph <c>": paints the whole first row of its draw rectangle with c. */
UCLASS()
class UQVGlyphApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVGlyphApp()
    {
        CmdName = FName(TEXT("glyph"));
        bCanReceiveFocus = true;
    }

    void SetFocusable(bool bCan) { bCanReceiveFocus = bCan; }
    TCHAR GetGlyph() const { return CmdLineArgs.Num() > 0 && !CmdLineArgs[0].IsEmpty() ? CmdLineArgs[0][0] : TEXT('?'); }
    virtual FString GetWindowTitle() const override { return FString(TEXT("glyph ")) + GetGlyph(); }

protected:
    void OnRender_Implementation() override { QVPaintRow(this, 0, GetDrawSize().X, GetGlyph(), FLinearColor::Black); }
};

/** A shell for the workspace's floating shell: paints 'S' on its first row and takes plain characters. */
UCLASS()
class UQVTypingShellApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVTypingShellApp() { bCanReceiveFocus = true; }

    FString Typed;

    virtual FString GetWindowTitle() const override { return TEXT("SHELL"); }

protected:
    bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override
    {
        if (KeyEvent.bIsCharacter && !KeyEvent.bAnyCtrl && !KeyEvent.bAnyAlt)
        {
            Typed.AppendChar(static_cast<TCHAR>(KeyEvent.CharacterCode));
            return true;
        }
        return UQuorvinApp::OnKeyDown_Implementation(KeyEvent);
    }
    void OnRender_Implementation() override { QVPaintRow(this, 0, GetDrawSize().X, 'S', FLinearColor::Black); }
};
