// The add-new nodes expanded by the compiler and the expanded graphs run on a root screen.

#include "Filters/QVInvertFilter.h"
#include "Gadgets/QVFadeOpacityGadget.h"
#include "K2Node_VariableSet.h"
#include "K2Nodes/K2Node_AddNewFilter.h"
#include "K2Nodes/K2Node_AddNewGadget.h"
#include "K2Nodes/K2Node_AddNewScreenObject.h"
#include "QVEditorGraphFixture.h"
#include "QVEditorTestObjects.h"

namespace
{
    // Returns the one node reached through the "then" output. It returns null when the pin is
    // missing or when it links to zero or to several nodes, so a chain check fails instead of
    // picking one link.
    const UEdGraphNode* NextInChain(const UEdGraphNode* Node)
    {
        const UEdGraphPin* Then = Node->FindPin(UEdGraphSchema_K2::PN_Then, EGPD_Output);
        return Then != nullptr && Then->LinkedTo.Num() == 1 ? Then->LinkedTo[0]->GetOwningNode() : nullptr;
    }
}

TEST_F(FQVEditorGraphTest, ScreenObjectNodeExpandsToCreateAssignAndAddAndRunsOnTheRootScreen)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    UK2Node_CallFunction* CaptionSource = PlaceCall(UQVEditorTestObject::StaticClass(), TEXT("MakeCaption"));
    ASSERT_TRUE(Schema->TryCreateConnection(CaptionSource->GetReturnValuePin(), Node->FindPin(TEXT("Caption"))));
    // Count gets an edited default and Caption gets a link. These are the two spawn pins expected
    // to turn into assignments. SubLayer 3 and focus true are not spawn pins and end up on the Add
    // call instead.
    Schema->TrySetDefaultValue(*Node->FindPin(TEXT("Count")), TEXT("42"));
    Schema->TrySetDefaultValue(*Node->GetSubLayerPin(), TEXT("3"));
    Schema->TrySetDefaultValue(*Node->GetFocusPin(), TEXT("true"));

    // On failure, the first compiler message is printed, or nothing when the log is empty.
    ASSERT_TRUE(Expand()) << (Log.Messages.Num() > 0 ? TCHAR_TO_UTF8(*Log.Messages[0].Text) : "");
    // Expansion takes the node out of the graph and cuts every one of its pins. Its links live on
    // only in the intermediate nodes.
    EXPECT_FALSE(Graph->Nodes.Contains(Node)) << "the node is replaced";
    for (const UEdGraphPin* Pin : Node->Pins)
    {
        EXPECT_EQ(Pin->LinkedTo.Num(), 0) << TCHAR_TO_UTF8(*Pin->GetName());
    }

    // Create, then one assignment per edited or linked spawn pin (Tint and Options keep their
    // class defaults, so nothing assigns them), then Add.
    UK2Node_CallFunction* Create = CallOf(TEXT("CreateScreenObject_K2"));
    UK2Node_CallFunction* Add = CallOf(TEXT("AddScreenObject_K2"));
    ASSERT_NE(Create, nullptr);
    ASSERT_NE(Add, nullptr);
    // The assignments come in pin order: Count's pin precedes Caption's, so Count is set first.
    const TArray<UK2Node_VariableSet*> Sets = NodesOf<UK2Node_VariableSet>();
    ASSERT_EQ(Sets.Num(), 2);
    EXPECT_EQ(NextInChain(Create), Sets[0]);
    EXPECT_EQ(NextInChain(Sets[0]), Sets[1]);
    EXPECT_EQ(NextInChain(Sets[1]), Add);
    EXPECT_EQ(Sets[0]->GetPropertyToSet()->GetName(), TEXT("Count"));
    EXPECT_EQ(Sets[0]->GetValuePin()->DefaultValue, TEXT("42"));
    EXPECT_EQ(Sets[1]->GetPropertyToSet()->GetName(), TEXT("Caption"));
    // The Caption assignment keeps the link to MakeCaption rather than a copied value.
    EXPECT_EQ(Sets[1]->GetValuePin()->LinkedTo[0], CaptionSource->GetReturnValuePin());
    UEdGraphPin* Created = Create->GetReturnValuePin();
    // The Create return pin is typed to the chosen class, not the base class, so the assignments'
    // self pins can take it.
    EXPECT_EQ(Created->PinType.PinSubCategoryObject.Get(), UQVEditorTestObject::StaticClass());
    EXPECT_EQ(Create->FindPin(TEXT("ScreenObjectClass"))->DefaultObject, UQVEditorTestObject::StaticClass());
    EXPECT_TRUE(Add->FindPin(TEXT("AddingObject"))->LinkedTo.Contains(Created));
    EXPECT_TRUE(Sets[0]->FindPin(TEXT("self"))->LinkedTo.Contains(Created));
    EXPECT_EQ(Add->FindPin(TEXT("SubLayer"))->DefaultValue, TEXT("3"));
    EXPECT_TRUE(Create->bIsIntermediateNode && Add->bIsIntermediateNode);

    FKismetGraphInterpreter Interpreter;
    FString Error;
    // Runs the expanded graph with Root() as the graph's own object. Error receives the reason
    // when the run fails.
    ASSERT_TRUE(Interpreter.Run(Graph, Root(), Error)) << TCHAR_TO_UTF8(*Error);
    // Layer 3 comes from the SubLayer default given to the node.
    UQVEditorTestObject* Made = Cast<UQVEditorTestObject>(Root()->GetChildScreenObjectAtLayer(3));
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Interpreter.GetObjectValue(Created), Made);
    EXPECT_EQ(Made->Count, 42);
    EXPECT_EQ(Made->Caption, TEXT("linked caption"));
    // Tint was never assigned, so this value must be the class default it got at creation.
    EXPECT_EQ(Made->Tint, FLinearColor(0.25f, 0.5f, 1.0f, 1.0f));
    EXPECT_TRUE(Made->IsFocused());
    // Five nodes run: the create call, the MakeCaption call, the two assignments and the add call.
    EXPECT_EQ(Interpreter.GetNodesRun(), 5) << "create, caption, two assignments, add";
}

