#pragma once

#include "CoreMinimal.h"

/** The bytes of one font file, read whole into memory once. Held through TSharedPtr. */
class QUORVIN_API FQVFontData
{
public:
    /** Reads the whole file at InPath; on failure logs it and stays not loaded with no bytes. */
    explicit FQVFontData(const FString& InPath);

    const TArray<uint8>& GetData() const { return Data; }
    int32 GetSize() const { return Data.Num(); }
    /** The characters of Path after its last "/" or "\". */
    FString GetFileName() const;

    /** The file was read. */
    bool bLoaded = false;
    /** The path it was read from, exactly as given (the cache key). */
    FString Path;
    TArray<uint8> Data;
};

namespace QVFontUtils
{
/** The characters of Path after its last "/" or "\"; the whole path when it has neither. */
QUORVIN_API FString GetFileNameOfPath(const FString& Path);
}
