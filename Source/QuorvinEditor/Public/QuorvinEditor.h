#pragma once

// FQuorvinEditorModule: the editor module. It has no start-up or shut-down work; its graph
// nodes are found through class iteration like every reflected class.

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class QUORVINEDITOR_API FQuorvinEditorModule : public IModuleInterface
{
};
