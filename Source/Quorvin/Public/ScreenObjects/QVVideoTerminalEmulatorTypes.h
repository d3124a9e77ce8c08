#pragma once

// The video-terminal emulator's enums: parser states, column modes and line-feed modes.

#include "CoreMinimal.h"
#include "QVVideoTerminalEmulatorTypes.generated.h"

/** The states of the emulator's escape-sequence parser. */
UENUM()
enum class EQuorvinVTState : uint8
{
    Ground = 0,
    Escape = 1,
    EscapeIntermediate = 2,
    CsiEntry = 3,
    CsiIntermediate = 4,
    CsiParam = 5,
    CsiIgnore = 6,
    OscString = 7,
    DcsEntry = 8,
    DcsIntermediate = 9,
    DcsParam = 10,
    DcsIgnore = 11,
    DcsPassthrough = 12,
    SosPmApcString = 13,
};

/** Which column count sets the emulator's default right margin. */
UENUM(BlueprintType)
enum class EQuorvinColumnMode : uint8
{
    TermWidth = 0 UMETA(ToolTip = "The number of columns will be equal to the term screen width"),
    Mode80 = 1 UMETA(ToolTip = "80 columns"),
    Mode132 = 2 UMETA(ToolTip = "132 columns"),
    Custom = 3 UMETA(ToolTip = "Custom column width"),
};

/** What the Enter key sends: a line feed alone, or a carriage return and a line feed. */
UENUM()
enum class EQuorvinLineFeedMode : uint8
{
    LineFeed = 0,
    NewLine = 1,
};
