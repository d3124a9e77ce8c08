#pragma once

// The applets the host's command line names (--app): each command line's first word must name an
// applet the terminal widget's registry holds, or the terminal would open nothing for it. Whether
// each started (a program one of them runs, "run PROGRAM", say) the widget knows itself
// (UQuorvinWidget::FindStartupAppFailure).

#include "CoreMinimal.h"

class UQuorvinWidget;

/**
 * What is wrong with CommandLines for Widget: the first whose applet name (its first blank-
 * separated word) the widget's applet registry does not hold, with every name it does hold;
 * empty when it holds them all.
 */
FString FindUnknownStartupApp(const UQuorvinWidget& Widget, const TArray<FString>& CommandLines);
