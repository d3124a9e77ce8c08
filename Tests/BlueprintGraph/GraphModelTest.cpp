// Pin types of declared parameters, the interpreter over call nodes, and the message log.

#include "CompilerResultsLog.h"
#include "EdGraph/EdGraph.h"
#include "EdGraphSchema_K2.h"
#include "GraphTestObjects.h"
#include "K2Node_CallFunction.h"
#include "KismetGraphInterpreter.h"
#include "KismetNativeCall.h"

#include <gtest/gtest.h>

// Gives AddTo, Split and Twice typed calls the interpreter can run; Untyped gets none, and the
// interpreter test expects a run that meets it to fail with its name.
IMPLEMENT_KISMET_NATIVE_CALL(UQvGraphTestObject, AddTo);
IMPLEMENT_KISMET_NATIVE_CALL(UQvGraphTestObject, Split);
IMPLEMENT_KISMET_NATIVE_CALL(UQvGraphTestObject, Twice);

namespace
{
    // Places a call node for the named function of the test object and makes its pins from that
    // function's parameters and return value; the name must exist on the test object.
    UK2Node_CallFunction* PlaceCall(UEdGraph* Graph, const TCHAR* FunctionName)
    {
        UK2Node_CallFunction* Node = Graph->CreateNode<UK2Node_CallFunction>();
        Node->SetFromFunction(UQvGraphTestObject::StaticClass()->FindFunctionByName(FunctionName));
        Node->AllocateDefaultPins();
        return Node;
    }

    // A graph with the K2 schema, whose connection and default-value calls the tests use.
    UEdGraph* MakeGraph()
    {
        UEdGraph* Graph = NewObject<UEdGraph>();
        Graph->Schema = UEdGraphSchema_K2::StaticClass();
        return Graph;
    }
}

TEST(GraphModel, DeclaredTypesBecomePinTypes)
{
    struct FCase
    {
        const TCHAR* CppType;
        bool bConverts;
        FName Category;
        UObject* Object;
        EPinContainerType Container;
    };
    // Each row gives a declared C++ type, whether it converts, and the expected category,
    // subcategory object and container; void, a pointer to an unreflected type and a map are the
    // rows that fail.
    const FCase Cases[] = {
        {TEXT("int32"), true, UEdGraphSchema_K2::PC_Int, nullptr, EPinContainerType::None},
        {TEXT("const FString&"), true, UEdGraphSchema_K2::PC_String, nullptr, EPinContainerType::None},
        {TEXT("UQvGraphTestObject*"), true, UEdGraphSchema_K2::PC_Object, UQvGraphTestObject::StaticClass(), EPinContainerType::None},
        {TEXT("TSubclassOf<UQvGraphTestObject>"), true, UEdGraphSchema_K2::PC_Class, UQvGraphTestObject::StaticClass(), EPinContainerType::None},
        {TEXT("TArray<int32>"), true, UEdGraphSchema_K2::PC_Int, nullptr, EPinContainerType::Array},
        {TEXT("float"), true, UEdGraphSchema_K2::PC_Real, nullptr, EPinContainerType::None},
        {TEXT("UNotReflected*"), false, NAME_None, nullptr, EPinContainerType::None},
        {TEXT("void"), false, NAME_None, nullptr, EPinContainerType::None},
        {TEXT("TMap<int32, int32>"), false, NAME_None, nullptr, EPinContainerType::None},
    };
    const UEdGraphSchema_K2* Schema = GetDefault<UEdGraphSchema_K2>();
    for (const FCase& Case : Cases)
    {
        // Names the declared type in any failure inside this iteration.
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.CppType));
        FEdGraphPinType Type;
        // An assert inside the loop ends the whole test at the first row whose success differs, so
        // later rows are not checked.
        ASSERT_EQ(Schema->ConvertDeclaredTypeToPinType(Case.CppType, Type), Case.bConverts);
        if (Case.bConverts)
        {
            EXPECT_EQ(Type.PinCategory, Case.Category);
            EXPECT_EQ(Type.PinSubCategoryObject.Get(), Case.Object);
            EXPECT_EQ(Type.ContainerType, Case.Container);
        }
    }
    // A const reference converts to a string pin that keeps both the const and the reference flag.
    FEdGraphPinType Ref;
    ASSERT_TRUE(Schema->ConvertDeclaredTypeToPinType(TEXT("const FString&"), Ref));
    EXPECT_TRUE(Ref.bIsConst && Ref.bIsReference);
}

// A graph of calls of the test object's functions, run for one test object.
class GraphInterpreter : public ::testing::Test
{
protected:
    UEdGraph* Graph = MakeGraph();
    UQvGraphTestObject* Self = NewObject<UQvGraphTestObject>();
    const UEdGraphSchema_K2* Schema = GetDefault<UEdGraphSchema_K2>();
};

