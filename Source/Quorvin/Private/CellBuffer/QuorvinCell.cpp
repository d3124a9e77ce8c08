/*
 * Builds and edits cells for Blueprint callers. MakeQuorvinCell returns a non-empty cell with
 * every shown field set, brightness 1 and no owning screen object (ID -1). SetGlyph changes only
 * the glyph.
 */
#include "CellBuffer/QuorvinCell.h"

FQuorvinCell UQVCellBlueprintInterface::MakeQuorvinCell(const FString& Glyph, EQuorvinCellStyle CellStyle,
                                                        FName FontName, FLinearColor BackgroundColor,
                                                        FLinearColor ForegroundColor, int32 ZIndex)
{
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    // Only the first character of the string is kept. An empty string gives glyph code 32.
    Cell.Glyph = Glyph.IsEmpty() ? 32 : int32(Glyph[0]);
    Cell.CellStyle = CellStyle;
    Cell.FontName = FontName;
    Cell.BGColor = BackgroundColor;
    Cell.FGColor = ForegroundColor;
    Cell.Brightness = 1.0f;
    Cell.ZIndex = ZIndex;
    Cell.ScreenObjectID = FQuorvinID(-1);
    return Cell;
}

void UQVCellBlueprintInterface::SetGlyph(FQuorvinCell& Cell, const FString& Glyph)
{
    // An empty string leaves the cell's glyph unchanged.
    if (!Glyph.IsEmpty())
    {
        Cell.Glyph = int32(Glyph[0]);
    }
}
