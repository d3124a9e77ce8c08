#pragma once

// C-string functions over NUL-terminated TCHAR text.
// Comparisons without case fold ASCII and Latin-1 to lower case (see FChar).
// The number parsers behave like the C library on the same text: leading whitespace, an optional
// sign, then as many digits as match; text that is not a number gives 0.

#include "HAL/Platform.h"
#include "Misc/Char.h"

struct CORE_API FCString
{
    static int32 Strlen(const TCHAR* String);
    static int32 Strcmp(const TCHAR* A, const TCHAR* B);
    static int32 Stricmp(const TCHAR* A, const TCHAR* B);
    static int32 Strncmp(const TCHAR* A, const TCHAR* B, SIZE_T Count);
    static int32 Strnicmp(const TCHAR* A, const TCHAR* B, SIZE_T Count);

    // First occurrence of Find in String, or null; an empty Find matches at the start.
    static const TCHAR* Strstr(const TCHAR* String, const TCHAR* Find);
    static TCHAR* Strstr(TCHAR* String, const TCHAR* Find);
    static const TCHAR* Stristr(const TCHAR* String, const TCHAR* Find);
    static TCHAR* Stristr(TCHAR* String, const TCHAR* Find);
    static const TCHAR* Strchr(const TCHAR* String, TCHAR C);
    static const TCHAR* Strrchr(const TCHAR* String, TCHAR C);

    // Copies Src with its NUL; Dest must have room.
    static TCHAR* Strcpy(TCHAR* Dest, const TCHAR* Src);
    // Copies at most MaxLen - 1 units and always terminates Dest (when MaxLen > 0).
    static TCHAR* Strncpy(TCHAR* Dest, const TCHAR* Src, int32 MaxLen);

    static int32 Atoi(const TCHAR* String);
    static int64 Atoi64(const TCHAR* String);
    static float Atof(const TCHAR* String);
    static double Atod(const TCHAR* String);
    // strtol on TCHAR text: End (if not null) receives the first unit not used.
    static int32 Strtoi(const TCHAR* Start, TCHAR** End, int32 Base);
    static int64 Strtoi64(const TCHAR* Start, TCHAR** End, int32 Base);
    static uint64 Strtoui64(const TCHAR* Start, TCHAR** End, int32 Base);
    // "true"/"yes"/"on" (any case) are true, "false"/"no"/"off" false, otherwise Atoi != 0.
    static bool ToBool(const TCHAR* String);

    // An optional '+' or '-', then digits with at most one '.', and at least one digit.
    static bool IsNumeric(const TCHAR* String);
};
