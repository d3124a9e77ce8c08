#include "HAL/DeferredLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

FDeferredLibrary::FDeferredLibrary(const FString& InLibraryName, const char* InSymbol, const void* InNextTo,
                                   const FString& InConsequence)
    : LibraryName(InLibraryName), Symbol(InSymbol), NextTo(InNextTo), Consequence(InConsequence)
{
}

FString FDeferredLibrary::FolderOf(const void* Address)
{
    Dl_info Info{};
    if (dladdr(Address, &Info) == 0 || Info.dli_fname == nullptr)
    {
        return FString();
    }
    // The loader may name a module by a relative path (the main program by the name it was started
    // with): that would resolve against the working directory, which is not the module's folder.
    char Resolved[PATH_MAX];
    if (realpath(Info.dli_fname, Resolved) == nullptr)
    {
        return FString();
    }
    const FString Path = FString::FromUTF8(Resolved);
    int32 Slash = INDEX_NONE;
    return Path.FindLastChar(TEXT('/'), Slash) ? Path.Left(Slash + 1) : FString();
}

void* FDeferredLibrary::GetFunction(FString& OutError)
{
    std::lock_guard Lock(Mutex);
    if (!bTried)
    {
        bTried = true;
        int32 Slash = INDEX_NONE;
        const bool bBareName = !LibraryName.FindChar(TEXT('/'), Slash);
        const FString Folder = bBareName ? FolderOf(NextTo) : FString();
        const FString Path = bBareName ? Folder + LibraryName : LibraryName;
        void* Handle = nullptr;
        if (bBareName && Folder.IsEmpty())
        {
            // A bare name handed to dlopen would be looked for on the system's search paths.
            Failure = FString::Printf(TEXT("the library '%s' cannot be loaded: the folder of the module asking for it is unknown"),
                                      *LibraryName);
        }
        else if ((Handle = dlopen(Path.ToUTF8().c_str(), RTLD_NOW | RTLD_LOCAL)) == nullptr)
        {
            const char* Reason = dlerror();
            Failure = FString::Printf(TEXT("the library '%s' cannot be loaded: %s"), *Path,
                                      Reason ? *FString::FromUTF8(Reason) : TEXT("unknown reason"));
        }
        else if ((Function = dlsym(Handle, Symbol)) == nullptr)
        {
            Failure = FString::Printf(TEXT("the library '%s' has no function %s"), *Path, *FString::FromUTF8(Symbol));
            dlclose(Handle);
        }
        if (Function == nullptr)
        {
            UE_LOG(LogCore, Error, TEXT("%s; %s."), *Failure, *Consequence);
        }
    }
    if (Function == nullptr)
    {
        OutError = Failure;
    }
    return Function;
}
