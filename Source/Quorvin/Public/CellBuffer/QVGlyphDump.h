#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "String/QVGlyphString.h"

/**
 * A request to list a font atlas's glyphs as lines of text. The requester sets the flags and hands
 * the request to the screen worker; the atlas appends lines on the worker thread and the requester
 * takes them off the queue on the game thread.
 */
struct QUORVIN_API FQVGlyphDump
{
    TQueue<FQVGlyphString, EQueueMode::Spsc> Lines;
    /** List the main font. */
    bool bDefaultFont = false;
    /** List every font, then the tilesets. */
    bool bAllFonts = false;
    /** List the 256 characters of code page 437. */
    bool bCodePage437 = false;
    /** List the tile codes of the glyph maps. */
    bool bTilesets = false;
};
