#pragma once

#include "CoreMinimal.h"

class UQVTextElement;
class UQuorvinScreenObject;

/**
 * The line an applet shows in place of its picture when it has nothing to show: what it needs and
 * what it lacks, so that an empty screen never leaves the user guessing.
 */
namespace QVAppNotice
{
/**
 * A hidden notice added to Applet: a word-wrapped text across the applet (two cells in from each
 * side), centred from top to bottom, in the theme's colours on a transparent background.
 */
UQVTextElement* Add(UQuorvinScreenObject* Applet);
/** Shows Title, an empty line and Text on Notice (nothing without a notice). */
void Show(UQVTextElement* Notice, const FString& Title, const FString& Text);
/** Hides Notice (nothing without a notice). */
void Hide(UQVTextElement* Notice);
} // namespace QVAppNotice
