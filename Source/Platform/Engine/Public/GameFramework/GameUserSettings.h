#pragma once

// UGameUserSettings: the player's display settings. Here it holds vertical sync: the setting is
// kept until ApplySettings writes it to "r.VSync", which the engine loop reads every frame and the
// host's window renderer follows.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "GameUserSettings.generated.h"

UCLASS()
class ENGINE_API UGameUserSettings : public UObject
{
    GENERATED_BODY()

public:
    /** The running engine's settings object, made and loaded on first use; null without an engine. */
    static UGameUserSettings* GetGameUserSettings();

    bool IsVSyncEnabled() const { return bUseVSync; }
    /** Changes the setting only; ApplySettings makes it take effect. */
    void SetVSyncEnabled(bool bEnable) { bUseVSync = bEnable; }

    /** Reads the settings from the running engine ("r.VSync"). */
    void LoadSettings(bool bForceReload = false);
    /** Applies the settings: "r.VSync" follows bUseVSync. There are no command-line overrides here. */
    void ApplySettings(bool bCheckForCommandLineOverrides);
    void ApplyNonResolutionSettings();

private:
    UPROPERTY()
    bool bUseVSync = false;
};
