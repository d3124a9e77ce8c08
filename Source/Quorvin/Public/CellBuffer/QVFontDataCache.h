#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

class FQVFontData;

/**
 * The process-wide cache of font files by path, so every terminal and face naming one file shares
 * one copy of its bytes. It lives as long as somebody holds it (the terminal widgets do); a font
 * once loaded stays in memory until the cache itself goes.
 */
class QUORVIN_API FQVFontDataCache
{
public:
    /** The process-wide cache, made on demand; any thread. */
    static TSharedPtr<FQVFontDataCache> Get();

    /** The font data of Path, read on the first request; null when the file cannot be read. */
    TSharedPtr<FQVFontData> GetOrLoad(const FString& Path);

    /** A debug listing: total size, number of fonts and one line per font. */
    FString ToString() const;

    /** Forgets every font. */
    void Clear();

private:
    mutable FCriticalSection Lock;
    TMap<FString, TWeakPtr<FQVFontData>> FontDataMap;
    TArray<TSharedPtr<FQVFontData>> LoadedFonts;
};
