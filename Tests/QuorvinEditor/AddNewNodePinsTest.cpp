// The add-new nodes' pins, texts and class changes.

#include "Filters/QVInvertFilter.h"
#include "Filters/QuorvinFilter.h"
#include "Gadgets/QuorvinGadget.h"
#include "K2Nodes/K2Node_AddNewFilter.h"
#include "K2Nodes/K2Node_AddNewGadget.h"
#include "K2Nodes/K2Node_AddNewScreenObject.h"
#include "KismetNativeCall.h"
#include "QVEditorGraphFixture.h"
#include "QVEditorTestObjects.h"

// These three UQVEditorTestObject functions are the ones the tests in both files place with
// PlaceCall.
IMPLEMENT_KISMET_NATIVE_CALL(UQVEditorTestObject, MakeCaption);
IMPLEMENT_KISMET_NATIVE_CALL(UQVEditorTestObject, MakeCount);
IMPLEMENT_KISMET_NATIVE_CALL(UQVEditorTestObject, PickClass);

namespace
{
    // Turns a node's FText into an FString so it can be compared with TEXT literals.
    FString Utf8(const FText& Text) { return Text.ToString(); }
}

TEST_F(FQVEditorGraphTest, FreshNodesHaveTheirPinsInOrderWithTheirTypesAndTexts)
{
    struct FCase
    {
        UK2Node_QuorvinAddNewBase* Node;
        UClass* BaseClass;
        TArray<FString> Pins;
        const TCHAR* Title;
        const TCHAR* Keywords;
        const TCHAR* Category;
        const TCHAR* Tooltip;
    };
    // Every node here is placed without a class, so it has only its fixed pins. Only the
    // screen-object node adds SubLayer and bFocus after them.
    const FCase Cases[] = {
        {PlaceNode<UK2Node_AddNewFilter>(), UQuorvinFilter::StaticClass(),
         {TEXT("execute"), TEXT("self"), TEXT("then"), TEXT("Class"), TEXT("ReturnValue")}, TEXT("Add New Quorvin Filter"),
         TEXT("Quorvin Add New Filter"), TEXT("Quorvin|Filter"), TEXT("Adds a new Quorvin Filter to an Quorvin Screen Object")},
        {PlaceNode<UK2Node_AddNewGadget>(), UQuorvinGadget::StaticClass(),
         {TEXT("execute"), TEXT("self"), TEXT("then"), TEXT("Class"), TEXT("ReturnValue")}, TEXT("Add New Quorvin Gadget"),
         TEXT("Quorvin Add New Gadget"), TEXT("Quorvin|Gadget"), TEXT("Adds a new Quorvin Gadget to an Quorvin Screen Object")},
        {PlaceNode<UK2Node_AddNewScreenObject>(), UQuorvinScreenObject::StaticClass(),
         {TEXT("execute"), TEXT("self"), TEXT("then"), TEXT("Class"), TEXT("ReturnValue"), TEXT("SubLayer"), TEXT("bFocus")},
         TEXT("Add New Quorvin Screen Object"), TEXT("Quorvin Add New Screen Object ScreenObject"), TEXT("Quorvin|ScreenObject"),
         TEXT("Adds an Quorvin Screen Object to another Screen Object")},
    };
    for (const FCase& Case : Cases)
    {
        // Failures are labelled with the case's title so the failing node kind can be told apart.
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Title));
        UK2Node_QuorvinAddNewBase* Node = Case.Node;
        EXPECT_EQ(PinNames(Node), Case.Pins);
        const UEdGraphPin* Exec = Node->FindPin(TEXT("execute"));
        const UEdGraphPin* Self = Node->FindPin(TEXT("self"));
        const UEdGraphPin* Class = Node->GetClassPin();
        const UEdGraphPin* Result = Node->GetResultPin();
        EXPECT_EQ(Exec->Direction, EGPD_Input);
        EXPECT_EQ(Exec->PinType.PinCategory, UEdGraphSchema_K2::PC_Exec);
        EXPECT_EQ(Self->PinType.PinCategory, UEdGraphSchema_K2::PC_Object);
        // Every node kind adds to a screen object, so self has that type whatever the node
        // creates.
        EXPECT_EQ(Self->PinType.PinSubCategoryObject.Get(), UQuorvinScreenObject::StaticClass()) << "the object added to";
        EXPECT_EQ(Class->PinType.PinCategory, UEdGraphSchema_K2::PC_Class);
        // With no class chosen, both the class pin and the result pin are typed to the node's base
        // class.
        EXPECT_EQ(Class->PinType.PinSubCategoryObject.Get(), Case.BaseClass);
        EXPECT_EQ(Result->Direction, EGPD_Output);
        EXPECT_EQ(Result->PinType.PinSubCategoryObject.Get(), Case.BaseClass);
        // Without a class, the full title matches the menu title.
        EXPECT_EQ(Utf8(Node->GetNodeTitle(ENodeTitleType::FullTitle)), Case.Title) << "no class chosen";
        EXPECT_EQ(Utf8(Node->GetNodeTitle(ENodeTitleType::MenuTitle)), Case.Title);
        EXPECT_EQ(Utf8(Node->GetKeywords()), Case.Keywords);
        EXPECT_EQ(Utf8(Node->GetMenuCategory()), Case.Category);
        EXPECT_EQ(Utf8(Node->GetTooltipText()), Case.Tooltip);
        // The tooltip's localisation key is checked, not just its wording.
        EXPECT_EQ(Node->GetTooltipText().GetKey(), TEXT("NodeTooltip"));
        EXPECT_FALSE(Node->IsSpawnVarPin(Node->FindPin(TEXT("self"))));
    }
    // Cases[2] is the screen-object case, the only one with SubLayer and focus pins.
    UK2Node_AddNewScreenObject* ScreenNode = static_cast<UK2Node_AddNewScreenObject*>(Cases[2].Node);
    EXPECT_EQ(ScreenNode->GetSubLayerPin()->PinType.PinCategory, UEdGraphSchema_K2::PC_Int);
    EXPECT_EQ(ScreenNode->GetFocusPin()->PinType.PinCategory, UEdGraphSchema_K2::PC_Boolean);
    // SubLayer and bFocus belong to the node itself, not to the spawned class, so they are not
    // spawn pins.
    EXPECT_FALSE(ScreenNode->IsSpawnVarPin(ScreenNode->GetSubLayerPin()));
    EXPECT_FALSE(ScreenNode->IsSpawnVarPin(ScreenNode->GetFocusPin()));
    EXPECT_EQ(Cases[2].Node->GetTooltipText().GetNamespace(), TEXT("QuorvinScreenObject"));
}

