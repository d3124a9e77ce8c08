/*
 * The shell applet and its fixed command table. Construction sets the prompt, the host name and
 * which fallbacks are allowed. Initialisation hooks the console and binds every table row to a
 * handler as a shell command. Each tick moves any lines queued in GlyphDump into the output, and
 * console messages are printed as they arrive. GetRestOfLine gives handlers the text after the
 * command word, and GetLevelNames returns a fixed list of level names.
 */
#include "ScreenObjects/Apps/QVQuorShellApp.h"

#include "CellBuffer/QVGlyphDump.h"

namespace
{
/** One row of the command table: word, handler, help, usage. */
struct FQuorShellCommandRow
{
    // The word typed to run the command. It is stored as an FName, so matching ignores case and
    // "SetTermOpacity" also answers to "settermopacity".
    const TCHAR* Word;
    void (UQVQuorShellApp::*Handler)();
    // Must be the handler's exact function name, since a dynamic delegate binds by name; the macro
    // below writes it from the same identifier.
    const TCHAR* HandlerName;
    const TCHAR* Help;
    // Registered as the command's error text, which PrintLastCommandError prints; every row puts
    // usage lines here.
    const TCHAR* Error;
};

// Fills the Handler and HandlerName columns from one identifier, so the pointer and the name
// always match.
#define QV_SHELL_HANDLER(Function) &UQVQuorShellApp::Function, TEXT(#Function)

// Rows are registered in this order. The clear row has no handler pointer: RegisterCommands binds
// it to the base shell's Clear instead, and that row's name column goes unused.
const FQuorShellCommandRow CommandTable[] = {
    {TEXT("version"), QV_SHELL_HANDLER(Cmd_Version), TEXT("Prints Quorvin version number."), TEXT("Usage:\n    version")},
    {TEXT("changelog"), QV_SHELL_HANDLER(Cmd_ChangeLog), TEXT("Prints the Quorvin change log."), TEXT("Usage:\n    changelog")},
    {TEXT("clear"), nullptr, TEXT("Clear"), TEXT("Clears the output buffer."), TEXT("Usage:\n    clear")},
    {TEXT("list"), QV_SHELL_HANDLER(Cmd_List), TEXT("Lists available applets, filters, aliases, commands etc."),
     TEXT("Usage:\n    list apps\n    list filters\n    list aliases\n    list commands\n    list themes\n    list levels\n")},
    {TEXT("addeffect"), QV_SHELL_HANDLER(Cmd_AddEffect), TEXT("Adds the given effect to this Quorvin instance."),
     TEXT("Usage:\n    addeffect [effect name]")},
    {TEXT("removeeffect"), QV_SHELL_HANDLER(Cmd_RemoveEffect), TEXT("Removes the given effect to this Quorvin instance."),
     TEXT("Usage:\n    removeeffect [effect name]")},
    {TEXT("theme"), QV_SHELL_HANDLER(Cmd_Theme), TEXT("Changes the current terminal theme."), TEXT("Usage:\n    theme [theme name]")},
    {TEXT("makealias"), QV_SHELL_HANDLER(Cmd_MakeAlias), TEXT("Creates a command alias."),
     TEXT("Usage:\n    makealias [any command string]")},
    {TEXT("history"), QV_SHELL_HANDLER(Cmd_History), TEXT("Prints the command history."), TEXT("Usage:\n    history")},
    {TEXT("exit"), QV_SHELL_HANDLER(Cmd_Exit), TEXT("Exits the shell."), TEXT("Usage:\n    exit")},
    {TEXT("quit"), QV_SHELL_HANDLER(Cmd_Quit), TEXT("Quits Quorvin."), TEXT("Usage:\n    quit")},
    {TEXT("maximize"), QV_SHELL_HANDLER(Cmd_Maximize), TEXT("Maximizes the terminal's window (if applicable)."),
     TEXT("Usage:\n    maximize")},
    {TEXT("le"), QV_SHELL_HANDLER(Cmd_LevelEvent), TEXT("Calls a level event."), TEXT("Usage:\n    le [level event name]")},
    {TEXT("spawn"), QV_SHELL_HANDLER(Cmd_Spawn), TEXT("Spawns the given actor in front of the currently controlled pawn (if any)."),
     TEXT("Usage:\n    spawn [actor name]\n    spawn _list")},
    {TEXT("help"), QV_SHELL_HANDLER(Cmd_Help), TEXT("Prints help information."),
     TEXT("Usage:\n    help\n    help [applet name]\n    help [filter name]\n    help [command name]")},
    {TEXT("showfont"), QV_SHELL_HANDLER(Cmd_ShowFont), TEXT("Displays the current font information and glyphs."),
     TEXT("Usage:\n    showfont\n    showfont all\n    showfont default\n    showfont fallback\n    showfont sub\n    showfont custom")},
    {TEXT("showtileset"), QV_SHELL_HANDLER(Cmd_ShowTilesets), TEXT("Displays all of the tilesets along with information about each tile."),
     TEXT("Usage:\n    showtileset")},
    {TEXT("setfontsize"), QV_SHELL_HANDLER(Cmd_SetFontSize), TEXT("Sets the font size to the given value."),
     TEXT("Usage:\n    setfontsize [integer]")},
    {TEXT("SetTermOpacity"), QV_SHELL_HANDLER(Cmd_SetTerminalScreenOpacity), TEXT("Sets the render opacity of the terminal screen."),
     TEXT("Usage:\n    settermopacity [0.0 .. 1.0]")},
    {TEXT("OpenBG"), QV_SHELL_HANDLER(Cmd_OpenBackground),
     TEXT("Opens an image or video in the background of the terminal screen. If called with no arguments, it removes the current "
          "background, if any.\n\nNOTE: The background video/image won't be visible unless the screen opacity is < 1.0 (use "
          "SetTermOpacity [0.0 .. 1.0] to set a custom term screen opacity)."),
     TEXT("Usage:\n    openbg [path to file]\n    openbg")},
    {TEXT("pta"), QV_SHELL_HANDLER(Cmd_PrintTerminalAddresses), TEXT("Print Terminal Addresses: Prints all terminal addresses."),
     TEXT("Usage:\n    pta")},
    {TEXT("ota"), QV_SHELL_HANDLER(Cmd_OpenTerminalAddress),
     TEXT("Open Terminal Address: Opens the given terminal address. If no address is given, opens address 0.0.0 (home terminal "
          "address)."),
     TEXT("Usage:\n    ota x.y.z\n    e.g. ota 1.2.3")},
    {TEXT("wami"), QV_SHELL_HANDLER(Cmd_WhereAmI), TEXT("Where Am I: Prints the current terminal address."), TEXT("Usage:\n    wami")},
    {TEXT("lfont"), QV_SHELL_HANDLER(Cmd_LoadFont), TEXT("Load Font: Loads a font from the given path as the default font."),
     TEXT("Usage:\n    lfont [path to font on disk]")},
    {TEXT("ResetFontAtlas"), QV_SHELL_HANDLER(Cmd_ResetFontAtlas), TEXT("Resets the font atlas, deleting all pages and texture data."),
     TEXT("Usage:\n    resetfontatlas")},
    {TEXT("SetFG"), QV_SHELL_HANDLER(Cmd_SetForegroundColor),
     TEXT("Set Foreground Color: Sets the default foreground (glyph) color. Expects three floating point arguments (0.0 .. 1.0) "
          "for RGB and an optional fourth argument for the alpha channel A."),
     TEXT("Usage:\n    setfg 1.0 1.0 1.0\n    setfg 1 1 1\n    setfg 0 0 1 0.5\n    setfg random")},
    {TEXT("SetBG"), QV_SHELL_HANDLER(Cmd_SetBackgroundColor),
     TEXT("Set Background Color: Sets the default terminal background color. Expects three floating point arguments (0.0 .. 1.0) "
          "for RGB and an optional fourth argument for the alpha channel A."),
     TEXT("Usage:\n    setbg 1.0 1.0 1.0\n    setbg 1 1 1\n    setbg 0 0 1 0.5\n    setbg random")},
    {TEXT("SetFGBGRandom"), QV_SHELL_HANDLER(Cmd_SetForegroundBackgroundColorsRandom),
     TEXT("Set the default foreground and background colors to random colors."), TEXT("Usage:\n    setfgbgrandom")},
    {TEXT("SetMaxFPS"), QV_SHELL_HANDLER(Cmd_SetMaxFPS), TEXT("Set Unreal Engine's max frame rate per second."),
     TEXT("Usage:\n    setmaxfps [max frames per second]")},
    {TEXT("ue"), QV_SHELL_HANDLER(Cmd_UnrealEngineConsoleCommand), TEXT("Sends an Unreal Engine console command."),
     TEXT("Usage:\n    ue [console command]")},
    {TEXT("log"), QV_SHELL_HANDLER(Cmd_Log), TEXT("Enables or disables logging."), TEXT("Usage:\n    log enable\n    log disable")},
    {TEXT("showdebug"), QV_SHELL_HANDLER(Cmd_ShowDebug), TEXT("Shows Quorvin debugging information. Only available in non-shipping builds."),
     TEXT("Usage:\n    showstats")},
};

#undef QV_SHELL_HANDLER
} // namespace

