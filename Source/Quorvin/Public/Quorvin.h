#pragma once

// FQuorvinModule: the runtime module. At start-up it maps the virtual shader directory
// "/Quorvin" to the plugin's shader sources; at shut-down it resets the shader directory mappings.

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class QUORVIN_API FQuorvinModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;
};
