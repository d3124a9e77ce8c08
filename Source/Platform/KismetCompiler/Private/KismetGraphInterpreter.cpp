/*
 * Runs an expanded graph by walking execution chains from nodes whose execute input is unlinked,
 * following the first link of each then pin. Only function-call and variable-set nodes run. A call
 * goes through the typed thunk registered for its function, and a pure call runs on demand when an
 * input linked to it is read. Output values live in Values, one storage per pin, made by MakeValue
 * and found by FindValue; inputs read them or fall back to pin defaults. The first failure reason
 * is kept in Error, and every step returns false to stop the run.
 */
#include "KismetGraphInterpreter.h"

#include "EdGraph/EdGraph.h"
#include "EdGraphSchema_K2.h"
#include "K2Node_CallFunction.h"
#include "K2Node_VariableSet.h"
#include "KismetNativeCall.h"
#include "Kismet2/BlueprintEditorUtils.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <new>

namespace
{
    // Longer chains than this are taken for a loop.
    constexpr int32 MaxNodesPerRun = 100000;

    // Object, class and weak object values are passed between pins as an object pointer that is
    // read and stored, not as copied bytes.
    bool IsObjectKind(EPropertyKind Kind)
    {
        return Kind == EPropertyKind::Object || Kind == EPropertyKind::Class || Kind == EPropertyKind::WeakObject;
    }

    // Whether Object may be held by a value of Type (an object of its class, a class below it).
    bool FitsObjectType(const FPropertyType& Type, UObject* Object)
    {
        // A null object, or a type with no property class, always fits. For a class-kind value,
        // the object must itself be a UClass that is Required or derives from it. Otherwise, the
        // object must be an instance of Required or of a class below it.
        UClass* Required = Type.GetPropertyClass();
        if (Object == nullptr || Required == nullptr)
        {
            return true;
        }
        if (Type.Kind == EPropertyKind::Class)
        {
            const UClass* Class = Cast<UClass>(Object);
            return Class != nullptr && Class->IsChildOf(Required);
        }
        return Object->IsA(Required);
    }

    // A value of one reflected type in its own aligned storage.
    struct FStorage
    {
        // Allocates Size bytes at the type's alignment and constructs a default value there. The
        // type is held by reference, so it must outlive the storage. Copying is deleted because
        // two copies would destruct the same block.
        explicit FStorage(const FPropertyType& InType) : Type(InType)
        {
            Data = ::operator new(Type.Size, std::align_val_t(Type.Alignment));
            Type.Construct(Data);
        }
        ~FStorage()
        {
            Type.Destruct(Data);
            ::operator delete(Data, std::align_val_t(Type.Alignment));
        }
        FStorage(const FStorage&) = delete;
        FStorage& operator=(const FStorage&) = delete;

        const FPropertyType& Type;
        void* Data;
    };
}

// The value written to one output pin, owned through its unique_ptr in Values.
struct FKismetGraphInterpreter::FValue
{
    FValue(const UEdGraphPin* InPin, const FPropertyType& InType) : Pin(InPin), Storage(InType) {}
    const UEdGraphPin* Pin;
    FStorage Storage;
};

FKismetGraphInterpreter::FKismetGraphInterpreter() = default;
FKismetGraphInterpreter::~FKismetGraphInterpreter() = default;

// Only the first reason is kept, so the error names where the run stopped rather than messages
// from callers unwinding. Always returns false, so callers can write return Fail(...).
bool FKismetGraphInterpreter::Fail(const FString& Reason)
{
    if (Error.IsEmpty())
    {
        Error = Reason;
    }
    return false;
}

// Resets all per-run state, so one interpreter can run several graphs; values from the previous
// run are destroyed here.
bool FKismetGraphInterpreter::Run(UEdGraph* Graph, UObject* SelfObject, FString& OutError)
{
    Self = SelfObject;
    Error.Reset();
    NodesRun = 0;
    Values.clear();
    EvaluatedPureNodes.Reset();
    // With a null graph, Fail records the reason and bOk becomes false.
    bool bOk = Graph != nullptr || Fail(TEXT("No graph to run"));
    if (bOk)
    {
        // A copy of the node list. Chains start in the graph's node order, nodes with no execute
        // pin are skipped, and the first chain that fails ends the run.
        const TArray<TObjectPtr<UEdGraphNode>> Nodes = Graph->Nodes;
        for (UEdGraphNode* Node : Nodes)
        {
            const UEdGraphPin* Exec = Node->FindPin(UEdGraphSchema_K2::PN_Execute, EGPD_Input);
            if (Exec != nullptr && Exec->LinkedTo.Num() == 0 && !(bOk = RunChain(Node)))
            {
                break;
            }
        }
    }
    OutError = Error;
    return bOk;
}

