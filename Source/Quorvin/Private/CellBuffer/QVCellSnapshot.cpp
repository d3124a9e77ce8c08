#include "CellBuffer/QVCellSnapshot.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "Containers/StringConv.h"

namespace
{
/** The pixel's colour, or Under where the buffer has no pixel. */
FColor ReadPixel(const FQVPixelBuffer* Pixels, const FIntPoint& Cell, const FColor& Under)
{
    if (Pixels == nullptr || Pixels->GetData() == nullptr || Pixels->PixelFormat != PF_B8G8R8A8 || Cell.X >= Pixels->Width ||
        Cell.Y >= Pixels->Height)
    {
        return Under;
    }
    const uint8* Pixel = Pixels->GetData() + static_cast<SIZE_T>(Pixels->ToIndex(Cell)) * 4;
    return FColor(Pixel[2], Pixel[1], Pixel[0], Pixel[3]);
}

/**
 * The buffer's colours are linear and premultiplied by their alpha: Color over Under (linear,
 * opaque), still linear.
 */
FColor Over(const FColor& Color, const FColor& Under)
{
    const auto Mix = [&Color](uint8 Top, uint8 Bottom) { return static_cast<uint8>(FMath::Min(Top + (Bottom * (255 - Color.A) + 127) / 255, 255)); };
    return FColor(Mix(Color.R, Under.R), Mix(Color.G, Under.G), Mix(Color.B, Under.B), 255);
}

/** A linear colour of the buffer as the screen shows it: sRGB encoded. */
FColor Shown(const FColor& Linear)
{
    return FLinearColor(Linear.R / 255.0f, Linear.G / 255.0f, Linear.B / 255.0f, 1.0f).ToFColor(true);
}

/** The glyph code of a top cell; 32 where nothing is drawn. */
int32 TopGlyph(const FQuorvinCell& Top)
{
    return Top.bEmpty || Top.Glyph == 0 ? 32 : Top.Glyph;
}

/** The code of the glyph the flattened buffer shows at Cell; 32 where it shows none. */
int32 ShownGlyph(const FQuorvinCellBuffer& Buffer, const FIntPoint& Cell)
{
    const FQVGlyphKey* Key = Buffer.GetCellGlyphs().Find(Cell);
    return Key != nullptr && Key->Code != 0 ? static_cast<int32>(Key->Code) : 32;
}

FString Hex(const FColor& Color)
{
    return FString::Printf(TEXT("%02X%02X%02X"), Color.R, Color.G, Color.B);
}

/**
 * The code written for a cell's glyph: a half of a UTF-16 pair alone in a cell is no character
 * and is written as U+FFFD; every other code, one beyond 16 bits included, as it is.
 */
int32 WrittenCode(int32 Glyph)
{
    const bool bHalf = StringConv::IsHighSurrogate(static_cast<uint32>(Glyph)) || StringConv::IsLowSurrogate(static_cast<uint32>(Glyph));
    return bHalf ? static_cast<int32>(StringConv::ReplacementChar) : Glyph;
}
} // namespace

void FQVCellSnapshot::Fill(FQuorvinCellBuffer& Buffer, const FLinearColor& ThemeBackground)
{
    Columns = Buffer.GetWidth();
    Rows = Buffer.GetHeight();
    const int32 Count = Columns * Rows;
    Glyphs.SetNum(Count);
    Foreground.SetNum(Count);
    Background.SetNum(Count);
    // A single-layer buffer keeps no cells to ask, only which glyph each position shows.
    const bool bSingleLayer = Buffer.GetMode() == EQuorvinCellBufferMode::SingleLayer;
    const FColor Theme = FLinearColor(ThemeBackground.R, ThemeBackground.G, ThemeBackground.B, 1.0f).QuantizeRound();
    for (int32 Y = 0; Y < Rows; ++Y)
    {
        for (int32 X = 0; X < Columns; ++X)
        {
            const int32 Index = Y * Columns + X;
            const FIntPoint Cell(X, Y);
            Glyphs[Index] = bSingleLayer ? ShownGlyph(Buffer, Cell) : TopGlyph(Buffer.GetTopCell(Cell, {}));
            const FColor Under = Over(ReadPixel(Buffer.BackgroundColors.Get(), Cell, Theme), Theme);
            Background[Index] = Shown(Under);
            Foreground[Index] = Shown(Over(ReadPixel(Buffer.ForegroundColors.Get(), Cell, Under), Under));
        }
    }
    bReady.store(true);
}

FString FQVCellSnapshot::ToJson(const FIntPoint& Cursor) const
{
    FString Json = FString::Printf(TEXT("{\"columns\":%d,\"rows\":%d,\"cursor\":[%d,%d],\"cells\":["), Columns, Rows,
                                   Cursor.Y, Cursor.X);
    for (int32 Y = 0; Y < Rows; ++Y)
    {
        Json += Y == 0 ? TEXT("[") : TEXT(",\n[");
        for (int32 X = 0; X < Columns; ++X)
        {
            const int32 Index = Y * Columns + X;
            Json += FString::Printf(TEXT("%s[%d,\"%s\",\"%s\"]"), X == 0 ? TEXT("") : TEXT(","), WrittenCode(Glyphs[Index]),
                                    *Hex(Foreground[Index]), *Hex(Background[Index]));
        }
        Json += TEXT("]");
    }
    Json += TEXT("]}\n");
    return Json;
}
