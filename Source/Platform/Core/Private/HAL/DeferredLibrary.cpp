#include "HAL/DeferredLibrary.h"

#include <dlfcn.h>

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
    const FString Path = FString::FromUTF8(Info.dli_fname);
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
        const FString Path = LibraryName.FindChar(TEXT('/'), Slash) ? LibraryName : FolderOf(NextTo) + LibraryName;
        void* Handle = dlopen(Path.ToUTF8().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (Handle == nullptr)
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