bool FKismetGraphInterpreter::RunChain(UEdGraphNode* Start)
{
    for (UEdGraphNode* Node = Start; Node != nullptr;)
    {
        // NodesRun counts pure nodes run on demand and spans every chain of the run, so the limit
        // bounds the whole run, not just this chain.
        if (NodesRun >= MaxNodesPerRun)
        {
            return Fail(TEXT("The graph runs in a loop"));
        }
        if (!RunNode(Node))
        {
            return false;
        }
        // Only the first link of the then pin is followed. A node with no then pin, or with it
        // unlinked, ends the chain.
        const UEdGraphPin* Then = Node->FindPin(UEdGraphSchema_K2::PN_Then, EGPD_Output);
        Node = Then != nullptr && Then->LinkedTo.Num() > 0 ? Then->LinkedTo[0]->GetOwningNode() : nullptr;
    }
    return true;
}

bool FKismetGraphInterpreter::RunNode(UEdGraphNode* Node)
{
    // Counted before dispatch, so a node that fails also counts.
    ++NodesRun;
    if (UK2Node_CallFunction* Call = Cast<UK2Node_CallFunction>(Node))
    {
        return CallFunction(Call);
    }
    if (UK2Node_VariableSet* Set = Cast<UK2Node_VariableSet>(Node))
    {
        return SetVariable(Set);
    }
    return Fail(FString::Printf(TEXT("Cannot run %s: only function calls and assignments run (was the graph expanded?)"),
                                *Node->GetNodeTitle(ENodeTitleType::FullTitle).ToString()));
}

bool FKismetGraphInterpreter::CallFunction(UK2Node_CallFunction* Node)
{
    const UFunction* Function = Node->GetTargetFunction();
    if (Function == nullptr)
    {
        return Fail(FString::Printf(TEXT("%s calls no function"), *Node->GetName()));
    }
    // The registered thunk must take as many parameters as the reflected function lists; a
    // mismatch is reported like a missing thunk.
    const FKismetNativeCall* NativeCall = FKismetNativeCalls::Find(Function);
    const TArray<FFunctionParameterInfo>& Parameters = Function->GetParameters();
    if (NativeCall == nullptr || NativeCall->NumParameters != Parameters.Num())
    {
        return Fail(FString::Printf(TEXT("Cannot call %s: it has no typed call (IMPLEMENT_KISMET_NATIVE_CALL)"), *Function->GetName()));
    }
    UObject* Target = nullptr;
    // An instance function needs a target read from Self. An unlinked Self pin with no default
    // object means the object the graph runs for.
    if (!Function->HasAnyFunctionFlags(FUNC_Static))
    {
        if (!ReadObjectInput(Node->FindPinChecked(UEdGraphSchema_K2::PN_Self, EGPD_Input), Target))
        {
            return false;
        }
        if (!IsValid(Target) || !Target->IsA(Function->GetOwnerClass()))
        {
            return Fail(FString::Printf(TEXT("Cannot call %s: no %s to call it on"), *Function->GetName(),
                                        *Function->GetOwnerClass()->GetName()));
        }
    }
    // Arguments owns one storage per parameter for the length of the call. ArgumentPointers is the
    // flat array the thunk indexes by parameter position. Out parameters keep their constructed
    // default and are not read from pins.
    std::vector<std::unique_ptr<FStorage>> Arguments;
    std::vector<void*> ArgumentPointers;
    for (int32 Index = 0; Index < Parameters.Num(); ++Index)
    {
        const FFunctionParameterInfo& Parameter = Parameters[Index];
        const FPropertyType* Type = NativeCall->ParameterTypes[Index];
        if (Type == nullptr || Type->Construct == nullptr)
        {
            return Fail(FString::Printf(TEXT("%s: parameter %s cannot be made"), *Function->GetName(), *Parameter.Name.ToString()));
        }
        Arguments.push_back(std::make_unique<FStorage>(*Type));
        ArgumentPointers.push_back(Arguments.back()->Data);
        const UEdGraphPin* Pin = Node->FindPin(Parameter.Name);
        if (!Parameter.bIsOutParam && (Pin == nullptr || !ReadInput(Pin, *Type, Parameter.CppType, Arguments.back()->Data)))
        {
            return Fail(FString::Printf(TEXT("%s: no value for %s"), *Function->GetName(), *Parameter.Name.ToString()));
        }
    }
    // The result goes into a fresh value on the return pin, which replaces anything that pin held.
    // With no return type or no return pin, the thunk discards the result.
    const UEdGraphPin* ReturnPin = Node->GetReturnValuePin();
    void* ReturnValue = NativeCall->ReturnType != nullptr && ReturnPin != nullptr
                            ? MakeValue(ReturnPin, *NativeCall->ReturnType).Storage.Data
                            : nullptr;
    NativeCall->Invoke(Target, ArgumentPointers.data(), ReturnValue);
    // Each out parameter with an output pin is copied into a new value for that pin. A type
    // without Copy leaves the pin without a value, so a later read of it fails.
    for (int32 Index = 0; Index < Parameters.Num(); ++Index)
    {
        const UEdGraphPin* OutPin = Parameters[Index].bIsOutParam ? Node->FindPin(Parameters[Index].Name, EGPD_Output) : nullptr;
        if (OutPin != nullptr && NativeCall->ParameterTypes[Index]->Copy != nullptr)
        {
            NativeCall->ParameterTypes[Index]->Copy(MakeValue(OutPin, *NativeCall->ParameterTypes[Index]).Storage.Data,
                                                    ArgumentPointers[Index]);
        }
    }
    return true;
}

