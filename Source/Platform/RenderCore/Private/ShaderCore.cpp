/*
 * Keeps a process-wide, mutex-guarded table that maps virtual shader directories to real folders.
 * Adding a mapping validates the virtual name and refuses duplicates, while reset and snapshot
 * give tests and tools a way to clear or inspect the table.
 */
#include "ShaderCore.h"

#include "Logging/LogMacros.h"
#include "Misc/Paths.h"

#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogShaders, Log, All)

namespace
{
struct FShaderDirectoryTable
{
    std::mutex Mutex;
    TMap<FString, FString> Mappings;
};

FShaderDirectoryTable& Table()
{
    static FShaderDirectoryTable Instance;
    return Instance;
}
} // namespace

void AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory)
{
    // For example, "/Quorvin" is accepted, but "Quorvin" (no leading slash), "/" (too short) and
    // "/Quorvin/" (trailing slash) are each refused.
    if (!VirtualShaderDirectory.StartsWith(TEXT("/")) || VirtualShaderDirectory.Len() < 2 ||
        VirtualShaderDirectory.EndsWith(TEXT("/")))
    {
        UE_LOG(LogShaders, Error,
               TEXT("AddShaderSourceDirectoryMapping: \"%s\" is not a virtual shader directory (it must start with '/' "
                    "and must not end with one)"),
               *VirtualShaderDirectory);
        return;
    }
    // Only a warning: the mapping is still added below.
    if (!FPaths::DirectoryExists(RealShaderDirectory))
    {
        UE_LOG(LogShaders, Warning, TEXT("AddShaderSourceDirectoryMapping: %s -> %s, a folder that does not exist"),
               *VirtualShaderDirectory, *RealShaderDirectory);
    }
    FShaderDirectoryTable& State = Table();
    std::lock_guard Lock(State.Mutex);
    // The first mapping for a virtual directory wins, and later attempts leave it unchanged.
    if (const FString* Existing = State.Mappings.Find(VirtualShaderDirectory))
    {
        UE_LOG(LogShaders, Error, TEXT("AddShaderSourceDirectoryMapping: %s is already mapped to %s"),
               *VirtualShaderDirectory, **Existing);
        return;
    }
    State.Mappings.Add(VirtualShaderDirectory, RealShaderDirectory);
    UE_LOG(LogShaders, Log, TEXT("Shader directory %s mapped to %s"), *VirtualShaderDirectory, *RealShaderDirectory);
}

void ResetAllShaderSourceDirectoryMappings()
{
    FShaderDirectoryTable& State = Table();
    std::lock_guard Lock(State.Mutex);
    State.Mappings.Empty();
}

TMap<FString, FString> AllShaderSourceDirectoryMappings()
{
    FShaderDirectoryTable& State = Table();
    std::lock_guard Lock(State.Mutex);
    // Returned by value under the lock, so callers get a snapshot that later changes do not touch.
    return State.Mappings;
}
