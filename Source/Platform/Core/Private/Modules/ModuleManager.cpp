/*
 * Keeps a mutex-guarded, name-keyed table of module initializers filled by
 * RegisterModuleInitializer, plus a list of loaded modules. LoadModule returns a loaded module or
 * creates one, records it, then starts it. UnloadModule shuts a module down and deletes it.
 * UnloadModulesAtShutdown unloads in reverse load order, while the destructor only empties the
 * list.
 */
#include "Modules/ModuleManager.h"

#include "Logging/LogMacros.h"

#include <map>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogModuleManager, Log, All)

namespace
{
// Filled while libraries load (static initialisation), so it is guarded and built on first use.
struct FInitializerTable
{
    std::mutex Mutex;
    std::map<FName, FModuleManager::FInitializeModuleFunction> Functions;
};

FInitializerTable& Initializers()
{
    static FInitializerTable Table;
    return Table;
}
} // namespace

FModuleManager& FModuleManager::Get()
{
    static FModuleManager Instance;
    return Instance;
}

FModuleManager::~FModuleManager()
{
    // Modules still loaded at exit are only forgotten: their libraries may already be gone.
    LoadedModules.Empty();
}

void FModuleManager::RegisterModuleInitializer(const TCHAR* ModuleName, FInitializeModuleFunction InitializeModule)
{
    FInitializerTable& Table = Initializers();
    std::lock_guard Lock(Table.Mutex);
    // emplace leaves an existing entry untouched, so a duplicate name only logs an error.
    if (!Table.Functions.emplace(FName(ModuleName), InitializeModule).second)
    {
        UE_LOG(LogModuleManager, Error, TEXT("The module %s is registered twice; the first registration is kept"),
               ModuleName);
    }
}

IModuleInterface* FModuleManager::GetModule(FName ModuleName) const
{
    for (const FLoadedModule& Loaded : LoadedModules)
    {
        if (Loaded.Name == ModuleName)
        {
            return Loaded.Module;
        }
    }
    return nullptr;
}

IModuleInterface* FModuleManager::LoadModule(FName ModuleName)
{
    if (IModuleInterface* Existing = GetModule(ModuleName))
    {
        return Existing;
    }
    FInitializeModuleFunction InitializeModule = nullptr;
    {
        FInitializerTable& Table = Initializers();
        std::lock_guard Lock(Table.Mutex);
        // The initializer is copied out under the lock and called after release, so a module that
        // registers or loads others from its initializer does not block on this mutex.
        const auto Found = Table.Functions.find(ModuleName);
        InitializeModule = Found != Table.Functions.end() ? Found->second : nullptr;
    }
    if (InitializeModule == nullptr)
    {
        UE_LOG(LogModuleManager, Error, TEXT("LoadModule: no module named %s is linked into this program"),
               *ModuleName.ToString());
        return nullptr;
    }
    IModuleInterface* Module = InitializeModule();
    // Recorded before StartupModule runs, so GetModule finds the module during its own startup.
    LoadedModules.Add({ModuleName, Module});
    Module->StartupModule();
    UE_LOG(LogModuleManager, Log, TEXT("Module %s loaded"), *ModuleName.ToString());
    return Module;
}

bool FModuleManager::UnloadModule(FName ModuleName)
{
    for (int32 Index = 0; Index < LoadedModules.Num(); ++Index)
    {
        if (LoadedModules[Index].Name == ModuleName)
        {
            IModuleInterface* Module = LoadedModules[Index].Module;
            // Removed before ShutdownModule, so GetModule no longer returns the module while it
            // shuts down.
            LoadedModules.RemoveAt(Index);
            Module->ShutdownModule();
            delete Module;
            UE_LOG(LogModuleManager, Log, TEXT("Module %s unloaded"), *ModuleName.ToString());
            return true;
        }
    }
    return false;
}

void FModuleManager::UnloadModulesAtShutdown()
{
    while (LoadedModules.Num() > 0)
    {
        // Always unloads the last entry, so modules shut down in reverse order of loading.
        UnloadModule(LoadedModules.Last().Name);
    }
}
