#pragma once

// Options for opening media: which track of each kind to use (-1 turns the kind off), where to
// start, and whether to play at once and loop.

#include "CoreMinimal.h"
#include "Misc/Timespan.h"

struct FMediaPlayerTrackOptions
{
    int32 Audio = 0;
    int32 Caption = -1;
    int32 Metadata = -1;
    int32 Script = -1;
    int32 Subtitle = -1;
    int32 Text = -1;
    int32 Video = 0;
};

enum class EMediaPlayerOptionBooleanOverride : uint8
{
    // Keep the player's own setting.
    UseMediaPlayerSetting,
    Enabled,
    Disabled,
};

struct FMediaPlayerOptions
{
    FMediaPlayerTrackOptions Tracks;
    FTimespan SeekTime = FTimespan::Zero();
    EMediaPlayerOptionBooleanOverride PlayOnOpen = EMediaPlayerOptionBooleanOverride::UseMediaPlayerSetting;
    EMediaPlayerOptionBooleanOverride Loop = EMediaPlayerOptionBooleanOverride::UseMediaPlayerSetting;
};
