/*
 * Parses the host's command-line arguments against one table of options. Each entry names the
 * option and its value, gives its help text and a function that stores it, and, for values that
 * can be rejected, says what a good value looks like. ParseHostCommandLine takes the arguments
 * left to right and uses the next argument as the value for options that have one. It runs an
 * entry's own check before its apply function and records each option name it meets. Only after
 * all arguments are applied does FindConflict reject combinations that ask for different modes.
 * HostHelpText prints the same table, so help and parsing list the same options in the same order.
 */
#include "HostOptions.h"

#include "HostKeyScript.h"
#include "HostPictures.h"

namespace
{
/** One option: its name, its value's name (null for a switch), its help, and what it sets. */
struct FHostOptionEntry
{
    // Matched exactly and case-sensitively against each argument.
    const TCHAR* Name;
    // A non-null Value makes the parser consume the next argument, and it is printed after the
    // name in the help.
    const TCHAR* Value;
    const TCHAR* Help;
    /** Sets the option; false when Value is not a good value (for a switch Value is empty). */
    bool (*Apply)(FHostCommandLine& Out, const FString& Value);
    /** What a good value is, for the error message; null when any value will do. */
    const TCHAR* Expected;
    /** For a value whose faults need their own words: what is wrong with Value, empty when nothing. */
    FString (*Check)(const FString& Value) = nullptr;
};

/** What is wrong with a key script (an unclosed brace, a key name nobody knows); empty when nothing. */
FString CheckKeyScript(const FString& Value)
{
    // Parses the script only to find its error. The parsed steps are thrown away, and the option's
    // apply function stores the raw text.
    FHostKeyScript Script;
    FString Error;
    return ParseHostKeyScript(Value, Script, Error) ? FString() : Error;
}

/** A whole number from Min to Max. */
bool ParseWhole(const FString& Text, int32 Min, int32 Max, int32& Out)
{
    // Nine digits at most keep Atoi within int32: 999999999 fits, while a ten-digit number could
    // exceed it before the range check.
    if (Text.IsEmpty() || Text.Len() > 9)
    {
        return false;
    }
    // Only digits pass, so signs, blanks and decimal points are rejected: '-1' and '+5' both fail.
    for (const TCHAR Char : Text)
    {
        if (Char < TEXT('0') || Char > TEXT('9'))
        {
            return false;
        }
    }
    const int32 Value = FCString::Atoi(*Text);
    // Example: '1000001' for --frames passes the digit test but exceeds 1000000 and is refused.
    if (Value < Min || Value > Max)
    {
        return false;
    }
    Out = Value;
    return true;
}

/** Two whole numbers from 1 to Max, as "WxH". */
bool ParseSize(const FString& Text, int32 Max, FIntPoint& Out)
{
    FString Width, Height;
    FIntPoint Size;
    // Split cuts at the first separator: '1024x640' gives 1024 and 640, while '8x8x8' leaves '8x8'
    // as the height, which fails the digit test.
    if (!Text.Split(TEXT("x"), &Width, &Height) || !ParseWhole(Width, 1, Max, Size.X) || !ParseWhole(Height, 1, Max, Size.Y))
    {
        return false;
    }
    // Out is left untouched unless both sides parsed.
    Out = Size;
    return true;
}

/** An option that sets a text of the session's options to its value. */
template <FString FHostOptions::*Field>
bool SetText(FHostCommandLine& Out, const FString& Value)
{
    // Field is a pointer to member, so one template serves every text option in the table.
    Out.Session.*Field = Value;
    return true;
}

/** A switch that turns a flag of the session's options on. */
template <bool FHostOptions::*Field>
bool SetSwitch(FHostCommandLine& Out, const FString&)
{
    Out.Session.*Field = true;
    return true;
}

/** A switch that sets a flag of the command line's own to bValue. */
template <bool FHostCommandLine::*Field, bool bValue>
bool SetLineFlag(FHostCommandLine& Out, const FString&)
{
    // bValue lets the same template turn a flag on (--help) or off (--plain).
    Out.*Field = bValue;
    return true;
}

// Every entry whose apply function can return false gives an Expected text; the others accept any
// value, so their null Expected never reaches the error message.
const FHostOptionEntry OptionTable[] = {
    {TEXT("--frames"), TEXT("N"), TEXT("run N frames (default: until the window is closed; 3 offscreen)"),
     [](FHostCommandLine& Out, const FString& Value)
     {
         // bFramesGiven records that the option appeared, separately from the count, since 0 is
         // itself an accepted count.
         Out.Session.bFramesGiven = true;
         return ParseWhole(Value, 0, 1000000, Out.Session.Frames);
     },
     TEXT("a whole number from 0 to 1000000")},
    {TEXT("--plain"), nullptr, TEXT("print the start-up scene without colours"), &SetLineFlag<&FHostCommandLine::bColors, false>, nullptr},
    {TEXT("--offscreen"), nullptr, TEXT("no window even when a display is there"), &SetSwitch<&FHostOptions::bOffscreen>, nullptr},
    {TEXT("--keys"), TEXT("TEXT"), TEXT("type TEXT, one step per frame (\"abc{Enter}{Ctrl+Alt+F12}\", \"{{\" for \"{\")"), &SetText<&FHostOptions::Keys>, nullptr,
     &CheckKeyScript},
    {TEXT("--png"), TEXT("PATH"), TEXT("write the last painted frame as a PNG"), &SetText<&FHostOptions::PngPath>, nullptr},
    {TEXT("--terminal"), nullptr, TEXT("show the terminal with the command shell (the default)"), &SetSwitch<&FHostOptions::bTerminal>, nullptr},
    {TEXT("--demo-scene"), nullptr, TEXT("the terminal shows the host's demonstration scene instead of the shell"),
     [](FHostCommandLine& Out, const FString&)
     {
         // The demonstration scene is drawn in the terminal, so this also turns the terminal on.
         Out.Session.bTerminal = true;
         Out.Session.bDemoScene = true;
         return true;
     },
     nullptr},
    {TEXT("--demo-widget"), nullptr, TEXT("show the engine layer's demonstration widget instead of the terminal"),
     [](FHostCommandLine& Out, const FString&)
     {
         // Turning the terminal off is what selects the widget. Because bTerminal is shared with
         // --terminal and --demo-scene, FindConflict refuses those options together with this one.
         Out.Session.bTerminal = false;
         return true;
     },
     nullptr},
    {TEXT("--world"), nullptr, TEXT("terminals on screens in a small 3D level drawn with OpenGL (HostWorldSession.h)"), &SetSwitch<&FHostOptions::bWorld>, nullptr},
    {TEXT("--terminal-png"), TEXT("PATH"), TEXT("write the terminal's published image as a PNG once it shows the last change"), &SetText<&FHostOptions::TerminalPngPath>, nullptr},
    {TEXT("--ansi"), TEXT("FILE|URL"), TEXT("show an ANSI art file (or an http/https URL) in the ANSICat applet"), &SetText<&FHostOptions::AnsiPath>, nullptr},
    {TEXT("--size"), TEXT("WxH"), TEXT("window size in pixels (default 1024x640)"),
     [](FHostCommandLine& Out, const FString& Value)
     {
         FIntPoint Size;
         if (!ParseSize(Value, MaxHostPixelSide, Size))
         {
             return false;
         }
         Out.Session.Width = Size.X;
         Out.Session.Height = Size.Y;
         return true;
     },
     TEXT("WxH, each a whole number from 1 to 8192")},
    {TEXT("--stats"), nullptr, TEXT("print start-up, CPU per frame, idle frames, drawing work, frame-time, key-to-image and drain figures"), &SetSwitch<&FHostOptions::bStats>, nullptr},
    {TEXT("--all-effects"), nullptr, TEXT("switch every screen effect of the terminal on"), &SetSwitch<&FHostOptions::bAllEffects>, nullptr},
    {TEXT("--max-fps"), TEXT("N"), TEXT("cap the frame rate (0 uncaps)"),
     [](FHostCommandLine& Out, const FString& Value) { return ParseWhole(Value, 0, 1000000, Out.MaxFPS); },
     TEXT("a whole number from 0 to 1000000")},
    {TEXT("--vsync"), TEXT("0|1"), TEXT("set vertical sync"),
     [](FHostCommandLine& Out, const FString& Value) { return ParseWhole(Value, 0, 1, Out.VSync); }, TEXT("0 or 1")},
    {TEXT("--app"), TEXT("\"applet\""), TEXT("open an applet by command line in the terminal at start-up (repeatable)"),
     [](FHostCommandLine& Out, const FString& Value)
     {
         // Repeatable: every --app adds its value, in the order given.
         Out.Session.Apps.Add(Value);
         return true;
     },
     nullptr},
    {TEXT("--exec"), TEXT("\"command\""), TEXT("run a console command through the player controller (repeatable)"),
     [](FHostCommandLine& Out, const FString& Value)
     {
         Out.Commands.Add(Value);
         return true;
     },
     nullptr},
    {TEXT("--project"), TEXT("DIR"), TEXT("the game project folder whose Plugins/Quorvin is this plugin"),
     [](FHostCommandLine& Out, const FString& Value)
     {
         Out.ProjectDir = Value;
         return true;
     },
     nullptr},
    {TEXT("--vt-replay"), TEXT("FILE"),
     TEXT("feed FILE's bytes (a file, or a pipe until it ends; not a device) to a terminal holding one emulator, then end once it shows"),
     &SetText<&FHostOptions::VTReplayPath>, nullptr},
    {TEXT("--cells"), TEXT("CxR"), TEXT("the replay terminal's size in cells (default: as many as the window holds)"),
     [](FHostCommandLine& Out, const FString& Value) { return ParseSize(Value, 1000, Out.Session.Cells); },
     TEXT("CxR, each a whole number from 1 to 1000")},
    {TEXT("--cells-out"), TEXT("PATH"), TEXT("write the terminal's visible cells after the last frame as JSON"), &SetText<&FHostOptions::CellsOutPath>, nullptr},
    {TEXT("--replies-out"), TEXT("PATH"),
     TEXT("write what the replay's terminal answered the requests in its input (device attributes, reports) to PATH"),
     &SetText<&FHostOptions::RepliesOutPath>, nullptr},
    {TEXT("--renderer"), TEXT("gl|cpu|auto"), TEXT("draw render targets with OpenGL, on the CPU, or (auto) OpenGL when hardware-accelerated"),
     [](FHostCommandLine& Out, const FString& Value) { return ParseRendererPreference(Value, Out.Renderer); },
     TEXT("gl, cpu or auto")},
    {TEXT("--help"), nullptr, TEXT("print this help"), &SetLineFlag<&FHostCommandLine::bHelp, true>, nullptr},
};

// Linear search of the table; an unknown name, including a stray value with no option before it,
// gives null.
const FHostOptionEntry* FindOption(const FString& Name)
{
    for (const FHostOptionEntry& Entry : OptionTable)
    {
        if (Name.Equals(Entry.Name, ESearchCase::CaseSensitive))
        {
            return &Entry;
        }
    }
    return nullptr;
}

/** Two options given together that ask for different modes; empty when they agree. */
FString FindConflict(const TArray<FString>& Given, const FHostCommandLine& Line)
{
    // At most one of these decides what the run shows.
    static const TCHAR* const Modes[] = {TEXT("--demo-scene"), TEXT("--demo-widget"), TEXT("--world"), TEXT("--vt-replay"),
                                         TEXT("--ansi")};
    const TCHAR* First = nullptr;
    for (const TCHAR* Mode : Modes)
    {
        // The pair reported follows this list's order, not the command line's: --ansi given before
        // --world reports '--world and --ansi ask for different modes'.
        if (Given.Contains(FString(Mode)))
        {
            if (First != nullptr)
            {
                return FString::Printf(TEXT("%s and %s ask for different modes"), First, Mode);
            }
            First = Mode;
        }
    }
    // The world flag is read from the parsed options rather than from Given.
    if (Given.Contains(TEXT("--terminal")) && (Line.Session.bWorld || Given.Contains(TEXT("--demo-widget"))))
    {
        return FString::Printf(TEXT("--terminal and %s ask for different modes"), Line.Session.bWorld ? TEXT("--world") : TEXT("--demo-widget"));
    }
    // Options that only make sense for a replay need --vt-replay among the given names.
    if (Given.Contains(TEXT("--cells")) && !Given.Contains(TEXT("--vt-replay")))
    {
        return TEXT("--cells sizes the replay terminal: it needs --vt-replay");
    }
    if (Given.Contains(TEXT("--replies-out")) && !Given.Contains(TEXT("--vt-replay")))
    {
        return TEXT("--replies-out writes a replay's answers: it needs --vt-replay");
    }
    if (Given.Contains(TEXT("--cells-out")) && Line.Session.bWorld)
    {
        return TEXT("--cells-out writes the cells of the terminal modes, not of --world");
    }
    // The world's terminals and the demonstration widget open no start-up applets and keep their own effects.
    for (const TCHAR* TerminalOption : {TEXT("--app"), TEXT("--all-effects")})
    {
        if (Given.Contains(FString(TerminalOption)) && (Line.Session.bWorld || Given.Contains(TEXT("--demo-widget"))))
        {
            return FString::Printf(TEXT("%s acts on the host's terminal, which %s does not show"), TerminalOption,
                                   Line.Session.bWorld ? TEXT("--world") : TEXT("--demo-widget"));
        }
    }
    // The demonstration scene, a replay and ANSI art each take the terminal's screen in place of
    // the start-up applets: an applet opened besides would hide them or be hidden.
    for (const TCHAR* Screen : {TEXT("--demo-scene"), TEXT("--vt-replay"), TEXT("--ansi")})
    {
        if (Given.Contains(TEXT("--app")) && Given.Contains(FString(Screen)))
        {
            return FString::Printf(TEXT("--app and %s ask for different modes"), Screen);
        }
    }
    return FString();
}
} // namespace

