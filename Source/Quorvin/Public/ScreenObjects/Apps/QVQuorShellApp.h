#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVBaseShellApp.h"
#include "QVQuorShellApp.generated.h"

struct FQVGlyphDump;

/**
 * The system's default shell, launched as "QuorShell": the base shell with the built-in commands,
 * the console-message hub's lines printed as output, and the font listings the screen worker
 * writes drained every tick. Terminal and engine commands are in QVQuorShellApp_Terminal.cpp,
 * the informational ones in QVQuorShellApp_Info.cpp.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "UQVQuorShellApp\n\nQuorvin's default shell."))
class QUORVIN_API UQVQuorShellApp : public UQVBaseShellApp
{
    GENERATED_BODY()

public:
    UQVQuorShellApp();

    /** The seven level names "list levels" prints. */
    static const TArray<FString>& GetLevelNames();

    UFUNCTION()
    void Cmd_Version();
    UFUNCTION()
    void Cmd_ChangeLog();
    UFUNCTION()
    void Cmd_List();
    UFUNCTION()
    void Cmd_AddEffect();
    UFUNCTION()
    void Cmd_RemoveEffect();
    UFUNCTION()
    void Cmd_Theme();
    UFUNCTION()
    void Cmd_MakeAlias();
    UFUNCTION()
    void Cmd_History();
    UFUNCTION()
    void Cmd_Exit();
    UFUNCTION()
    void Cmd_Quit();
    UFUNCTION()
    void Cmd_Maximize();
    UFUNCTION()
    void Cmd_LevelEvent();
    UFUNCTION()
    void Cmd_Spawn();
    UFUNCTION()
    void Cmd_Help();
    UFUNCTION()
    void Cmd_ShowFont();
    UFUNCTION()
    void Cmd_ShowTilesets();
    UFUNCTION()
    void Cmd_SetFontSize();
    UFUNCTION()
    void Cmd_SetTerminalScreenOpacity();
    UFUNCTION()
    void Cmd_OpenBackground();
    UFUNCTION()
    void Cmd_PrintTerminalAddresses();
    UFUNCTION()
    void Cmd_OpenTerminalAddress();
    UFUNCTION()
    void Cmd_WhereAmI();
    UFUNCTION()
    void Cmd_LoadFont();
    UFUNCTION()
    void Cmd_ResetFontAtlas();
    UFUNCTION()
    void Cmd_SetForegroundColor();
    UFUNCTION()
    void Cmd_SetBackgroundColor();
    UFUNCTION()
    void Cmd_SetForegroundBackgroundColorsRandom();
    UFUNCTION()
    void Cmd_SetMaxFPS();
    UFUNCTION()
    void Cmd_UnrealEngineConsoleCommand();
    UFUNCTION()
    void Cmd_Log();
    UFUNCTION()
    void Cmd_ShowDebug();

    const TSharedPtr<FQVGlyphDump>& GetGlyphDump() const { return GlyphDump; }

protected:
    /** The last font listing asked of the screen worker; its lines are printed as they arrive. */
    TSharedPtr<FQVGlyphDump> GlyphDump;

    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void ReceiveConsoleMessage_Implementation(const FQuorvinString& Message) override;

private:
    /** The command table, in registration order. */
    void RegisterCommands();
    /** The words after the command word. */
    int32 NumArgs() const { return FMath::Max(CachedArgs.Num() - 1, 0); }
    /**
     * The line after the end of its first word, leading blanks dropped: leading blanks before the
     * command word cannot eat letters of the argument.
     */
    FString GetRestOfLine() const;
    /** Switches one of the five shell-switchable effects; false for another word. */
    bool SetEffect(const FString& Name, bool bActive);
    /** SetFG and SetBG: the colour the arguments name; false (after the usage) when they name none. */
    bool ParseColorArguments(FLinearColor& OutColor);
    /** A heading on a bar of the theme's text colour, then the body; returns the body's fragment. */
    UQVTextFrag* PrintSection(const FString& Heading, const FString& Body, const FLinearColor& ThemeTextColor);
    void PrintList(const FString& Which);
};