TEST_F(FQVEditorGraphTest, ChosenClassAddsItsSpawnPinsWithClassDefaultsAndTitlesTheNode)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    // Own exposed properties first, then the inherited Options; never the ones lacking a flag.
    const TArray<FString> Expected = {TEXT("execute"), TEXT("self"), TEXT("then"), TEXT("Class"), TEXT("ReturnValue"),
                                      TEXT("SubLayer"), TEXT("bFocus"), TEXT("Count"), TEXT("Caption"), TEXT("Tint"),
                                      TEXT("Options")};
    EXPECT_EQ(PinNames(Node), Expected);
    EXPECT_EQ(Node->GetResultPin()->PinType.PinSubCategoryObject.Get(), UQVEditorTestObject::StaticClass());
    EXPECT_EQ(Node->FindPin(TEXT("Count"))->DefaultValue, TEXT("7"));
    EXPECT_EQ(Node->FindPin(TEXT("Count"))->AutogeneratedDefaultValue, TEXT("7"));
    EXPECT_EQ(Node->FindPin(TEXT("Caption"))->DefaultValue, TEXT("hello"));
    // A struct default is held as exported text with every field named.
    EXPECT_EQ(Node->FindPin(TEXT("Tint"))->DefaultValue, TEXT("(R=0.25,G=0.5,B=1.0,A=1.0)"));
    // Only the start is checked, since the rest of the Options text depends on its nested
    // defaults.
    EXPECT_TRUE(Node->FindPin(TEXT("Options"))->DefaultValue.StartsWith(TEXT("(Layout=(")));
    // A spawn pin's tooltip is built as the name, the type, a blank line and the property's
    // description.
    EXPECT_EQ(Node->FindPin(TEXT("Count"))->PinToolTip, TEXT("Count\nint\n\nHow many"));
    EXPECT_TRUE(Node->IsSpawnVarPin(Node->FindPin(TEXT("Count"))));
    // Only the full title names the chosen class. The list-view title stays generic.
    EXPECT_EQ(Node->GetNodeTitle(ENodeTitleType::FullTitle).ToString(), TEXT("Add New QVEditorTestObject Screen Object"));
    EXPECT_EQ(Node->GetNodeTitle(ENodeTitleType::ListView).ToString(), TEXT("Add New Quorvin Screen Object"));

    UK2Node_AddNewFilter* Filter = PlaceNode<UK2Node_AddNewFilter>(UQVInvertFilter::StaticClass());
    // A filter node's title is "Add New" plus the class name, with no kind suffix.
    EXPECT_EQ(Filter->GetNodeTitle(ENodeTitleType::FullTitle).ToString(), TEXT("Add New QVInvertFilter"));
}

