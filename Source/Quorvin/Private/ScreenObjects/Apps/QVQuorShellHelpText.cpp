/*
 * Holds the fixed text the shell prints for help and for the change log, as two tables of heading
 * and body sections. Each table is a function-local static built on the first call, which C++
 * makes thread-safe, and is returned by const reference so callers loop over it without copying.
 * Cmd_Help and Cmd_ChangeLog print the sections in array order through PrintSection, each heading
 * as a coloured bar and each body word-wrapped, so the order here is the order on screen. The text
 * is plain literals, not generated from the command table, so renaming a command or key binding
 * means editing it here as well.
 */
#include "QVQuorShellHelpText.h"

namespace QVQuorShellHelpText
{
// Returns the help sections in display order. Cmd_Help puts a colour-shift filter on the body of
// the last section only, so whichever section sits at the end, here the shell key bindings, is the
// one whose colours cycle; appending a section after it moves the effect. The table is built the
// first time any caller asks, and later calls reuse it.
const TArray<FSection>& GetHelpSections()
{
    // Each body joins adjacent literals: the first carries TEXT and the rest are plain, and C++
    // gives the joined literal the prefix of the prefixed piece, so the whole body is one TCHAR
    // string. The leading newline in the first heading puts a blank line above the help output.
    // Key binding rows are padded with spaces into columns, and PrintSection's word wrap may still
    // break them on a narrow screen; '\n' separates lines within one body.
    static const TArray<FSection> Sections = {
    {TEXT("\nCOMMANDS"),
     TEXT("By default, the search order for entered commands is:\n\n1. Quorvin aliases\n2. Quorvin applets\n")
     "3. Quorvin shell commands\n4. Quorvin shell Blueprint ProcessCommand function\n5. OS user's PATH\n"
     "\nIf you want a command to completely bypass Quorvin (i.e. skip 1 - 4 above), prefix the command "
     "with 'run'\n\ne.g.\nrun C:\\path\\to\\some\\bin.exe"},
    {TEXT("UNREAL ENGINE CONSOLE"),
     TEXT("To execute a command in the Unreal Engine console, prefix the command with 'ue'\n\ne.g.\nue stat ")
     "fps\nue stat unit\n\n[NOTE: Displaying the output of the Unreal Engine console is currently not "
     "supported.]"},
    {TEXT("LISTS"),
     TEXT("To print lists of various things:\n\nlist apps\nlist commands\nlist aliases\nlist filters\nlist ")
     "themes\nlist levels"},
    {TEXT("FILTERS"),
     TEXT("Filters transform term cells in some manner before they're written to the CellBuffer. They can be ")
     "added to most Quorvin Apps when launched by appending filter names as parameters.\n\nYou can list "
     "all available filters with 'list filters'\n\ne.g.\nlist filters\nquorshell colorshift\nrain colorstreak "
     "invert\n\nFilter effects will stack, and will be processed from first added to last added (Filter "
     "parameters get added in the order listed).\n\n[NOTE: Some filters require special set up of their "
     "parameters in Blueprint or C++, so adding them to Apps via the command line may not achieve the "
     "desired effect.]"},
    {TEXT("EFFECTS"),
     TEXT("Effects can be enabled and disabled using the 'AddEffect [effect name]' and 'RemoveEffect [effect ")
     "name]' commands.\n\ne.g.\nAddEffect static\nAddEffect glow\nAddEffect jitter\nAddEffect BarrelDistortion\n"
     "\nIf DebugMode is enabled, you can configure effects and their parameters by opening the debug settings "
     "window with CTL + ALT + D."},
    {TEXT("THEMES"),
     TEXT("To print a list of themes, enter 'list themes'\n\nTo switch the TermTheme, enter 'theme [theme name]'\n")
     "\ne.g.\nlist themes\ntheme DOS"},
    {TEXT("TERM BACKGROUND"),
     TEXT("To play/display a video or image in the background, enter 'OpenBG [file path]'\n\nTo set the term ")
     "screen opacity (so that background videos/images can be seen), enter 'SetTermOpacity [0.0 .. 1.0]\n"
     "\ne.g.\nsettermopacity 0.6\nopenbg c:/path/to/some/video.mp4\nopenbg c:/path/to/some/image.jpg"},
    {TEXT("WINDOW MANAGER"),
     TEXT("Some levels have window managers that can manage multiple Quorvin windows.\n\nTo show the window ")
     "manager, press TAB. If no windows currently exist, a new Quorvin window will be created.\n\nTo hide "
     "the window manager, press ESCAPE.\n\nA new window can be opened by pressing CTRL + ALT + N.\n\nA "
     "window can be closed by running the command 'exit' in its base QuorShell applet.\n\nMost windows "
     "can be resized by dragging their bottom right corners.\n\nMost windows can be moved by LEFT MOUSE "
     "CLICK + dragging their title bars, or by holding LEFT ALT and LEFT MOUSE CLICK + dragging anywhere "
     "inside of the window."},
    {TEXT("LEVELS"),
     TEXT("To switch levels, open the LevelSelect app, or use the Unreal Engine console command 'ue open [level ")
     "name]'\n\ne.g.\nLevelSelect\nue open Quorvin_VOID\n\nThe default level is Quorvin_Fullscreen, which "
     "displays Quorvin in a full screen viewport widget. It has no window manager, so additional terminal "
     "windows cannot be opened.\n\nQuorvin_VOID level has a window manager, which can be shown by pressing "
     "TAB and hidden by pressing ESCAPE. To open additional terminal windows press CTRL + ALT + N.\n\n"
     "Quorvin_1702Monitor, Quorvin_VT100, and Quorvin_MonitorStream levels feature demo Quorvin Actors, "
     "and also have window managers.\n\nQuorvin_SceneCaptureDemo showcases scene capture components rendering "
     "to the screens of several Quorvin Actors."},
    {TEXT("QUORVIN ACTORS"),
     TEXT("To begin using an Quorvin Actor, press E while looking at the terminal screen. To end using, press ")
     "ESCAPE.\n\nTo move the camera between viewpoints (if the Actor supports it), use MOUSE WHEEL UP "
     "and MOUSE WHEEL DOWN.\n\n[NOTE: A new QuorShell can be launched in a new tab by pressing CTRL + "
     "ALT + T]"},
    {TEXT("DEFAULT KEY BINDINGS:"),
     TEXT("TAB                        Show window manager\nESCAPE                     Hide window manager / ")
     "End using terminal actor\n\nCTRL + C                   Quit the focused Quorvin applet\n\nCTRL + "
     "ALT + C             Force quit the focused child process application\nCTRL + ALT + N            "
     " Open new terminal window in window manager\nCTRL + ALT + V             Paste from the system clipboard\n"
     "CTRL + ALT + W             Toggle parent window border and title bar visibility\n\nCTRL + ALT + "
     "SHIFT + UP    Increase font size\nCTRL + ALT + SHIFT + DOWN  Decrease font size\n\nALT + LEFT MOUSE "
     "BUTTON    Drag window (click and hold inside of window to drag)\n\nMOUSE WHEEL UP / DOWN      Move "
     "the camera position while using a terminal actor"},
    {TEXT("TABS:"),
     TEXT("Terminal screens can have any number of tabs.\n\nKEY BINDINGS:\n\nCTRL + ALT + T             Create ")
     "new tab\nCTRL + ALT + BACKSPACE     Close focused tab\nCTRL + ALT + H             Focus tab to the "
     "left / above\nCTRL + ALT + L             Focus tab to the right / below\nCTRL + ALT + K         "
     "    Move focused tab left / up\nCTRL + ALT + J             Move focused tab right / down\nCTRL + "
     "ALT + 0 .. 9        Focus tab 0 .. 9"},
    {TEXT("3D TERMINAL WORKSPACES:"),
     TEXT("Terminal workspaces can be created at terminal addresses (X.Y.Z coordinates).\n\nKEY BINDINGS:\n")
     "\nCTRL + ALT + RIGHT ARROW   Open terminal address X + 1\nCTRL + ALT + LEFT ARROW    Open terminal "
     "address X - 1\nCTRL + ALT + UP ARROW      Open terminal address Y + 1\nCTRL + ALT + DOWN ARROW  "
     "  Open terminal address Y - 1\nCTRL + ALT + PAGE UP       Open terminal address Z + 1\nCTRL + ALT "
     "+ PAGE DOWN     Open terminal address Z - 1\nCTRL + ALT + HOME          Open terminal address 0.0.0\n"
     "CTRL + ALT + END           Open previous terminal address\n\nCOMMANDS:\n\npta                   "
     "     Print Terminal Addresses\nota                        Open Terminal Address (e.g. 'ota 1.2.3')\n"
     "wami                       Where Am I (prints current terminal address)\n\nCalling 'ota' with no "
     "arguments will open the home terminal address (0.0.0)"},
    {TEXT("MOVEMENT KEY BINDINGS:"),
     TEXT("W                          Move forward\nA                          Move left\nS                ")
     "          Move backward\nD                          Move right\nSPACE                      Move "
     "up\nC or LEFT CTRL             Move down\nE                          Use terminal actor\nMOUSE MOVEMENT "
     "            Look around"},
    {TEXT("DEBUG MODE KEY BINDINGS:"),
     TEXT("CTRL + ALT + D             Show debug and settings window\nCTRL + ALT + F1            Toggle bFoo ")
     "debug bool\nCTRL + ALT + F2            Toggle bBar debug bool\nCTRL + ALT + F3            Toggle "
     "bBaz debug bool\nCTRL + ALT + F4            Enable/disable debug printing to screen\nCTRL + ALT "
     "+ F9            Toggle reverse video mode\nCTRL + ALT + F10           Flip screen horizontal\nCTRL "
     "+ ALT + F11           Flip screen vertical\nCTRL + ALT + F12           Toggle frame-at-a-time mode "
     "(press any key to advance frame)"},
    {TEXT("QUORSHELL KEY BINDINGS:"),
     TEXT("PAGE UP                    Scroll the terminal one screen upwards\nPAGE DOWN                  Scroll ")
     "the terminal one screen downwards\nCTRL + HOME                Scroll the terminal to the top\nCTRL "
     "+ END                 Scroll the terminal to the bottom\nMOUSE WHEEL UP / DOWN      Scroll the terminal "
     "one line up / down\nUP ARROW                   History buffer previous\nDOWN ARROW              "
     "   History buffer next"},
    };
    // The reference points to the static, which lives until program exit, so it stays valid for
    // every caller.
    return Sections;
}

// Returns the change log oldest first; Cmd_ChangeLog prints every entry, so the newest prints
// last. The last heading carries the same version text that Cmd_Version prints, and both are
// literals to update together.
const TArray<FSection>& GetChangeLogSections()
{
    // Bodies here are single literals, and an embedded '\n' splits one body across lines. New
    // versions go at the end so table order keeps matching version order.
    static const TArray<FSection> Sections = {
    {TEXT("VERSION 0.1 alpha"), TEXT("First terminal: a cell buffer drawn by a worker thread, the default font and one theme.")},
    {TEXT("VERSION 0.2 alpha"), TEXT("Screen objects in a tree with layer keys, focus and keyboard input.\nBox and text elements.")},
    {TEXT("VERSION 0.3 alpha"), TEXT("Render chains with data textures; the glow and scan line effects.")},
    {TEXT("VERSION 0.4 alpha"), TEXT("Filters and gadgets: colour shift, blink, invert, fades.")},
    {TEXT("VERSION 0.5 alpha"), TEXT("Applets launched by name, and the first command shell.")},
    {TEXT("VERSION 0.6 alpha"), TEXT("Themes data table, theme switching and the font atlas.")},
    {TEXT("VERSION 0.7 alpha"), TEXT("Terminal actors: terminals on screen meshes in the world, use and zoom.")},
    {TEXT("VERSION 0.8 alpha"), TEXT("Typewriter text, text input and the tab box.")},
    {TEXT("VERSION 0.9 alpha"), TEXT("Barrel distortion, roll, flicker, static and afterimage effects.")},
    {TEXT("VERSION 1.0 alpha"), TEXT("QuorShell commands, aliases and history.\nImages and videos in cells.")},
    {TEXT("VERSION 1.1 alpha"), TEXT("Window manager widgets and the 3D terminal workspace.")},
    {TEXT("VERSION 1.2 alpha"), TEXT("Video terminal emulator running console programs through pseudo consoles.")},
    {TEXT("VERSION 1.2.5 alpha"), TEXT("ANSI art from disk or over HTTP, and the demonstration applets.")},
    {TEXT("VERSION 1.2.6 alpha"), TEXT("Blueprint graph nodes for filters, gadgets and screen objects.\nFixes to the shell's line handling.")},
    };
    // Same lifetime as the help table: built once, never changed and shared by reference.
    return Sections;
}
} // namespace QVQuorShellHelpText