bool FKismetGraphInterpreter::SetVariable(UK2Node_VariableSet* Node)
{
    const FProperty* Property = Node->GetPropertyToSet();
    UObject* Target = nullptr;
    if (Property == nullptr)
    {
        return Fail(FString::Printf(TEXT("%s sets no property"), *Node->GetName()));
    }
    if (!ReadObjectInput(Node->FindPinChecked(UEdGraphSchema_K2::PN_Self, EGPD_Input), Target))
    {
        return false;
    }
    // The target must be an instance of the property's owner class, because the value is written
    // at the property's offset inside it.
    if (Target == nullptr || !Target->IsA(Node->GetPropertyOwnerClass()))
    {
        return Fail(FString::Printf(TEXT("Cannot set %s: no %s to set it on"), *Property->GetName(),
                                    *Node->GetPropertyOwnerClass()->GetName()));
    }
    const FPropertyType& Type = *Property->GetType();
    if (Type.Construct == nullptr || Type.Copy == nullptr)
    {
        return Fail(FString::Printf(TEXT("Cannot set %s: its type cannot be copied"), *Property->GetName()));
    }
    // The value is read into its own storage first, so a failed read leaves the property
    // unchanged.
    FStorage Value(Type);
    if (!ReadInput(Node->GetValuePin(), Type, Property->GetCPPType(), Value.Data))
    {
        return Fail(FString::Printf(TEXT("Cannot set %s: no value"), *Property->GetName()));
    }
    Type.Copy(Property->ContainerPtrToValuePtr<void>(Target), Value.Data);
    return true;
}

bool FKismetGraphInterpreter::ReadObjectInput(const UEdGraphPin* Pin, UObject*& OutObject)
{
    // Only a Self pin with no link and no default object stands for the object the graph runs for.
    // Any other pin is read as a UObject* value.
    if (Pin->LinkedTo.Num() == 0 && Pin->DefaultObject == nullptr && UEdGraphSchema_K2::IsSelfPin(*Pin))
    {
        OutObject = Self;
        return true;
    }
    UObject* Object = nullptr;
    if (!ReadInput(Pin, TPropertyTypeOf<UObject*>::Type, TEXT("UObject*"), &Object))
    {
        return false;
    }
    OutObject = Object;
    return true;
}

