/*
 * Keeps one user-settings object per running engine and mirrors its VSync flag with the r.VSync
 * console variable: loading reads the variable and applying writes it.
 */
#include "GameFramework/GameUserSettings.h"

#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"
#include "UObject/WeakObjectPtrTemplates.h"

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
    // One settings object per running engine, made and loaded on first use.
    static TWeakObjectPtr<UGameUserSettings> Settings;
    static TWeakObjectPtr<UEngine> SettingsEngine;
    // Null while no engine runs.
    if (GEngine == nullptr)
    {
        return nullptr;
    }
    // A new object is made when the old one is gone or the engine has changed; the old one is
    // unrooted first so it can be collected.
    if (!Settings.IsValid() || SettingsEngine.Get() != GEngine)
    {
        if (UGameUserSettings* Previous = Settings.Get())
        {
            Previous->RemoveFromRoot();
        }
        UGameUserSettings* Made = NewObject<UGameUserSettings>(GetTransientPackage());
        Made->AddToRoot();
        Made->LoadSettings();
        Settings = Made;
        SettingsEngine = GEngine;
    }
    return Settings.Get();
}

// The reload flag is ignored; without the console variable bUseVSync keeps its current value.
void UGameUserSettings::LoadSettings(bool /*bForceReload*/)
{
    if (const IConsoleVariable* VSync = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync")))
    {
        bUseVSync = VSync->GetInt() != 0;
    }
}

// The command-line flag is ignored; only the non-resolution settings are applied.
void UGameUserSettings::ApplySettings(bool /*bCheckForCommandLineOverrides*/)
{
    ApplyNonResolutionSettings();
}

void UGameUserSettings::ApplyNonResolutionSettings()
{
    // Writes the flag back as 1 or 0; without the console variable nothing is changed.
    if (IConsoleVariable* VSync = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync")))
    {
        VSync->Set(bUseVSync ? 1 : 0);
    }
}
