#include "Quorvin.h"

#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"

void FQuorvinModule::StartupModule()
{
    // The plugin installed in the project; else where a store download puts it in the engine.
    FString ShaderDir = FPaths::Combine(FPaths::ProjectPluginsDir(), TEXT("Quorvin/Shaders/Private"));
    if (!FPaths::DirectoryExists(ShaderDir))
    {
        ShaderDir = FPaths::Combine(FPaths::EnginePluginsDir(), TEXT("Marketplace/Quorvin/Shaders/Private"));
    }
    AddShaderSourceDirectoryMapping(TEXT("/Quorvin"), ShaderDir);
}

void FQuorvinModule::ShutdownModule()
{
    ResetAllShaderSourceDirectoryMappings();
}

IMPLEMENT_MODULE(FQuorvinModule, Quorvin)