TEST_F(GraphInterpreter, RunsCallsWithOutputReferencesAndPureValues)
{
    UK2Node_CallFunction* Split = PlaceCall(Graph, TEXT("Split"));
    UK2Node_CallFunction* AddHalfTwice = PlaceCall(Graph, TEXT("AddTo"));
    UK2Node_CallFunction* AddRest = PlaceCall(Graph, TEXT("AddTo"));
    UK2Node_CallFunction* Twice = PlaceCall(Graph, TEXT("Twice"));
    EXPECT_EQ(Twice->GetExecPin(), nullptr) << "a pure call has no execution pins";
    // Split's reference parameters become output pins, so Half can feed another node.
    ASSERT_EQ(Split->FindPin(TEXT("Half"))->Direction, EGPD_Output);
    Schema->TrySetDefaultValue(*Split->FindPin(TEXT("Value")), TEXT("7"));
    ASSERT_TRUE(Schema->TryCreateConnection(Split->GetThenPin(), AddHalfTwice->GetExecPin()));
    ASSERT_TRUE(Schema->TryCreateConnection(AddHalfTwice->GetThenPin(), AddRest->GetExecPin()));
    ASSERT_TRUE(Schema->TryCreateConnection(Split->FindPin(TEXT("Half")), Twice->FindPin(TEXT("Value"))));
    ASSERT_TRUE(Schema->TryCreateConnection(Twice->GetReturnValuePin(), AddHalfTwice->FindPin(TEXT("Amount"))));
    ASSERT_TRUE(Schema->TryCreateConnection(Split->FindPin(TEXT("Rest")), AddRest->FindPin(TEXT("Amount"))));

    FKismetGraphInterpreter Interpreter;
    FString Error;
    ASSERT_TRUE(Interpreter.Run(Graph, Self, Error)) << TCHAR_TO_UTF8(*Error);
    // Value 7 splits into Half 3 and Rest 4; Twice turns 3 into 6, the first AddTo adds 6 and the
    // second adds 4, so Total is 10.
    EXPECT_EQ(Self->Total, 3 * 2 + 4);
    // Four nodes ran: Split, the two AddTo calls, and the pure Twice, which runs when its value is
    // needed.
    EXPECT_EQ(Interpreter.GetNodesRun(), 4);

    // A function without a typed call stops the run with its name.
    UEdGraph* Other = MakeGraph();
    PlaceCall(Other, TEXT("Untyped"));
    EXPECT_FALSE(Interpreter.Run(Other, Self, Error));
    EXPECT_TRUE(Error.Contains(TEXT("Untyped"))) << TCHAR_TO_UTF8(*Error);
    // A member function needs an object to run on.
    EXPECT_FALSE(Interpreter.Run(Graph, nullptr, Error));
    EXPECT_TRUE(Error.Contains(TEXT("AddTo"))) << TCHAR_TO_UTF8(*Error);
}

TEST_F(GraphInterpreter, StopsALoopOfExecutionLinks)
{
    UK2Node_CallFunction* Entry = PlaceCall(Graph, TEXT("AddTo"));
    UK2Node_CallFunction* First = PlaceCall(Graph, TEXT("AddTo"));
    UK2Node_CallFunction* Second = PlaceCall(Graph, TEXT("AddTo"));
    for (UK2Node_CallFunction* Node : {Entry, First, Second})
    {
        Schema->TrySetDefaultValue(*Node->FindPin(TEXT("Amount")), TEXT("1"));
    }
    ASSERT_TRUE(Schema->TryCreateConnection(Entry->GetThenPin(), First->GetExecPin()));
    ASSERT_TRUE(Schema->TryCreateConnection(First->GetThenPin(), Second->GetExecPin()));
    // Closes a cycle of execution links: First leads to Second and Second back to First.
    ASSERT_TRUE(Schema->TryCreateConnection(Second->GetThenPin(), First->GetExecPin()));

    FKismetGraphInterpreter Interpreter;
    FString Error;
    // The run must end on its own and report a loop, not keep adding.
    EXPECT_FALSE(Interpreter.Run(Graph, Self, Error));
    EXPECT_TRUE(Error.Contains(TEXT("loop"))) << TCHAR_TO_UTF8(*Error);
    // Each node adds one, so Total equals the count of nodes run wherever the loop was caught.
    EXPECT_EQ(Self->Total, Interpreter.GetNodesRun()) << "every node that ran added one, and the run ended";
}

TEST(GraphModel, MessageLogNamesTheObjectsForItsPlaceholders)
{
    UEdGraph* Graph = MakeGraph();
    UK2Node_CallFunction* Node = PlaceCall(Graph, TEXT("Twice"));
    FCompilerResultsLog Log;
    // Two objects for three placeholders: the first becomes the node's text Twice, the second the
    // graph's name, and the third, with no object left, stays as written.
    Log.Warning(TEXT("@@ feeds @@; @@ stays"), Node, Graph);
    ASSERT_EQ(Log.Messages.Num(), 1);
    // A warning adds to the warning count only.
    EXPECT_EQ(Log.NumWarnings, 1);
    EXPECT_EQ(Log.NumErrors, 0);
    EXPECT_EQ(Log.Messages[0].Text, FString(TEXT("Twice feeds ")) + Graph->GetName() + TEXT("; @@ stays"));
}
