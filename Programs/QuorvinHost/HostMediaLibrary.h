#pragma once

// The media library the host gives its terminals: the plugin's sample media (Content/Media,
// written by Scripts/make-media-content.py), two pictures and a short looping video that the video
// demo applet shows by name.

#include "CoreMinimal.h"

class UDataTable;
class UQuorvinWidget;

/**
 * Sets the sample media library on Widget before its applets open. Where the table cannot be
 * loaded (the loader logs why) the widget keeps none, and the video demo says so on its screen.
 */
void GiveHostMediaLibrary(UQuorvinWidget& Widget);