// Focus and SubLayer are left untouched, so the object lands on layer 0 unfocused. Count 9 is that
// class's default, since there is no assignment to change it.
TEST_F(FQVEditorGraphTest, UnfocusedAddWhenFocusIsLeftAtTheAddFunctionsDefault)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorOtherTestObject::StaticClass());
    EXPECT_TRUE(Node->GetFocusPin()->DefaultValue.IsEmpty() || Node->GetFocusPin()->DefaultValue == TEXT("false"));
    ASSERT_TRUE(Expand());
    FKismetGraphInterpreter Interpreter;
    FString Error;
    ASSERT_TRUE(Interpreter.Run(Graph, Root(), Error)) << TCHAR_TO_UTF8(*Error);
    UQVEditorOtherTestObject* Made = Cast<UQVEditorOtherTestObject>(Root()->GetChildScreenObjectAtLayer(0));
    ASSERT_NE(Made, nullptr);
    EXPECT_FALSE(Made->IsFocused());
    EXPECT_EQ(Made->Count, 9);
}

// The node has no class chosen, and its class pin is fed by PickClass instead.
TEST_F(FQVEditorGraphTest, ClassGivenByALinkIsCreatedAtRunTime)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>();
    UK2Node_CallFunction* ClassSource = PlaceCall(UQVEditorTestObject::StaticClass(), TEXT("PickClass"));
    ASSERT_TRUE(Schema->TryCreateConnection(ClassSource->GetReturnValuePin(), Node->GetClassPin()));
    ASSERT_TRUE(Expand());
    // With no class known at edit time there are no spawn pins, so nothing gets assigned.
    EXPECT_EQ(NodesOf<UK2Node_VariableSet>().Num(), 0);
    EXPECT_EQ(CallOf(TEXT("CreateScreenObject_K2"))->FindPin(TEXT("ScreenObjectClass"))->LinkedTo[0], ClassSource->GetReturnValuePin());
    FKismetGraphInterpreter Interpreter;
    FString Error;
    ASSERT_TRUE(Interpreter.Run(Graph, Root(), Error)) << TCHAR_TO_UTF8(*Error);
    const UQVEditorTestObject* Made = Cast<UQVEditorTestObject>(Root()->GetChildScreenObjectAtLayer(0));
    ASSERT_NE(Made, nullptr);
    // A Count of 7 shows that construction used UQVEditorTestObject's own default.
    EXPECT_EQ(Made->Count, 7) << "the class default";
}

