#pragma once

// UBlueprint: the asset that owns graphs. The layer keeps what the graph nodes touch: its graphs
// and whether it has unsaved changes.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "EdGraph/EdGraph.h"

#include "Blueprint.generated.h"

UCLASS()
class BLUEPRINTGRAPH_API UBlueprint : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY()
    TArray<TObjectPtr<UEdGraph>> UbergraphPages;

    // Set by FBlueprintEditorUtils::MarkBlueprintAsModified; cleared when saved or compiled.
    bool bModified = false;
    int32 ModifiedCount = 0;

    // A new graph with the Blueprint schema, outered to this Blueprint.
    UEdGraph* AddGraph(FName GraphName);
};
