#pragma once

// FModuleManager: the registry of the program's modules. Each module library declares its
// module class with IMPLEMENT_MODULE, which registers the module's InitializeModule function
// under the module's name when the library is loaded; LoadModule makes the module object and
// starts it up, UnloadModule shuts it down and deletes it. Game thread only.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/Platform.h"
#include "Misc/AssertionMacros.h"
#include "Modules/ModuleInterface.h"
#include "UObject/NameTypes.h"

class CORE_API FModuleManager
{
public:
    using FInitializeModuleFunction = IModuleInterface* (*)();

    static FModuleManager& Get();

    // Called by IMPLEMENT_MODULE; a second registration of a name is refused with an error.
    static void RegisterModuleInitializer(const TCHAR* ModuleName, FInitializeModuleFunction InitializeModule);

    // The loaded module, loading (and starting) it first when needed; null with a logged error
    // when no module of that name is registered.
    IModuleInterface* LoadModule(FName ModuleName);
    template <typename TModuleInterface>
    TModuleInterface& LoadModuleChecked(FName ModuleName)
    {
        IModuleInterface* Module = LoadModule(ModuleName);
        checkf(Module != nullptr, TEXT("Module %s could not be loaded"), *ModuleName.ToString());
        return static_cast<TModuleInterface&>(*Module);
    }
    // Null when the module is not loaded.
    IModuleInterface* GetModule(FName ModuleName) const;
    bool IsModuleLoaded(FName ModuleName) const { return GetModule(ModuleName) != nullptr; }
    // Shuts the module down and deletes it; false when it was not loaded.
    bool UnloadModule(FName ModuleName);
    // Unloads every loaded module, the last loaded first.
    void UnloadModulesAtShutdown();

private:
    FModuleManager() = default;
    ~FModuleManager();

    struct FLoadedModule
    {
        FName Name;
        IModuleInterface* Module = nullptr;
    };
    TArray<FLoadedModule> LoadedModules;
};

// Registers ModuleClass as the module ModuleName: its library's InitializeModule makes one.
#define IMPLEMENT_MODULE(ModuleClass, ModuleName)                                                         \
    extern "C" IModuleInterface* InitializeModule_##ModuleName() { return new ModuleClass(); }           \
    namespace                                                                                             \
    {                                                                                                     \
    struct FModuleRegistrar_##ModuleName                                                                  \
    {                                                                                                     \
        FModuleRegistrar_##ModuleName()                                                                   \
        {                                                                                                 \
            FModuleManager::RegisterModuleInitializer(TEXT(#ModuleName), &InitializeModule_##ModuleName); \
        }                                                                                                 \
    } GModuleRegistrar_##ModuleName;                                                                      \
    }
