/*
 * Builds a lookup from colour name to linear colour out of a fixed table of sixteen CGA colours.
 * The eight normal colours come first and their eight bright variants follow, all made only from
 * the levels 0, Mid, Dim and 1. Each call builds a fresh map, and every entry is fully opaque.
 */
#include "Colors/QuorvinColorPalettes.h"

#include <bit>

namespace
{
// The two intermediate CGA levels, fixed to the bit: 0.4 for the normal colours and about 23/255
// (0.0902) for the dim channels.
constexpr float Mid = std::bit_cast<float>(0x3ECCCCCDu);
constexpr float Dim = std::bit_cast<float>(0x3DB8B8AEu);

// One table row: a name and its red, green and blue channels as linear floats.
struct FNamedColor
{
    const TCHAR* Name;
    float R;
    float G;
    float B;
};

// Kept constexpr so the bit-cast levels are fixed when the program is compiled.
constexpr FNamedColor CGAColors[] = {
    {TEXT("Black"), 0.0f, 0.0f, 0.0f},
    {TEXT("Red"), Mid, 0.0f, 0.0f},
    {TEXT("Green"), 0.0f, Mid, 0.0f},
    {TEXT("Yellow"), Mid, Dim, 0.0f},
    {TEXT("Blue"), 0.0f, 0.0f, Mid},
    {TEXT("Magenta"), Mid, 0.0f, Mid},
    {TEXT("Cyan"), 0.0f, Mid, Mid},
    {TEXT("White"), Mid, Mid, Mid},
    {TEXT("BrightBlack"), Dim, Dim, Dim},
    {TEXT("BrightRed"), 1.0f, Dim, Dim},
    {TEXT("BrightGreen"), Dim, 1.0f, Dim},
    {TEXT("BrightYellow"), 1.0f, 1.0f, Dim},
    {TEXT("BrightBlue"), Dim, Dim, 1.0f},
    {TEXT("BrightMagenta"), 1.0f, Dim, 1.0f},
    {TEXT("BrightCyan"), Dim, 1.0f, 1.0f},
    {TEXT("BrightWhite"), 1.0f, 1.0f, 1.0f},
};
}

TMap<FName, FLinearColor> UQuorvinColorPalettes::GetColorPalette(EQuorvinColorPalette Palette)
{
    TMap<FName, FLinearColor> Colors;
    // The table's names are distinct, so no entry overwrites another and the map ends with sixteen
    // entries.
    for (const FNamedColor& Color : CGAColors)
    {
        // Alpha is always 1; only the three channels come from the table.
        Colors.Add(FName(Color.Name), FLinearColor(Color.R, Color.G, Color.B, 1.0f));
    }
    return Colors;
}
