/*
 * Draws BlocksString through DrawBlocks and measures it the way text is measured. The string is
 * split on demand into the BlockLines cache, on '\n' with '\r' dropped. SetBlocksString empties
 * the cache and refills it, and every measuring call parses first if the cache is empty. Wrapping
 * is off by default.
 */
#include "ScreenObjects/Elements/QVDrawBlocksElement.h"

UQVDrawBlocksElement::UQVDrawBlocksElement()
{
    WrapMode = EQuorvinTextWrapMode::None;
}

void UQVDrawBlocksElement::ParseBlocksStringIntoLines() const
{
    // Parses only into an empty cache; an empty string leaves zero lines, which the height
    // functions treat as one row.
    if (BlockLines.Num() > 0 || BlocksString.IsEmpty())
    {
        return;
    }
    // Example: "ab\r\ncd\n" yields "ab", "cd" and a final empty line.
    BlockLines.AddDefaulted();
    for (const TCHAR Character : BlocksString)
    {
        if (Character == TEXT('\n'))
        {
            BlockLines.AddDefaulted();
        }
        else if (Character != TEXT('\r'))
        {
            BlockLines.Last().AppendChar(Character);
        }
    }
}

void UQVDrawBlocksElement::SetBlocksString(FString String)
{
    BlocksString = String;
    BlockLines.Empty();
    ParseBlocksStringIntoLines();
    MarkRenderDirty();
}

void UQVDrawBlocksElement::SetBlockColor(FLinearColor Color)
{
    // An identical colour returns early, so no redraw is queued.
    if (Color.R == BlockColor.R && Color.G == BlockColor.G && Color.B == BlockColor.B && Color.A == BlockColor.A)
    {
        return;
    }
    BlockColor = Color;
    MarkRenderDirty();
}

int32 UQVDrawBlocksElement::GetLongestLineLen() const
{
    ParseBlocksStringIntoLines();
    int32 Longest = 0;
    for (const FString& Line : BlockLines)
    {
        Longest = FMath::Max(Longest, Line.Len());
    }
    return Longest;
}

int32 UQVDrawBlocksElement::CalcUnwrappedHeight() const
{
    ParseBlocksStringIntoLines();
    // At least one row, even for an empty string.
    return FMath::Max(BlockLines.Num(), 1);
}

int32 UQVDrawBlocksElement::CalcCharacterWrappedHeight(int32 Width) const
{
    ParseBlocksStringIntoLines();
    if (Width < 1 || BlockLines.Num() == 0)
    {
        return 1;
    }
    // Like text: an empty line takes one row, a line of exactly Width cells one row too.
    int64 Rows = 0;
    for (const FString& Line : BlockLines)
    {
        Rows += Line.Len() == 0 ? 1 : (static_cast<int64>(Line.Len()) + Width - 1) / Width;
    }
    // The 64-bit total is clamped so very many rows never overflow int32.
    return static_cast<int32>(FMath::Min<int64>(Rows, MAX_int32));
}

void UQVDrawBlocksElement::OnRender_Implementation()
{
    if (!BlocksString.IsEmpty())
    {
        // An empty string draws nothing.
        DrawBlocks(BlocksString, FQVCoord(0, 0), BlockColor, GetForegroundColor(), WrapMode, 0, false);
    }
}
