#pragma once

// The host's command line: one table of options, each with its value, its help line and how it
// sets the parsed options, from which the parser and --help are both made. A bad value (a key
// script with an unknown key name among them), an unknown option, a missing value, or two options
// that ask for different modes or do not go together is an error with a clear message (the host
// then exits with status 2).

#include "CoreMinimal.h"
#include "HostSession.h"
#include "OpenGLDrv.h"

/** Everything the command line sets: the session's options and what main applies itself. */
struct FHostCommandLine
{
    FHostOptions Session;
    /** Print the start-up scene with ANSI colours (--plain turns them off). */
    bool bColors = true;
    /** --max-fps; -1 when not given. */
    int32 MaxFPS = -1;
    /** --vsync (0 or 1); -1 when not given. */
    int32 VSync = -1;
    /** Console commands run through the player before the first frame (--exec). */
    TArray<FString> Commands;
    ERendererPreference Renderer = ERendererPreference::Auto;
    /** --project; empty keeps the folder the host was built with. */
    FString ProjectDir;
    /** --help: print the help and do nothing else. */
    bool bHelp = false;
};

/**
 * Parses the arguments (without the program's name) into Out; false with OutError naming the
 * option and what is wrong with it.
 */
bool ParseHostCommandLine(const TArray<FString>& Args, FHostCommandLine& Out, FString& OutError);

/** The help text for Program, one line per option of the table. */
FString HostHelpText(const FString& Program);