TEST_F(FQVEditorGraphTest, ChangingTheClassKeepsLinksOfSameNamedPinsAndDropsTheRest)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    UK2Node_CallFunction* CountSource = PlaceCall(UQVEditorTestObject::StaticClass(), TEXT("MakeCount"));
    UK2Node_CallFunction* CaptionSource = PlaceCall(UQVEditorTestObject::StaticClass(), TEXT("MakeCaption"));
    ASSERT_TRUE(Schema->TryCreateConnection(CountSource->GetReturnValuePin(), Node->FindPin(TEXT("Count"))));
    ASSERT_TRUE(Schema->TryCreateConnection(CaptionSource->GetReturnValuePin(), Node->FindPin(TEXT("Caption"))));
    // These counters are snapshotted so the class change can be shown to mark the blueprint and
    // the graph as changed.
    const int32 ModifiedBefore = Blueprint->ModifiedCount;
    const int32 ChangesBefore = Graph->GraphChangedCount;

    // Setting the class pin's default through the schema rebuilds the node's spawn pins for the
    // new class.
    Schema->TrySetDefaultObject(*Node->GetClassPin(), UQVEditorOtherTestObject::StaticClass());

    const TArray<FString> Expected = {TEXT("execute"), TEXT("self"), TEXT("then"), TEXT("Class"), TEXT("ReturnValue"),
                                      TEXT("SubLayer"), TEXT("bFocus"), TEXT("Count"), TEXT("Label"), TEXT("Options")};
    // Caption and Tint are gone and Label is new. Count and Options are shared by both classes and
    // remain.
    EXPECT_EQ(PinNames(Node), Expected);
    ASSERT_EQ(Node->FindPin(TEXT("Count"))->LinkedTo.Num(), 1);
    EXPECT_EQ(Node->FindPin(TEXT("Count"))->LinkedTo[0], CountSource->GetReturnValuePin());
    // A pin that keeps its link still takes the new class's default value.
    EXPECT_EQ(Node->FindPin(TEXT("Count"))->DefaultValue, TEXT("9")) << "the new class's default";
    // The dropped pin's link is removed on the source side too, leaving no dangling link.
    EXPECT_EQ(CaptionSource->GetReturnValuePin()->LinkedTo.Num(), 0) << "no pin of that name any more";
    EXPECT_EQ(Node->GetResultPin()->PinType.PinSubCategoryObject.Get(), UQVEditorOtherTestObject::StaticClass());
    EXPECT_EQ(Node->GetNodeTitle(ENodeTitleType::FullTitle).ToString(), TEXT("Add New QVEditorOtherTestObject Screen Object"));
    EXPECT_GT(Blueprint->ModifiedCount, ModifiedBefore);
    EXPECT_TRUE(Blueprint->bModified);
    EXPECT_GT(Graph->GraphChangedCount, ChangesBefore);

    // Reconstruction finds the class among the old pins and keeps the links.
    Node->ReconstructNode();
    EXPECT_EQ(PinNames(Node), Expected);
    // The class is read back from the class pin's default among the old pins.
    EXPECT_EQ(Node->GetClassToSpawn(), UQVEditorOtherTestObject::StaticClass());
    EXPECT_EQ(Node->FindPin(TEXT("Count"))->LinkedTo.Num(), 1);
}

