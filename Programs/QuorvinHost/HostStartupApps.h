#pragma once

// The applets the host's command line names (--app): each command line's first word must name an
// applet the terminal widget's registry holds, or the terminal would open nothing for it; and each
// must start (a program one of them runs, "run PROGRAM", say).

#include "CoreMinimal.h"

class UQuorvinScreen;
class UQuorvinWidget;

/**
 * What is wrong with CommandLines for Widget: the first whose applet name (its first blank-
 * separated word) the widget's applet registry does not hold, with every name it does hold;
 * empty when it holds them all.
 */
FString FindUnknownStartupApp(const UQuorvinWidget& Widget, const TArray<FString>& CommandLines);

/**
 * Why an applet on Screen (opened at start-up, with no shell around it) could not start (a run
 * applet's program, say): the first such applet's reason; empty when every one started.
 */
FString FindFailedStartupProgram(const UQuorvinScreen& Screen);
