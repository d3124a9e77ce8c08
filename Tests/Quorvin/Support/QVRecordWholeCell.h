#pragma once

// Records a whole cell (any style: an emptied cell, another z-index, a font or a brightness the
// emulator never draws in) into an emulator payload, through the recording the emulator itself
// uses, so that a test can put the payload's replay in front of cells the emulator cannot make.

#include "ScreenObjects/QVVTEmulatorPayload.h"

inline void QVRecordWholeCell(FQVVTEmulatorPayload& Payload, const FQVCoord& Coord, const FQuorvinCell& Cell)
{
    FQuorvinCell Style = Cell;
    Style.Glyph = 0;
    const int32 Glyph = Cell.Glyph;
    Payload.RecordSetCellRun(Coord, &Glyph, 1, Payload.Operations.FindOrAddStyle(Style));
}