TEST_F(FQVEditorGraphTest, ClassGivenByALinkShowsNoSpawnPins)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    UK2Node_CallFunction* ClassSource = PlaceCall(UQVEditorTestObject::StaticClass(), TEXT("PickClass"));
    ASSERT_TRUE(Schema->TryCreateConnection(ClassSource->GetReturnValuePin(), Node->GetClassPin()));
    // A linked class is unknown at edit time, so GetClassToSpawn gives null.
    EXPECT_EQ(Node->GetClassToSpawn(), nullptr);
    EXPECT_EQ(Node->FindPin(TEXT("Count")), nullptr);
    // The seven pins are the fixed ones from the fresh screen-object case; every spawn pin is
    // removed.
    EXPECT_EQ(Node->Pins.Num(), 7);
    // The result falls back to the base screen-object type.
    EXPECT_EQ(Node->GetResultPin()->PinType.PinSubCategoryObject.Get(), UQuorvinScreenObject::StaticClass());
}

TEST_F(FQVEditorGraphTest, SchemaRefusesLinksOfMismatchedTypesAndDirections)
{
    UK2Node_AddNewScreenObject* Node = PlaceNode<UK2Node_AddNewScreenObject>(UQVEditorTestObject::StaticClass());
    UK2Node_CallFunction* Caption = PlaceCall(UQVEditorTestObject::StaticClass(), TEXT("MakeCaption"));
    UK2Node_AddNewFilter* Filter = PlaceNode<UK2Node_AddNewFilter>(UQVInvertFilter::StaticClass());
    EXPECT_TRUE(Schema->CanCreateConnection(Caption->GetReturnValuePin(), Node->FindPin(TEXT("Count"))).IsFatal()) << "string to int";
    // Two pins of the same node are refused even apart from their types.
    EXPECT_TRUE(Schema->CanCreateConnection(Node->FindPin(TEXT("Count")), Node->FindPin(TEXT("SubLayer"))).IsFatal()) << "same node";
    EXPECT_TRUE(Schema->CanCreateConnection(Filter->GetResultPin(), Node->FindPin(TEXT("self"))).IsFatal()) << "a filter is no screen object";
    // The result is typed UQVEditorTestObject, a screen object, so it fits a self pin that expects
    // the base class.
    EXPECT_FALSE(Schema->CanCreateConnection(Node->GetResultPin(), Filter->FindPin(TEXT("self"))).IsFatal()) << "a child class fits";
    EXPECT_TRUE(Schema->CanCreateConnection(Node->GetThenPin(), Filter->FindPin(TEXT("self"))).IsFatal()) << "exec to data";
    ASSERT_TRUE(Schema->TryCreateConnection(Node->GetThenPin(), Filter->GetExecPin()));
    UK2Node_AddNewFilter* Other = PlaceNode<UK2Node_AddNewFilter>(UQVInvertFilter::StaticClass());
    // Linking "then" to a second exec input is allowed, but it replaces the first link instead of
    // adding to it.
    ASSERT_TRUE(Schema->TryCreateConnection(Node->GetThenPin(), Other->GetExecPin()));
    EXPECT_EQ(Node->GetThenPin()->LinkedTo.Num(), 1) << "an execution output continues into one place";
    EXPECT_EQ(Filter->GetExecPin()->LinkedTo.Num(), 0);
}