UQVQuorShellApp::UQVQuorShellApp()
{
    CmdName = FName(TEXT("QuorShell"));
    AppName = TEXT("Quorvin Shell");
    AppDescription = TEXT("Quorvin shell applet.");
    AuthorName = TEXT("HALVEX");
    Hostname = TEXT("quorvin");
    Username = FString();
    PromptString = TEXT(" $ ");
    // All means every word is first offered as an applet launch before the command table is
    // searched.
    AppCmdMode = EQuorvinListMode::All;
    bPrintCommandNotFound = true;
    bEnableHistory = true;
    // Lets an unknown word that names a program fall back to the run applet.
    bRunExternalProcesses = true;
}

void UQVQuorShellApp::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    HookIntoConsole();
    UpdateInputHeader();
    RegisterCommands();
}

void UQVQuorShellApp::RegisterCommands()
{
    for (const FQuorShellCommandRow& Row : CommandTable)
    {
        FQVDynamicDelegate Event;
        if (Row.Handler != nullptr)
        {
            // Binds the row's member function to this shell, using the name from the table.
            Event.Internal_BindDynamic(this, Row.Handler, Row.HandlerName);
        }
        else
        {
            // The clear row is bound to UQVBaseShellApp::Clear on this same object.
            Event.BindDynamic(static_cast<UQVBaseShellApp*>(this), &UQVBaseShellApp::Clear);
        }
        // The returned reference points into the Commands map, so the event is set at once, before
        // another Add can move the records. Add replaces an entry with the same word, so
        // registering twice leaves one record per word.
        FQuorvinShellCommand& Record = AddCommand(Row.Word, Row.Help, Row.Error);
        Record.ExecutionEvent = Event;
    }
}