// Stops at the first failing argument with OutError set; Out may already hold what earlier
// arguments applied.
bool ParseHostCommandLine(const TArray<FString>& Args, FHostCommandLine& Out, FString& OutError)
{
    TArray<FString> Given;
    for (int32 Index = 0; Index < Args.Num(); ++Index)
    {
        const FHostOptionEntry* Entry = FindOption(Args[Index]);
        if (Entry == nullptr)
        {
            OutError = FString::Printf(TEXT("unknown option '%s'"), *Args[Index]);
            return false;
        }
        FString Value;
        if (Entry->Value != nullptr)
        {
            // An option that needs a value but comes last fails: '--png' alone gives '--png needs
            // a value (--png PATH)'.
            if (Index + 1 >= Args.Num())
            {
                OutError = FString::Printf(TEXT("%s needs a value (%s %s)"), Entry->Name, Entry->Name, Entry->Value);
                return false;
            }
            // The value is taken verbatim even when it starts with '--', so '--png --plain' writes
            // a PNG named --plain.
            Value = Args[++Index];
        }
        // Check runs before Apply so that a value with its own faults is reported in its own
        // words, e.g. '--keys {abc' gives '--keys: unclosed '{' at position 0'.
        if (Entry->Check != nullptr)
        {
            if (const FString Why = Entry->Check(Value); !Why.IsEmpty())
            {
                OutError = FString::Printf(TEXT("%s: %s"), Entry->Name, *Why);
                return false;
            }
        }
        if (!Entry->Apply(Out, Value))
        {
            // Example: '--vsync 2' gives "--vsync: '2' is not 0 or 1".
            OutError = FString::Printf(TEXT("%s: '%s' is not %s"), Entry->Name, *Value, Entry->Expected);
            return false;
        }
        // AddUnique keeps one entry per option even when it repeats, which is all FindConflict
        // needs.
        Given.AddUnique(Entry->Name);
    }
    // Conflicts are judged only after every argument has been applied, because some rules read the
    // resulting options.
    OutError = FindConflict(Given, Out);
    return OutError.IsEmpty();
}

FString HostHelpText(const FString& Program)
{
    FString Text = FString::Printf(TEXT("usage: %s [options]\n"), *Program);
    for (const FHostOptionEntry& Entry : OptionTable)
    {
        const FString Usage = Entry.Value != nullptr ? FString::Printf(TEXT("%s %s"), Entry.Name, Entry.Value) : FString(Entry.Name);
        // Usage is left-aligned and padded to 26 columns so the help texts line up.
        Text += FString::Printf(TEXT("  %-26s %s\n"), *Usage, Entry.Help);
    }
    return Text;
}
