#pragma once

#include "Windows/WindowsTypes.h"

// Modules and the version check. The only module is "kernel32.dll", whose exported names that can
// be looked up are CreatePseudoConsole, ResizePseudoConsole and ClosePseudoConsole. The version
// reported is 10.0, build 17763, service pack 0: the level whose pseudo-console calls this layer offers.

HMODULE LoadLibraryW(LPCWSTR FileName);
FARPROC GetProcAddress(HMODULE Module, LPCSTR ProcName);
BOOL FreeLibrary(HMODULE Module);

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW VersionInformation, DWORD TypeMask, ULONGLONG ConditionMask);
