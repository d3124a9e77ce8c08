/*
 * Reads the composited cell buffer back into text. GetCell rebuilds one cell's look from the pixel
 * buffers: brightness from the extra data, background from the background pixels or, where those
 * are empty, from the first fast rectangle covering the cell, and the glyph with its foreground
 * blended over that background. ToPlainText writes only the glyphs, while ToAnsiText adds 24-bit
 * colour escapes whenever a colour changes along a row.
 */
#include "CellBuffer/QVCellBufferDump.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CellBuffer/QuorvinCellBuffer.h"

#include <cstring>

namespace
{
/** The BGRA bytes of an 8-bit pixel; transparent when the buffer lacks it. */
FColor ReadColor(const TSharedPtr<FQVPixelBuffer>& PixelBuffer, int32 Index)
{
    if (!PixelBuffer.IsValid() || PixelBuffer->GetData() == nullptr || PixelBuffer->BytesPerPixel != 4 || Index < 0 ||
        Index >= PixelBuffer->NumPixels)
    {
        return FColor(0, 0, 0, 0);
    }
    const uint8* Pixel = PixelBuffer->GetData() + static_cast<SIZE_T>(Index) * 4;
    // The bytes are stored B, G, R, A and reordered into FColor's R, G, B, A constructor.
    return FColor(Pixel[2], Pixel[1], Pixel[0], Pixel[3]);
}

/** The four floats of a float pixel; false when the buffer lacks it. */
bool ReadFloats(const TSharedPtr<FQVPixelBuffer>& PixelBuffer, int32 Index, float (&Out)[4])
{
    if (!PixelBuffer.IsValid() || PixelBuffer->GetData() == nullptr || PixelBuffer->BytesPerPixel != 16 || Index < 0 ||
        Index >= PixelBuffer->NumPixels)
    {
        return false;
    }
    // Exactly 16 bytes are copied, the four floats of one pixel.
    std::memcpy(Out, PixelBuffer->GetData() + static_cast<SIZE_T>(Index) * 16, sizeof(Out));
    return true;
}

/** The red channel of a float pixel; Default when the buffer lacks it. */
float ReadRed(const TSharedPtr<FQVPixelBuffer>& PixelBuffer, int32 Index, float Default)
{
    float Pixel[4];
    return ReadFloats(PixelBuffer, Index, Pixel) ? Pixel[0] : Default;
}

/** The premultiplied colour of the frontmost rectangle covering (X, Y); transparent when none does. */
FColor FindRectColor(const FQVRectRenderData* Rects, int32 X, int32 Y)
{
    if (Rects == nullptr)
    {
        return FColor(0, 0, 0, 0);
    }
    // Rectangles are scanned in index order and the first that contains the cell wins. Edges are
    // half-open, so (X0, Y0) is inside and (X1, Y1) is not.
    for (int32 Index = 0; Index < Rects->NumRects; ++Index)
    {
        float Coords[4];
        if (ReadFloats(Rects->RectCoords, Index, Coords) && Coords[0] <= X && X < Coords[2] && Coords[1] <= Y &&
            Y < Coords[3])
        {
            return ReadColor(Rects->RectColors, Index);
        }
    }
    return FColor(0, 0, 0, 0);
}

uint8 ScaleChannel(float Value)
{
    // Rounds, then clamps: 255.6 gives 255 and -3 gives 0.
    return static_cast<uint8>(FMath::Clamp(FMath::RoundToInt(Value), 0, 255));
}

FString ColorEscape(int32 Layer, const FColor& Color)
{
    // 38 selects the foreground and 48 the background in the SGR true-colour form ESC[n;2;r;g;bm.
    return FString::Printf(TEXT("\x1b[%d;2;%d;%d;%dm"), Layer, Color.R, Color.G, Color.B);
}
}

