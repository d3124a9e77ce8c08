/*
 * Creates a named graph owned by the blueprint, gives it the K2 schema and appends it to
 * UbergraphPages.
 */
#include "Engine/Blueprint.h"

#include "EdGraphSchema_K2.h"

UEdGraph* UBlueprint::AddGraph(FName GraphName)
{
    UEdGraph* Graph = NewObject<UEdGraph>(this, UEdGraph::StaticClass(), GraphName);
    Graph->Schema = UEdGraphSchema_K2::StaticClass();
    UbergraphPages.Add(Graph);
    return Graph;
}