bool FKismetGraphInterpreter::ReadInput(const UEdGraphPin* Pin, const FPropertyType& Type, const FString& CppType, void* Dest)
{
    if (Pin->LinkedTo.Num() > 0)
    {
        // A linked pin reads from the source pin of its first link only.
        const UEdGraphPin* Source = Pin->LinkedTo[0];
        UEdGraphNode* SourceNode = Source->GetOwningNode();
        UK2Node_CallFunction* PureCall = Cast<UK2Node_CallFunction>(SourceNode);
        // A pure call runs at most once per run, the first time any input reads from it, and its
        // outputs then stay in Values for later reads. A pure call that fails ends this read.
        if (FindValue(Source) == nullptr && PureCall != nullptr && PureCall->IsPure() && !EvaluatedPureNodes.Contains(SourceNode))
        {
            EvaluatedPureNodes.Add(SourceNode);
            if (!RunNode(SourceNode))
            {
                return false;
            }
        }
        const FValue* Value = FindValue(Source);
        if (Value == nullptr)
        {
            return Fail(FString::Printf(TEXT("%s reads %s before it has a value"), *Pin->GetName(), *Source->GetName()));
        }
        const FPropertyType& SourceType = Value->Storage.Type;
        // Between object kinds, the pointer is passed on after a type check. For example, an
        // Object output feeds a Class input only when it holds a UClass.
        if (IsObjectKind(SourceType.Kind) && IsObjectKind(Type.Kind))
        {
            UObject* Object = SourceType.GetObjectValue(Value->Storage.Data);
            if (!FitsObjectType(Type, Object))
            {
                return Fail(FString::Printf(TEXT("%s does not take %s"), *Pin->GetName(), *Object->GetName()));
            }
            Type.SetObjectValue(Dest, Object);
            return true;
        }
        // Other values are copied only when kind and size match exactly; there is no conversion
        // between types.
        if (SourceType.Kind != Type.Kind || SourceType.Size != Type.Size || Type.Copy == nullptr)
        {
            return Fail(FString::Printf(TEXT("%s and %s hold different types"), *Source->GetName(), *Pin->GetName()));
        }
        Type.Copy(Dest, Value->Storage.Data);
        return true;
    }
    // Unlinked pins take their default: the default object for object kinds, then non-empty
    // default text for text, then the string default.
    if (IsObjectKind(Type.Kind) && Pin->DefaultObject != nullptr)
    {
        if (!FitsObjectType(Type, Pin->DefaultObject))
        {
            return Fail(FString::Printf(TEXT("%s does not take %s"), *Pin->GetName(), *Pin->DefaultObject->GetName()));
        }
        Type.SetObjectValue(Dest, Pin->DefaultObject);
        return true;
    }
    if (Type.Kind == EPropertyKind::Text && !Pin->DefaultTextValue.IsEmpty())
    {
        *static_cast<FText*>(Dest) = Pin->DefaultTextValue;
        return true;
    }
    // An empty default leaves the value as it was made (zero, empty, null), except for text.
    if (Pin->DefaultValue.IsEmpty() && Type.Kind != EPropertyKind::String)
    {
        return true;
    }
    // Strings, even empty ones, and every other non-empty default are parsed by ValueFromString,
    // using the C++ type name the caller passed.
    if (!FBlueprintEditorUtils::ValueFromString(Type, CppType, Pin->DefaultValue, Dest))
    {
        return Fail(FString::Printf(TEXT("The default '%s' of %s does not fit its type"), *Pin->DefaultValue, *Pin->GetName()));
    }
    return true;
}

FKismetGraphInterpreter::FValue& FKismetGraphInterpreter::MakeValue(const UEdGraphPin* Pin, const FPropertyType& Type)
{
    // Keeps at most one value per pin. An earlier value of the pin is destroyed before the new one
    // is added, so a reference to the old value must not be held across this call.
    for (auto It = Values.begin(); It != Values.end(); ++It)
    {
        if ((*It)->Pin == Pin)
        {
            Values.erase(It);
            break;
        }
    }
    Values.push_back(std::make_unique<FValue>(Pin, Type));
    return *Values.back();
}

const FKismetGraphInterpreter::FValue* FKismetGraphInterpreter::FindValue(const UEdGraphPin* Pin) const
{
    // Linear search; returns null when the pin has not been written in this run.
    for (const std::unique_ptr<FValue>& Value : Values)
    {
        if (Value->Pin == Pin)
        {
            return Value.get();
        }
    }
    return nullptr;
}

UObject* FKismetGraphInterpreter::GetObjectValue(const UEdGraphPin* Pin) const
{
    const FValue* Value = FindValue(Pin);
    // A pin holding a non-object value gives null rather than its bytes.
    return Value != nullptr && IsObjectKind(Value->Storage.Type.Kind) ? Value->Storage.Type.GetObjectValue(Value->Storage.Data) : nullptr;
}
