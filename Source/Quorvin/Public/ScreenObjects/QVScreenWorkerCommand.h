#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "QuorvinEnums.h"
#include "UObject/StrongObjectPtr.h"

class UFont;

struct FQuorvinTheme;

/**
 * One request from the game thread to a screen worker. Made, filled and queued by one producer and
 * left untouched once queued; the worker reads the fields its Type uses.
 */
struct QUORVIN_API FQVScreenWorkerCommand
{
    FQVScreenWorkerCommand();

    EQuorvinEvent Type = EQuorvinEvent::None;
    /** The engine frame in which the command was made; ThemeChanged reads it. */
    uint64 Frame = 0;
    /** FontSizeChanged. */
    int32 FontSize = 1;
    /** FontSizeChanged: the sender's tag for the size, published by the worker once it applied it (0: none). */
    uint64 FontSizeSequence = 0;
    /** ThemeChanged and FontSizeChanged. */
    float FontScale = 1.0f;
    /** ThemeChanged: a copy of the theme made with the command. */
    TSharedPtr<FQuorvinTheme> Theme;
    /** ThemeChanged: the sender's tag for the theme, published by the worker once it applied it. */
    uint64 ThemeSequence = 0;
    /** ThemeChanged: keeps the theme's font asset alive while the worker reads it on its thread. */
    TStrongObjectPtr<UFont> ThemeFont;
    /** SetSpecialScreenMode. */
    EQuorvinSpecialScreenMode SpecialScreenMode = EQuorvinSpecialScreenMode::None;
    /** LoadFont. */
    FName FontName;
    /** LoadFont. */
    FString FontPath;
};
