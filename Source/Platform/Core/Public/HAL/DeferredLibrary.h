#pragma once

// FDeferredLibrary: a library of this build that a module opens with dlopen the first time it is
// needed, rather than linking it, so that the libraries it pulls in are mapped only by processes
// that use it. One function is looked up in it. The library is opened at most once and never
// closed (objects made from it may live until the process ends); a failure is logged once and
// then reported to every caller. Safe to call from any thread.

#include "CoreMinimal.h"

#include <mutex>

class CORE_API FDeferredLibrary
{
public:
    // LibraryName without a '/' is taken from the folder of the shared object that holds
    // NextTo (an address in the calling module), never from the system's search paths: when that
    // folder cannot be found, the library is not loaded.
    // Consequence ends the logged failure, e.g. "videos cannot be played".
    FDeferredLibrary(const FString& InLibraryName, const char* InSymbol, const void* InNextTo, const FString& InConsequence);
    FDeferredLibrary(const FDeferredLibrary&) = delete;
    FDeferredLibrary& operator=(const FDeferredLibrary&) = delete;

    // The function's address, opening the library on the first call; nullptr with the reason in
    // OutError when the library or the function cannot be found.
    void* GetFunction(FString& OutError);

    // The absolute folder, with a trailing '/', of the shared object holding Address; empty when unknown.
    static FString FolderOf(const void* Address);

private:
    FString LibraryName;
    const char* Symbol;
    const void* NextTo;
    FString Consequence;
    std::mutex Mutex;
    bool bTried = false;
    void* Function = nullptr;
    FString Failure;
};