FQVDumpedCell QVCellBufferDump::GetCell(const FQuorvinCellBuffer& Buffer, int32 X, int32 Y,
                                        const FQVRectRenderData* Rects)
{
    FQVDumpedCell Cell;
    // A position outside the buffer returns a default-constructed cell.
    if (X < 0 || Y < 0 || X >= Buffer.GetWidth() || Y >= Buffer.GetHeight())
    {
        return Cell;
    }
    const int32 Index = Y * Buffer.GetWidth() + X;
    // -1 marks a position where nothing was composited: rectangles there show undimmed.
    const float StoredBrightness = ReadRed(Buffer.ExtraCellData, Index, 1.0f);
    const float Brightness = StoredBrightness < 0.0f ? 1.0f : StoredBrightness;

    // The background pixel holds straight alpha: show it over black. Without one, a rectangle's
    // premultiplied colour shows as it is.
    FColor Background = ReadColor(Buffer.BackgroundColors, Index);
    float BackgroundAlpha = Background.A / 255.0f;
    if (Background.A == 0)
    {
        Background = FindRectColor(Rects, X, Y);
        BackgroundAlpha = 1.0f;
    }
    // A background of (200, 100, 0, 128) at brightness 0.5 gives R = 200 * 0.502 * 0.5 ≈ 50.
    const float BackR = Background.R * BackgroundAlpha * Brightness;
    const float BackG = Background.G * BackgroundAlpha * Brightness;
    const float BackB = Background.B * BackgroundAlpha * Brightness;
    Cell.bHasBackground = Background.A > 0;
    Cell.Background = FColor(ScaleChannel(BackR), ScaleChannel(BackG), ScaleChannel(BackB), 255);

    // The foreground pixel is premultiplied: lay it over the background.
    const FQVGlyphKey* Key = Buffer.GetCellGlyphs().Find(FIntPoint(X, Y));
    // Only the low 16 bits fit a TCHAR; control codes below 32 and DEL keep the cell's default
    // glyph.
    const uint32 Code = Key != nullptr ? (Key->Code & 0xFFFFu) : 0u;
    if (Code >= 32 && Code != 0x7F)
    {
        Cell.Glyph = static_cast<TCHAR>(Code);
        const FColor Foreground = ReadColor(Buffer.ForegroundColors, Index);
        // Cover is how much of the background shows through: foreground alpha 255 gives 0, showing
        // only the foreground, and alpha 0 gives 1, showing only the background.
        const float Cover = 1.0f - Foreground.A / 255.0f;
        Cell.Foreground = FColor(ScaleChannel(Foreground.R * Brightness + BackR * Cover),
                                 ScaleChannel(Foreground.G * Brightness + BackG * Cover),
                                 ScaleChannel(Foreground.B * Brightness + BackB * Cover), 255);
    }
    return Cell;
}

FString QVCellBufferDump::ToPlainText(const FQuorvinCellBuffer& Buffer)
{
    FString Text;
    for (int32 Y = 0; Y < Buffer.GetHeight(); ++Y)
    {
        for (int32 X = 0; X < Buffer.GetWidth(); ++X)
        {
            Text.AppendChar(GetCell(Buffer, X, Y).Glyph);
        }
        Text.AppendChar(TEXT('\n'));
    }
    return Text;
}

FString QVCellBufferDump::ToAnsiText(const FQuorvinCellBuffer& Buffer, const FQVRectRenderData* Rects)
{
    FString Text;
    for (int32 Y = 0; Y < Buffer.GetHeight(); ++Y)
    {
        FString BackgroundState;
        FString ForegroundState;
        for (int32 X = 0; X < Buffer.GetWidth(); ++X)
        {
            const FQVDumpedCell Cell = GetCell(Buffer, X, Y, Rects);
            // 49 restores the terminal's default background.
            const FString Background = Cell.bHasBackground ? ColorEscape(48, Cell.Background) : FString(TEXT("\x1b[49m"));
            if (Background != BackgroundState)
            {
                Text += Background;
                BackgroundState = Background;
            }
            // A space sets no foreground colour, so runs of spaces do not break up the foreground
            // state.
            if (Cell.Glyph != TEXT(' '))
            {
                const FString Foreground = ColorEscape(38, Cell.Foreground);
                if (Foreground != ForegroundState)
                {
                    Text += Foreground;
                    ForegroundState = Foreground;
                }
            }
            Text.AppendChar(Cell.Glyph);
        }
        // ESC[0m resets every attribute, and the state strings start empty on each row, so each
        // row emits its colours anew.
        Text += TEXT("\x1b[0m\n");
    }
    return Text;
}