// A gadget node without a class is chained into a filter node that has one.
TEST_F(FQVEditorGraphTest, NodeWithoutAClassFailsTheCompileNamedAndCutOff)
{
    UK2Node_AddNewGadget* Missing = PlaceNode<UK2Node_AddNewGadget>();
    UK2Node_AddNewFilter* Next = PlaceNode<UK2Node_AddNewFilter>(UQVInvertFilter::StaticClass());
    ASSERT_TRUE(Schema->TryCreateConnection(Missing->GetThenPin(), Next->GetExecPin()));

    // The whole expansion reports failure even though only one node is at fault.
    EXPECT_FALSE(Expand());
    ASSERT_EQ(Log.NumErrors, 1);
    const FCompilerResultsMessage& Message = Log.Messages[0];
    EXPECT_EQ(Message.Severity, EMessageSeverity::Error);
    // The format keeps the @@ placeholder, and the text fills it with the node's title. The node
    // itself is carried in Objects.
    EXPECT_EQ(Message.Format, TEXT("Spawn node @@ must have a class specified."));
    EXPECT_EQ(Message.Text, TEXT("Spawn node Add New Quorvin Gadget must have a class specified."));
    ASSERT_EQ(Message.Objects.Num(), 1);
    EXPECT_EQ(Message.Objects[0], Missing);
    // The failing node is cut off from the graph, so its "then" link into the filter node is gone
    // too.
    for (const UEdGraphPin* Pin : Missing->Pins)
    {
        EXPECT_EQ(Pin->LinkedTo.Num(), 0) << TCHAR_TO_UTF8(*Pin->GetName());
    }
    EXPECT_NE(CallOf(TEXT("AddFilter_K2")), nullptr) << "the other node still expands";
}

// The filter node runs first and hands control to the gadget node, whose TargetOpacity is a spawn
// pin of the gadget class.
TEST_F(FQVEditorGraphTest, FilterAndGadgetNodesAddTheirObjectsToTheTarget)
{
    UK2Node_AddNewFilter* Filter = PlaceNode<UK2Node_AddNewFilter>(UQVInvertFilter::StaticClass());
    UK2Node_AddNewGadget* Gadget = PlaceNode<UK2Node_AddNewGadget>(UQVFadeOpacityGadget::StaticClass());
    ASSERT_NE(Gadget->FindPin(TEXT("TargetOpacity")), nullptr);
    Schema->TrySetDefaultValue(*Gadget->FindPin(TEXT("TargetOpacity")), TEXT("0.5"));
    ASSERT_TRUE(Schema->TryCreateConnection(Filter->GetThenPin(), Gadget->GetExecPin()));
    ASSERT_TRUE(Expand());
    FKismetGraphInterpreter Interpreter;
    FString Error;
    ASSERT_TRUE(Interpreter.Run(Graph, Root(), Error)) << TCHAR_TO_UTF8(*Error);
    ASSERT_GT(Root()->GetFilters().Num(), 0);
    // The invert filter is expected at index 0 of Root's filters, while the fade gadget is taken
    // from the end of its gadget list.
    EXPECT_TRUE(Root()->GetFilters()[0]->IsA<UQVInvertFilter>()) << "a filter goes first";
    ASSERT_GT(Root()->GetGadgets().Num(), 0);
    const UQVFadeOpacityGadget* Made = Cast<UQVFadeOpacityGadget>(Root()->GetGadgets().Last());
    ASSERT_NE(Made, nullptr) << "a gadget goes last";
    EXPECT_FLOAT_EQ(Made->TargetOpacity, 0.5f);
}

