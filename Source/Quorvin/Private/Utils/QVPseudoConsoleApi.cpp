/*
 * Looks up the pseudo console functions in kernel32 once, on the first call, and keeps them for
 * the process. Any function GetProcAddress cannot find is left null. The library is freed at
 * process exit.
 */
#include "Utils/QVPseudoConsoleApi.h"

#include "Windows/WindowsHWrapper.h"

#include <cstdlib>

namespace
{
FQVPseudoConsoleApi LoadPseudoConsoleApi()
{
    FQVPseudoConsoleApi Api;
    Api.Module = LoadLibraryW(u"kernel32.dll");
    if (!Api.Module)
    {
        return Api;
    }
    Api.CreatePseudoConsole = reinterpret_cast<FQVPseudoConsoleApi::FCreatePseudoConsole>(GetProcAddress(Api.Module, "CreatePseudoConsole"));
    Api.ClosePseudoConsole = reinterpret_cast<FQVPseudoConsoleApi::FClosePseudoConsole>(GetProcAddress(Api.Module, "ClosePseudoConsole"));
    Api.ResizePseudoConsole = reinterpret_cast<FQVPseudoConsoleApi::FResizePseudoConsole>(GetProcAddress(Api.Module, "ResizePseudoConsole"));
    return Api;
}
} // namespace

const FQVPseudoConsoleApi& GetPseudoConsoleApi()
{
    // The lambda runs once. If the module fails to load, no pointers are looked up and no exit
    // handler is registered.
    static const FQVPseudoConsoleApi Api = []()
    {
        FQVPseudoConsoleApi Loaded = LoadPseudoConsoleApi();
        if (Loaded.Module)
        {
            std::atexit([]() { FreeLibrary(GetPseudoConsoleApi().Module); });
        }
        return Loaded;
    }();
    return Api;
}
