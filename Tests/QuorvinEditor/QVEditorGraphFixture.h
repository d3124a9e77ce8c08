/*
 * Sets up an editor graph test: SetUp starts the engine loop, makes a game world, and creates a
 * rooted Quorvin widget whose startup apps are cleared before it is initialised. It also makes a
 * rooted Blueprint holding one graph named EventGraph. Tests place nodes with PlaceNode or
 * PlaceCall, run the compiler's expansion step on the graph with Expand, and inspect the result
 * with NodesOf, CallOf and PinNames. TearDown undoes SetUp in reverse order, releasing the root
 * screen's resources before the widget and world go away and exiting the loop last.
 */
#pragma once

// A Blueprint with one graph, next to a terminal widget whose root screen an expanded graph runs
// on, in a game world with a running engine loop.

#include "CoreMinimal.h"
#include "EdGraph/EdGraph.h"
#include "EdGraphSchema_K2.h"
#include "Engine/Blueprint.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "K2Node_CallFunction.h"
#include "K2Nodes/K2Node_QuorvinAddNewBase.h"
#include "KismetCompiler.h"
#include "KismetGraphInterpreter.h"
#include "RenderingThread.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "UserWidgets/QuorvinWidget.h"

#include <gtest/gtest.h>

class FQVEditorGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        World = UWorld::CreateWorld(EWorldType::Game);
        Widget = NewObject<UQuorvinWidget>(World);
        // The widget and Blueprint are added to the root set so garbage collection keeps them for
        // the whole test; TearDown removes both again.
        Widget->AddToRoot();
        Widget->ClearStartupApps();
        Widget->QuorvinInit();
        Blueprint = NewObject<UBlueprint>();
        Blueprint->AddToRoot();
        Graph = Blueprint->AddGraph(TEXT("EventGraph"));
        Schema = GetDefault<UEdGraphSchema_K2>();
    }

    void TearDown() override
    {
        // Queued rendering commands are flushed first so that none of them still uses the screen
        // resources released next.
        FlushRenderingCommands();
        // The widget may have no root screen, so the release is guarded.
        if (UQuorvinScreen* Screen = Widget->GetRootScreen())
        {
            Screen->ReleaseResources(true);
        }
        Widget->RemoveFromRoot();
        Blueprint->RemoveFromRoot();
        World->DestroyWorld();
        Loop.Exit();
    }

    UQuorvinScreen* Root() const { return Widget->GetRootScreen(); }

    // A node placed as the editor places one: pins made, then the class chosen on it (if any).
    template <typename NodeType>
    NodeType* PlaceNode(UClass* Class = nullptr)
    {
        NodeType* Node = Graph->CreateNode<NodeType>();
        // Pins are made before the class is chosen because GetClassPin looks among the node's
        // pins, and PostPlacedNewNode runs afterwards so it sees the chosen class.
        Node->AllocateDefaultPins();
        if (Class != nullptr)
        {
            Node->GetClassPin()->DefaultObject = Class;
        }
        Node->PostPlacedNewNode();
        return Node;
    }

    // A call node of a static function of Class.
    UK2Node_CallFunction* PlaceCall(UClass* Class, const TCHAR* FunctionName)
    {
        UK2Node_CallFunction* Node = Graph->CreateNode<UK2Node_CallFunction>();
        // The function is set before the pins are allocated, since a call node's pins follow the
        // function it calls.
        Node->SetFromFunction(Class->FindFunctionByName(FunctionName));
        Node->AllocateDefaultPins();
        return Node;
    }

    bool Expand()
    {
        // Each call builds a fresh compiler context, but all of them share the fixture's Log, so
        // messages from several expansions add up.
        FKismetCompilerContext Context(Blueprint, Log);
        return Context.ExpansionStep(Graph);
    }

    static TArray<FString> PinNames(const UEdGraphNode* Node)
    {
        TArray<FString> Names;
        for (const UEdGraphPin* Pin : Node->Pins)
        {
            Names.Add(Pin->GetName());
        }
        return Names;
    }

    // The nodes of the graph of NodeType.
    template <typename NodeType>
    TArray<NodeType*> NodesOf() const
    {
        TArray<NodeType*> Found;
        for (UEdGraphNode* Node : Graph->Nodes)
        {
            if (NodeType* Typed = Cast<NodeType>(Node))
            {
                Found.Add(Typed);
            }
        }
        return Found;
    }

    // Returns the first call node in graph order whose target function has this name, or null if
    // there is none.
    UK2Node_CallFunction* CallOf(const TCHAR* FunctionName) const
    {
        for (UK2Node_CallFunction* Node : NodesOf<UK2Node_CallFunction>())
        {
            if (Node->GetTargetFunction()->GetName() == FunctionName)
            {
                return Node;
            }
        }
        return nullptr;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    UQuorvinWidget* Widget = nullptr;
    UBlueprint* Blueprint = nullptr;
    UEdGraph* Graph = nullptr;
    const UEdGraphSchema_K2* Schema = nullptr;
    FCompilerResultsLog Log;
};