bool UQVQuorShellApp::OnTickStart_Implementation(float DeltaTime)
{
    // Returns false with no work when nothing is queued, and true only when lines were moved into
    // the output.
    if (!GlyphDump.IsValid() || GlyphDump->Lines.IsEmpty())
    {
        return false;
    }
    FQVGlyphString Line;
    // Drains the whole queue in one tick, then scrolls once instead of once per line.
    while (GlyphDump->Lines.Dequeue(Line))
    {
        AddLine(Line);
    }
    ScrollToBottom();
    return true;
}

void UQVQuorShellApp::ReceiveConsoleMessage_Implementation(const FQuorvinString& Message)
{
    AddLine(Message);
    ScrollToBottom();
}

FString UQVQuorShellApp::GetRestOfLine() const
{
    // Works on the raw last line, which keeps spacing that CachedArgs loses: "  ue stat  fps"
    // trims to "ue stat  fps", drops the 2 characters of "ue" and returns "stat  fps". For an
    // alias, LastCmdString holds the expansion.
    const FString Line = LastCmdString.TrimStart();
    const int32 WordLength = CachedArgs.Num() > 0 ? CachedArgs[0].Len() : 0;
    return Line.RightChop(WordLength).TrimStart();
}

const TArray<FString>& UQVQuorShellApp::GetLevelNames()
{
    // Built once on the first call and holds seven names, kept separately from the level select
    // applet's own list.
    static const TArray<FString> Names = {TEXT("Quorvin_VOID"),           TEXT("Quorvin_FullScreen"),
                                          TEXT("Quorvin_FullScreen_Windowed"), TEXT("Quorvin_MonitorStream"),
                                          TEXT("Quorvin_SceneCaptureDemo"), TEXT("Quorvin_VT100"),
                                          TEXT("Quorvin_1702Monitor")};
    return Names;
}
