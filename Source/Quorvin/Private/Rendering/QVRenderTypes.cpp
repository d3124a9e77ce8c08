/*
 * Maps render products and texture names to display strings, giving Unknown for any value the
 * mapping does not cover.
 */
#include "Rendering/QVRenderTypes.h"

#include <iterator>

FString QVRenderNames::ProductName(EQVRenderProduct Product)
{
    switch (Product)
    {
    case EQVRenderProduct::MasterScreen:
        return TEXT("MasterScreen");
    case EQVRenderProduct::Rectangles:
        return TEXT("Rectangles");
    case EQVRenderProduct::Cells:
        return TEXT("Cells");
    case EQVRenderProduct::Glow:
        return TEXT("Glow");
    case EQVRenderProduct::Afterimage:
        return TEXT("Afterimage");
    case EQVRenderProduct::CellsOpacityMask:
        return TEXT("CellsOpacityMask");
    case EQVRenderProduct::END:
        return TEXT("END");
    }
    // Reached for values outside the listed cases.
    return TEXT("Unknown");
}

FString QVRenderNames::TexName(EQVTexName Name)
{
    // Entries are picked by the enum's integer value, so their order must follow the declaration
    // order of EQVTexName.
    static const TCHAR* const Names[] = {
        TEXT("ForegroundColors"), TEXT("BackgroundColors"), TEXT("GlyphHeaders"),   TEXT("GlyphCoords"),
        TEXT("FontAtlasPage"),    TEXT("RectangleCoords"),  TEXT("RectangleColors"), TEXT("Rectangles"),
        TEXT("Cells"),            TEXT("CellsOpacityMask"), TEXT("GlowCells"),       TEXT("GlowA"),
        TEXT("GlowB"),            TEXT("AfterimageFG_A"),   TEXT("AfterimageFG_B"),  TEXT("AfterimageBG_A"),
        TEXT("AfterimageBG_B"),   TEXT("MasterScreen"),     TEXT("ExtraCellData"),   TEXT("END"),
    };
    const int32 Index = static_cast<int32>(Name);
    // An index past the table, such as an enum value with no name here, gives Unknown.
    return Index < static_cast<int32>(std::size(Names)) ? FString(Names[Index]) : FString(TEXT("Unknown"));
}
