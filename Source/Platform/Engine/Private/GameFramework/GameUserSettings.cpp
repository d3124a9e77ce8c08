#include "GameFramework/GameUserSettings.h"

#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
    return GEngine != nullptr ? GEngine->GetGameUserSettings() : nullptr;
}

void UGameUserSettings::LoadSettings(bool /*bForceReload*/)
{
    if (const IConsoleVariable* VSync = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync")))
    {
        bUseVSync = VSync->GetInt() != 0;
    }
}

void UGameUserSettings::ApplySettings(bool /*bCheckForCommandLineOverrides*/)
{
    ApplyNonResolutionSettings();
}

void UGameUserSettings::ApplyNonResolutionSettings()
{
    if (IConsoleVariable* VSync = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync")))
    {
        VSync->Set(bUseVSync ? 1 : 0);
    }
}