TEST_F(FQVEditorGraphTest, ChainedNodesKeepTheirOrderAndTargetThroughTheExpansion)
{
    // The filter node runs after the screen-object node and adds to the object it made.
    UK2Node_AddNewScreenObject* Outer = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    UK2Node_AddNewFilter* Inner = PlaceNode<UK2Node_AddNewFilter>(UQVInvertFilter::StaticClass());
    ASSERT_TRUE(Schema->TryCreateConnection(Outer->GetThenPin(), Inner->GetExecPin()));
    // The filter node's target is the object made by the screen-object node, not the graph's own
    // object.
    ASSERT_TRUE(Schema->TryCreateConnection(Outer->GetResultPin(), Inner->FindPin(TEXT("self"))));
    ASSERT_TRUE(Expand());
    // After expansion, the chain runs from the screen object's Add call straight into the filter's
    // Create call. The filter's Add call then takes the created screen object as its self.
    EXPECT_EQ(NextInChain(CallOf(TEXT("AddScreenObject_K2"))), CallOf(TEXT("CreateFilter_K2")));
    EXPECT_TRUE(CallOf(TEXT("AddFilter_K2"))->FindPin(TEXT("self"))->LinkedTo.Contains(CallOf(TEXT("CreateScreenObject_K2"))->GetReturnValuePin()));

    // Root's filter count is taken beforehand to show that the filter went elsewhere.
    const int32 RootFiltersBefore = Root()->GetFilters().Num();
    FKismetGraphInterpreter Interpreter;
    FString Error;
    ASSERT_TRUE(Interpreter.Run(Graph, Root(), Error)) << TCHAR_TO_UTF8(*Error);
    const UQVEditorTestObject* Made = Cast<UQVEditorTestObject>(Root()->GetChildScreenObjectAtLayer(0));
    ASSERT_NE(Made, nullptr);
    ASSERT_GT(Made->GetFilters().Num(), 0);
    EXPECT_TRUE(Made->GetFilters()[0]->IsA<UQVInvertFilter>());
    EXPECT_EQ(Root()->GetFilters().Num(), RootFiltersBefore) << "the linked target, not the graph's own object";
}

TEST_F(FQVEditorGraphTest, InterpreterStopsAtNodesItCannotRunAndValuesThatDoNotFit)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    FKismetGraphInterpreter Interpreter;
    FString Error;
    // An unexpanded add-new node cannot be run. The error names it by its full title.
    EXPECT_FALSE(Interpreter.Run(Graph, Root(), Error)) << "not expanded";
    EXPECT_TRUE(Error.Contains(TEXT("Cannot run Add New QVEditorTestObject Screen Object"))) << TCHAR_TO_UTF8(*Error);

    // "many" does not fit an int, but expansion still succeeds; the mismatch only shows up when
    // the assignment runs.
    Schema->TrySetDefaultValue(*Node->FindPin(TEXT("Count")), TEXT("many"));
    ASSERT_TRUE(Expand());
    EXPECT_FALSE(Interpreter.Run(Graph, Root(), Error));
    EXPECT_TRUE(Error.Contains(TEXT("'many'"))) << TCHAR_TO_UTF8(*Error);
    // The assignments run before Add, so a failing assignment leaves Root with no child.
    EXPECT_EQ(Root()->GetChildScreenObjects().Num(), 0) << "nothing added after the failed assignment";
}
