#pragma once

// IModuleInterface: what a loadable module offers the module manager: work to do when it is
// loaded and when it is unloaded.

#include "HAL/Platform.h"

class CORE_API IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;

    // Called once, right after the module object is made.
    virtual void StartupModule() {}
    // Called once, right before the module object is deleted.
    virtual void ShutdownModule() {}
};
