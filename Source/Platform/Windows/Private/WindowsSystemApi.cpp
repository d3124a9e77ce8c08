/*
 * Answers module and version queries with fixed values. LoadLibraryW hands back one module for
 * kernel32 names, and GetProcAddress maps three names on that module to this layer's
 * pseudo-console functions. VerSetConditionMask packs a three-bit condition per type bit, and
 * VerifyVersionInfoW reads those bits back through ConditionFor to check a caller's version
 * against a fixed 10.0, service pack 0.
 */
#include "Windows/WindowsSystemApi.h"

#include "Windows/WindowsHandleApi.h"
#include "Windows/WindowsPseudoConsoleApi.h"

#include <cstring>
#include <string>

namespace
{
// The version every check compares against; no build number is compared.
constexpr DWORD ReportedMajor = 10;
constexpr DWORD ReportedMinor = 0;
constexpr WORD ReportedServicePack = 0;

// Only its address is used: it is the module handle that GetProcAddress and FreeLibrary compare
// against.
int Kernel32Module = 0;

std::u16string Lowered(LPCWSTR Name)
{
    std::u16string Result;
    // Only ASCII letters are lowered; a null name gives an empty string, which matches no module.
    for (; Name && *Name; ++Name)
    {
        Result += (*Name >= u'A' && *Name <= u'Z') ? static_cast<char16_t>(*Name - u'A' + u'a') : *Name;
    }
    return Result;
}

// The condition recorded for one type bit: three bits per bit index.
BYTE ConditionFor(ULONGLONG ConditionMask, DWORD TypeBit)
{
    int Index = 0;
    // Finds the lowest set bit; for VER_SERVICEPACKMAJOR (0x20) Index is 5, so its condition sits
    // in bits 15 to 17.
    while (Index < 32 && !(TypeBit & (1u << Index)))
    {
        ++Index;
    }
    return static_cast<BYTE>((ConditionMask >> (Index * 3)) & 7u);
}

bool Compare(DWORD Actual, DWORD Wanted, BYTE Condition)
{
    switch (Condition)
    {
    case 1: return Actual == Wanted;
    case 2: return Actual > Wanted;
    case 3: return Actual >= Wanted;
    case 4: return Actual < Wanted;
    case 5: return Actual <= Wanted;
    default: return false;
    }
}
} // namespace

HMODULE LoadLibraryW(LPCWSTR FileName)
{
    const std::u16string Name = Lowered(FileName);
    if (Name == u"kernel32.dll" || Name == u"kernel32")
    {
        return &Kernel32Module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE Module, LPCSTR ProcName)
{
    if (Module == &Kernel32Module && ProcName)
    {
        if (std::strcmp(ProcName, "CreatePseudoConsole") == 0)
        {
            return reinterpret_cast<FARPROC>(&CreatePseudoConsole);
        }
        if (std::strcmp(ProcName, "ResizePseudoConsole") == 0)
        {
            return reinterpret_cast<FARPROC>(&ResizePseudoConsole);
        }
        if (std::strcmp(ProcName, "ClosePseudoConsole") == 0)
        {
            return reinterpret_cast<FARPROC>(&ClosePseudoConsole);
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE Module)
{
    if (Module != &Kernel32Module)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition)
{
    for (int Index = 0; Index < 32; ++Index)
    {
        if (TypeMask & (1u << Index))
        {
            // The old three bits are cleared before setting, so setting a bit twice keeps the last
            // condition; e.g. VER_MAJORVERSION with VER_GREATER_EQUAL puts 3 into bits 3 to 5.
            ConditionMask &= ~(7ull << (Index * 3));
            ConditionMask |= static_cast<ULONGLONG>(Condition & 7u) << (Index * 3);
        }
    }
    return ConditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW VersionInformation, DWORD TypeMask, ULONGLONG ConditionMask)
{
    if (!VersionInformation || TypeMask == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Major, minor and service pack compare as one version, most significant first, as Windows does.
    const struct
    {
        DWORD Bit;
        DWORD Actual;
        DWORD Wanted;
    } Parts[] = {{VER_MAJORVERSION, ReportedMajor, VersionInformation->dwMajorVersion},
                 {VER_MINORVERSION, ReportedMinor, VersionInformation->dwMinorVersion},
                 {VER_SERVICEPACKMAJOR, ReportedServicePack, VersionInformation->wServicePackMajor}};
    bool bMatches = true;
    for (const auto& Part : Parts)
    {
        if (!(TypeMask & Part.Bit))
        {
            continue;
        }
        const BYTE Condition = ConditionFor(ConditionMask, Part.Bit);
        // The first part that differs decides alone; e.g. asking for 6.3 with greater-or-equal
        // compares 10 >= 6 and stops, so 0 >= 3 for the minor is never tried.
        if (Part.Actual != Part.Wanted)
        {
            bMatches = Compare(Part.Actual, Part.Wanted, Condition);
            break;
        }
        // An equal part's result holds only until a later part differs and replaces it; e.g. 10.0
        // against 10.0 under strict greater fails.
        bMatches = Compare(Part.Actual, Part.Wanted, Condition);
    }
    if (!bMatches)
    {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}
