#pragma once

#include "CoreMinimal.h"
#include "Windows/WindowsTypes.h"

/** The pseudo-console functions, found by name in "kernel32.dll" at run time. */
struct QUORVIN_API FQVPseudoConsoleApi
{
    using FCreatePseudoConsole = HRESULT (*)(COORD, HANDLE, HANDLE, DWORD, HPCON*);
    using FResizePseudoConsole = HRESULT (*)(HPCON, COORD);
    using FClosePseudoConsole = void (*)(HPCON);

    HMODULE Module = nullptr;
    FCreatePseudoConsole CreatePseudoConsole = nullptr;
    FClosePseudoConsole ClosePseudoConsole = nullptr;
    FResizePseudoConsole ResizePseudoConsole = nullptr;

    /** All three functions were found. */
    bool IsPresent() const { return CreatePseudoConsole && ClosePseudoConsole && ResizePseudoConsole; }
};

/** The table, looked up once; the module is released when the program exits. */
QUORVIN_API const FQVPseudoConsoleApi& GetPseudoConsoleApi();
