/*
 * Fills a glyph dump's queue of lines for display. GetGlyphDump enqueues one blank line and then
 * follows the first of the dump's flags that is set, checked in the order all fonts, Code Page
 * 437, default font, tilesets. DumpFont writes an inverted header with the face's name and file, a
 * blank line, and one line of every character code in the face's FreeType character map.
 * DumpTilesets writes a title, a blank line, the keys of every tile in every override set on one
 * line, and a closing blank line.
 */
#include "CellBuffer/QVGlyphDump.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Glyph/QVCodePage437.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// Title lines are set apart from the glyph lines by inverted cells.
FQVGlyphString MakeTitle(const FString& Text)
{
    FQVGlyphString Title(Text);
    Title.Style.CellStyle = EQuorvinCellStyle::Invert;
    return Title;
}
} // namespace

void FQuorvinFontAtlas::GetGlyphDump(TSharedPtr<FQVGlyphDump> Dump)
{
    if (!Dump.IsValid())
    {
        return;
    }
    Dump->Lines.Enqueue(FQVGlyphString());
    if (Dump->bAllFonts)
    {
        for (const FName& Name : FontOrder)
        {
            // Find yields null for a name with no face, and DumpFont returns at once on null.
            DumpFont(FontFaces.Find(Name), *Dump);
        }
        DumpTilesets(*Dump);
    }
    else if (Dump->bCodePage437)
    {
        Dump->Lines.Enqueue(MakeTitle(TEXT("Code Page 437")));
        Dump->Lines.Enqueue(FQVGlyphString());
        FQVGlyphString Line;
        // All 256 codes go on one line, each mapped to its Unicode code point.
        for (int32 Code = 0; Code < 256; ++Code)
        {
            Line.Append((int32)QVGlyphUtils::CodePage437ToUnicode((uint16)Code));
        }
        Dump->Lines.Enqueue(MoveTemp(Line));
        Dump->Lines.Enqueue(FQVGlyphString());
    }
    else if (Dump->bDefaultFont)
    {
        DumpFont(GetDefaultFace(), *Dump);
    }
    else if (Dump->bTilesets)
    {
        DumpTilesets(*Dump);
    }
    // Drops only this function's reference; the caller's pointer still keeps the dump alive.
    Dump.Reset();
}

void FQuorvinFontAtlas::DumpFont(const FQVFreeTypeFace* Face, FQVGlyphDump& Dump) const
{
    if (Face == nullptr)
    {
        return;
    }
    const auto InFace = [Face](FQVGlyphString& Line, EQuorvinCellStyle CellStyle)
    {
        Line.Style.FontName = Face->FontName;
        Line.Style.Brightness = 1.0f;
        Line.Style.bUseCustomColors = false;
        Line.Style.CellStyle = CellStyle;
    };
    FQVGlyphString Header(Face->FontName.ToString() + TEXT(" | ") + Face->FileName);
    InFace(Header, EQuorvinCellStyle::Invert);
    FQVGlyphString Empty;
    InFace(Empty, EQuorvinCellStyle::Normal);
    FQVGlyphString Codes;
    InFace(Codes, EQuorvinCellStyle::Normal);
    if (Face->Face != nullptr)
    {
        // A glyph index of zero ends the walk, both for an empty character map and after its last
        // code.
        FT_UInt GlyphIndex = 0;
        for (FT_ULong Code = FT_Get_First_Char(Face->Face, &GlyphIndex); GlyphIndex != 0;
             Code = FT_Get_Next_Char(Face->Face, Code, &GlyphIndex))
        {
            // Code 10 is left out, so the line holds no line feed.
            if (Code != 10)
            {
                Codes.Append((int32)Code);
            }
        }
    }
    Dump.Lines.Enqueue(MoveTemp(Header));
    Dump.Lines.Enqueue(MoveTemp(Empty));
    Dump.Lines.Enqueue(MoveTemp(Codes));
}

void FQuorvinFontAtlas::DumpTilesets(FQVGlyphDump& Dump) const
{
    if (GlyphOverrides.Num() == 0)
    {
        return;
    }
    Dump.Lines.Enqueue(MakeTitle(TEXT("Tilesets")));
    Dump.Lines.Enqueue(FQVGlyphString());
    FQVGlyphString Codes;
    for (const FQuorvinGlyphOverrides& Overrides : GlyphOverrides)
    {
        for (const FQuorvinTileset& Tileset : Overrides.Tilesets)
        {
            for (const auto& Tile : Tileset.Tiles)
            {
                Codes.Append(Tile.Key);
            }
        }
    }
    Dump.Lines.Enqueue(MoveTemp(Codes));
    Dump.Lines.Enqueue(FQVGlyphString());
}
