#pragma once

#include "CoreMinimal.h"

/**
 * One glyph of one font: the character code a cell shows and the font it asks for ("DEFAULT" for
 * the main font). The hash is computed once at construction; equality compares code and font only.
 */
struct QUORVIN_API FQVGlyphKey
{
    uint32 Code = 0;
    FName FontName;
    uint32 Hash = 0;

    FQVGlyphKey() : Hash(HashCombine(0u, GetTypeHash(FName()))) {}
    FQVGlyphKey(uint32 InCode, const FName& InFontName)
        : Code(InCode), FontName(InFontName), Hash(HashCombine(InCode, GetTypeHash(InFontName)))
    {
    }

    bool operator==(const FQVGlyphKey& Other) const { return Code == Other.Code && FontName == Other.FontName; }
    bool operator!=(const FQVGlyphKey& Other) const { return !(*this == Other); }

    friend uint32 GetTypeHash(const FQVGlyphKey& Key) { return Key.Hash; }
};
