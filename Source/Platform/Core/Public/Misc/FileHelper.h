#pragma once

// Whole-file reads and writes. Every function returns false, and logs an error naming the file
// and the reason, when it cannot do its job.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

struct CORE_API FFileHelper
{
    // How SaveStringToFile encodes text. AutoDetect, ForceAnsi and ForceUTF8WithoutBOM all write
    // UTF-8 without a byte order mark; ForceUTF8 writes UTF-8 with one; ForceUnicode writes
    // UTF-16LE with one.
    enum class EEncodingOptions
    {
        AutoDetect,
        ForceAnsi,
        ForceUnicode,
        ForceUTF8,
        ForceUTF8WithoutBOM,
    };

    static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags = 0);
    // Decodes UTF-8 (with or without a byte order mark) and UTF-16 with a byte order mark (LE or BE).
    static bool LoadFileToString(FString& Result, const TCHAR* Filename);
    // The file's lines, without their line ends ("\n" or "\r\n").
    static bool LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename);

    // Replaces the file; missing parent directories are created.
    static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename);
    static bool SaveStringToFile(const FString& String, const TCHAR* Filename,
                                 EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect);
};
