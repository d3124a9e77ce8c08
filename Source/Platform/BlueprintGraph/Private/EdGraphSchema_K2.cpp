/*
 * Maps C++ types to Blueprint pin types and rules on linking pins by those types. A type reaches a
 * pin in one of two ways: from its reflected property type (ConvertValueTypeToPinType through
 * ConvertTerminal), or from the declared C++ text (ConvertDeclaredTypeToPinType through
 * ConvertDeclaredTerminal). Both fill the category, sub-category, sub-category object and
 * container. CanCreateConnection, MovePinLinks and PinDefaultValueIsEditable then judge pins by
 * those fields, with ArePinTypesCompatible as the common test.
 */
#include "EdGraphSchema_K2.h"

#include "EdGraph/EdGraphNode.h"
#include "UObject/Enum.h"
#include "UObject/PropertyValue.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

// The category names that pin types are compared against. A real number also carries PC_Float or
// PC_Double as its sub-category.
const FName UEdGraphSchema_K2::PC_Exec(TEXT("exec"));
const FName UEdGraphSchema_K2::PC_Boolean(TEXT("bool"));
const FName UEdGraphSchema_K2::PC_Byte(TEXT("byte"));
const FName UEdGraphSchema_K2::PC_Int(TEXT("int"));
const FName UEdGraphSchema_K2::PC_Int64(TEXT("int64"));
const FName UEdGraphSchema_K2::PC_Real(TEXT("real"));
const FName UEdGraphSchema_K2::PC_Float(TEXT("float"));
const FName UEdGraphSchema_K2::PC_Double(TEXT("double"));
const FName UEdGraphSchema_K2::PC_Name(TEXT("name"));
const FName UEdGraphSchema_K2::PC_String(TEXT("string"));
const FName UEdGraphSchema_K2::PC_Text(TEXT("text"));
const FName UEdGraphSchema_K2::PC_Struct(TEXT("struct"));
const FName UEdGraphSchema_K2::PC_Object(TEXT("object"));
const FName UEdGraphSchema_K2::PC_Class(TEXT("class"));
const FName UEdGraphSchema_K2::PC_Delegate(TEXT("delegate"));
const FName UEdGraphSchema_K2::PC_MCDelegate(TEXT("mcdelegate"));
const FName UEdGraphSchema_K2::PC_Wildcard(TEXT("wildcard"));

const FName UEdGraphSchema_K2::PN_Execute(TEXT("execute"));
const FName UEdGraphSchema_K2::PN_Then(TEXT("then"));
const FName UEdGraphSchema_K2::PN_Self(TEXT("self"));
const FName UEdGraphSchema_K2::PN_ReturnValue(TEXT("ReturnValue"));

namespace
{
    // The category, sub-category and object of one value (no container).
    bool ConvertTerminal(const FPropertyType& Type, const FString& CppType, FName& OutCategory, FName& OutSubCategory,
                         UObject*& OutObject)
    {
        // Reset first, so a case that sets only the category leaves nothing from the caller's
        // earlier use of these outputs.
        OutSubCategory = NAME_None;
        OutObject = nullptr;
        switch (Type.Kind)
        {
        case EPropertyKind::Bool: OutCategory = UEdGraphSchema_K2::PC_Boolean; return true;
        case EPropertyKind::UInt8: OutCategory = UEdGraphSchema_K2::PC_Byte; return true;
        // The narrower signed and unsigned integers all fit in int32, so they share the int
        // category.
        case EPropertyKind::Int8:
        case EPropertyKind::Int16:
        case EPropertyKind::UInt16:
        case EPropertyKind::Int32: OutCategory = UEdGraphSchema_K2::PC_Int; return true;
        // uint32 goes with the 64-bit types, since its values above 2147483647 would not fit an
        // int pin.
        case EPropertyKind::UInt32:
        case EPropertyKind::Int64:
        case EPropertyKind::UInt64: OutCategory = UEdGraphSchema_K2::PC_Int64; return true;
        case EPropertyKind::Float:
            OutCategory = UEdGraphSchema_K2::PC_Real;
            OutSubCategory = UEdGraphSchema_K2::PC_Float;
            return true;
        case EPropertyKind::Double:
            OutCategory = UEdGraphSchema_K2::PC_Real;
            OutSubCategory = UEdGraphSchema_K2::PC_Double;
            return true;
        case EPropertyKind::String: OutCategory = UEdGraphSchema_K2::PC_String; return true;
        case EPropertyKind::Name: OutCategory = UEdGraphSchema_K2::PC_Name; return true;
        case EPropertyKind::Text: OutCategory = UEdGraphSchema_K2::PC_Text; return true;
        // An enum is a byte pin that carries the enum as its object.
        case EPropertyKind::Enum:
            OutCategory = UEdGraphSchema_K2::PC_Byte;
            OutObject = Type.GetEnum();
            return true;
        case EPropertyKind::Struct:
            OutCategory = UEdGraphSchema_K2::PC_Struct;
            OutObject = Type.GetStruct();
            return true;
        case EPropertyKind::Object:
        case EPropertyKind::WeakObject:
            OutCategory = UEdGraphSchema_K2::PC_Object;
            OutObject = Type.GetPropertyClass();
            return true;
        case EPropertyKind::Class:
            OutCategory = UEdGraphSchema_K2::PC_Class;
            OutObject = Type.GetPropertyClass();
            return true;
        case EPropertyKind::Delegate: OutCategory = UEdGraphSchema_K2::PC_Delegate; return true;
        // An opaque value has no reflected layout, so the C++ type text the caller passes becomes
        // the sub-category name.
        case EPropertyKind::Opaque:
            OutCategory = UEdGraphSchema_K2::PC_Struct;
            OutSubCategory = FName(*CppType);
            return true;
        // Any kind not listed here, such as Array, Set or Map, gives false, so a container nested
        // as an element fails the conversion.
        default:
            return false;
        }
    }

    // The reflected class or struct whose C++ name is CppName.
    UStruct* FindStructByCppName(const FString& CppName)
    {
        // A linear walk over every reflected struct and class that returns the first whose C++
        // name matches, so each lookup costs a pass over all of them.
        for (TObjectIterator<UStruct> It; It; ++It)
        {
            if (It->GetCppName() == CppName)
            {
                return *It;
            }
        }
        return nullptr;
    }

    // The text between the outer angle brackets when Text is Template<...>:
    // "TArray<TObjectPtr<UFoo>>" and "TArray" give "TObjectPtr<UFoo>".
    bool TemplateArgumentOf(const FString& Text, const TCHAR* Template, FString& OutArgument)
    {
        if (!QvPropertyValue::IsTemplateOf(Text, Template))
        {
            return false;
        }
        OutArgument = QvPropertyValue::TemplateArguments(Text);
        return true;
    }

    bool ConvertDeclaredTerminal(const FString& Text, FName& OutCategory, FName& OutSubCategory, UObject*& OutObject)
    {
        struct FBasic
        {
            const TCHAR* Name;
            const FName& Category;
            const FName* SubCategory;
        };
        // Each entry is compared with the whole text, so a spelling such as "unsigned int" falls
        // through to the template, pointer, enum and struct cases below.
        static const FBasic Basics[] = {
            {TEXT("bool"), UEdGraphSchema_K2::PC_Boolean, nullptr},   {TEXT("uint8"), UEdGraphSchema_K2::PC_Byte, nullptr},
            {TEXT("int8"), UEdGraphSchema_K2::PC_Int, nullptr},       {TEXT("int16"), UEdGraphSchema_K2::PC_Int, nullptr},
            {TEXT("uint16"), UEdGraphSchema_K2::PC_Int, nullptr},     {TEXT("int32"), UEdGraphSchema_K2::PC_Int, nullptr},
            {TEXT("int"), UEdGraphSchema_K2::PC_Int, nullptr},        {TEXT("uint32"), UEdGraphSchema_K2::PC_Int64, nullptr},
            {TEXT("int64"), UEdGraphSchema_K2::PC_Int64, nullptr},    {TEXT("uint64"), UEdGraphSchema_K2::PC_Int64, nullptr},
            {TEXT("float"), UEdGraphSchema_K2::PC_Real, &UEdGraphSchema_K2::PC_Float},
            {TEXT("double"), UEdGraphSchema_K2::PC_Real, &UEdGraphSchema_K2::PC_Double},
            {TEXT("FString"), UEdGraphSchema_K2::PC_String, nullptr}, {TEXT("FName"), UEdGraphSchema_K2::PC_Name, nullptr},
            {TEXT("FText"), UEdGraphSchema_K2::PC_Text, nullptr},
        };
        OutSubCategory = NAME_None;
        OutObject = nullptr;
        for (const FBasic& Basic : Basics)
        {
            if (Text == Basic.Name)
            {
                OutCategory = Basic.Category;
                OutSubCategory = Basic.SubCategory != nullptr ? *Basic.SubCategory : NAME_None;
                return true;
            }
        }
        FString Argument;
        // TSubclassOf<UFoo> is a class pin whose object is UFoo's class. The result is false when
        // no reflected class has that C++ name.
        if (TemplateArgumentOf(Text, TEXT("TSubclassOf"), Argument))
        {
            OutCategory = UEdGraphSchema_K2::PC_Class;
            OutObject = Cast<UClass>(FindStructByCppName(Argument));
            return OutObject != nullptr;
        }
        // Pointee differs from Text only when a wrapper or a trailing star was removed. "UFoo*",
        // "TObjectPtr<UFoo>" and "TWeakObjectPtr<UFoo>" all become "UFoo" and an object pin.
        FString Pointee = Text;
        if (TemplateArgumentOf(Text, TEXT("TObjectPtr"), Argument) || TemplateArgumentOf(Text, TEXT("TWeakObjectPtr"), Argument))
        {
            Pointee = Argument;
        }
        else if (Text.EndsWith(TEXT("*")))
        {
            // "UFoo *" works too, because the space left before the star is trimmed.
            Pointee = Text.LeftChop(1).TrimStartAndEnd();
        }
        if (Pointee != Text)
        {
            OutCategory = UEdGraphSchema_K2::PC_Object;
            // A name that finds a struct rather than a class casts to null here, so the conversion
            // fails.
            OutObject = Cast<UClass>(FindStructByCppName(Pointee));
            return OutObject != nullptr;
        }
        // An enum name is tried before structs and gives a byte pin, as ConvertTerminal's enum
        // case does.
        if (UEnum* Enum = FindFirstObject<UEnum>(*Text))
        {
            OutCategory = UEdGraphSchema_K2::PC_Byte;
            OutObject = Enum;
            return true;
        }
        OutCategory = UEdGraphSchema_K2::PC_Struct;
        // Everything left is a struct pin. A reflected struct becomes its object; otherwise the
        // type text becomes its sub-category.
        if (UScriptStruct* Struct = Cast<UScriptStruct>(FindStructByCppName(Text)))
        {
            OutObject = Struct;
        }
        else
        {
            // A value the reflection does not look into (FVector, FLinearColor, ...).
            OutSubCategory = FName(*Text);
        }
        // Only empty text and "void" are refused here; any other name still yields a struct pin
        // named by its text.
        return !Text.IsEmpty() && Text != TEXT("void");
    }
}

bool UEdGraphSchema_K2::ConvertDeclaredTypeToPinType(const FString& CppType, FEdGraphPinType& OutType) const
{
    OutType = FEdGraphPinType();
    FString Text = CppType.TrimStartAndEnd();
    // The flags are read from the trimmed declaration before ValueTypeText replaces it. Const
    // needs a leading "const " in that exact case, so "int32 const&" sets the reference flag but
    // not const.
    OutType.bIsConst = Text.StartsWith(TEXT("const "), ESearchCase::CaseSensitive);
    OutType.bIsReference = Text.EndsWith(TEXT("&"));
    Text = QvPropertyValue::ValueTypeText(Text);
    FString Inner;
    UObject* Object = nullptr;
    bool bConverted = false;
    // A TArray or TSet is a container of its single argument, and that element fills the category,
    // sub-category and object as a plain value would.
    if (TemplateArgumentOf(Text, TEXT("TArray"), Inner) || TemplateArgumentOf(Text, TEXT("TSet"), Inner))
    {
        // Text is one of the two templates here, so a prefix test tells them apart.
        OutType.ContainerType = Text.StartsWith(TEXT("TArray")) ? EPinContainerType::Array : EPinContainerType::Set;
        bConverted = ConvertDeclaredTerminal(Inner, OutType.PinCategory, OutType.PinSubCategory, Object);
    }
    else if (Text.StartsWith(TEXT("TMap<")))
    {
        // Map parameters are not read from their declaration.
        return false;
    }
    else
    {
        bConverted = ConvertDeclaredTerminal(Text, OutType.PinCategory, OutType.PinSubCategory, Object);
    }
    // Stored whichever branch ran, and OutType keeps what was filled in even when bConverted is
    // false.
    OutType.PinSubCategoryObject = Object;
    return bConverted;
}

bool UEdGraphSchema_K2::ConvertValueTypeToPinType(const FPropertyType* Type, const FString& CppType, FEdGraphPinType& OutType) const
{
    // A null type gives false before OutType is touched, so the caller's value survives. Every
    // other path resets it first.
    if (Type == nullptr)
    {
        return false;
    }
    OutType = FEdGraphPinType();
    // ConvertTerminal reads this text only for an Opaque kind, where it becomes the sub-category
    // name.
    const FString ValueText = QvPropertyValue::ValueTypeText(CppType);
    UObject* Object = nullptr;
    switch (Type->Kind)
    {
    case EPropertyKind::Array:
    case EPropertyKind::Set:
    {
        OutType.ContainerType = Type->Kind == EPropertyKind::Array ? EPinContainerType::Array : EPinContainerType::Set;
        // Type->Inner is the element type and is dereferenced unchecked, so an Array or Set kind
        // must have it set.
        const bool bConverted = ConvertTerminal(*Type->Inner, ValueText, OutType.PinCategory, OutType.PinSubCategory, Object);
        OutType.PinSubCategoryObject = Object;
        return bConverted;
    }
    case EPropertyKind::Map:
    {
        // A map fills the pin's own category fields from the key type and PinValueType's terminal
        // fields from the value type. Both must convert for a true result.
        OutType.ContainerType = EPinContainerType::Map;
        UObject* ValueObject = nullptr;
        const bool bKey = ConvertTerminal(*Type->Inner, ValueText, OutType.PinCategory, OutType.PinSubCategory, Object);
        const bool bValue = ConvertTerminal(*Type->ValueType, ValueText, OutType.PinValueType.TerminalCategory,
                                            OutType.PinValueType.TerminalSubCategory, ValueObject);
        OutType.PinSubCategoryObject = Object;
        OutType.PinValueType.TerminalSubCategoryObject = ValueObject;
        return bKey && bValue;
    }
    default:
    {
        const bool bConverted = ConvertTerminal(*Type, ValueText, OutType.PinCategory, OutType.PinSubCategory, Object);
        OutType.PinSubCategoryObject = Object;
        return bConverted;
    }
    }
}

bool UEdGraphSchema_K2::ConvertPropertyToPinType(const FProperty* Property, FEdGraphPinType& OutType) const
{
    // The conversion uses both the property's reflected type and its C++ type text.
    if (Property == nullptr || !ConvertValueTypeToPinType(Property->GetType(), Property->GetCPPType(), OutType))
    {
        return false;
    }
    // A delegate property marked BlueprintAssignable becomes a multicast delegate pin, replacing
    // the PC_Delegate that ConvertTerminal set.
    if (IsMulticastDelegateProperty(*Property))
    {
        OutType.PinCategory = PC_MCDelegate;
    }
    return true;
}

bool UEdGraphSchema_K2::IsMulticastDelegateProperty(const FProperty& Property)
{
    // Only a multicast delegate can be assigned to in a Blueprint.
    return Property.GetKind() == EPropertyKind::Delegate && Property.HasAnyPropertyFlags(CPF_BlueprintAssignable);
}

bool UEdGraphSchema_K2::ArePinTypesCompatible(const FEdGraphPinType& Output, const FEdGraphPinType& Input) const
{
    // A wildcard on either side accepts anything, before the container or category is compared.
    if (Output.PinCategory == PC_Wildcard || Input.PinCategory == PC_Wildcard)
    {
        return true;
    }
    if (Output.ContainerType != Input.ContainerType || Output.PinCategory != Input.PinCategory)
    {
        return false;
    }
    // Object and class pins follow inheritance: an output typed as a subclass of B fits an input
    // typed B, but not the reverse. An input with no class takes any output, while an output with
    // no class fits only such an input.
    if (Output.PinCategory == PC_Object || Output.PinCategory == PC_Class)
    {
        const UClass* OutputClass = Cast<UClass>(Output.PinSubCategoryObject.Get());
        const UClass* InputClass = Cast<UClass>(Input.PinSubCategoryObject.Get());
        return InputClass == nullptr || (OutputClass != nullptr && OutputClass->IsChildOf(InputClass));
    }
    // These categories match on the category alone. A real's float or double sub-category is not
    // compared, so a float output feeds a double input.
    if (Output.PinCategory == PC_Exec || Output.PinCategory == PC_Boolean || Output.PinCategory == PC_Int ||
        Output.PinCategory == PC_Int64 || Output.PinCategory == PC_Real || Output.PinCategory == PC_Name ||
        Output.PinCategory == PC_String || Output.PinCategory == PC_Text)
    {
        return true;
    }
    // Byte, struct, delegate and the remaining categories also need the same sub-category, object
    // and map value type, so byte pins of two different enums do not match.
    return Output.PinSubCategory == Input.PinSubCategory && Output.PinSubCategoryObject == Input.PinSubCategoryObject &&
           Output.PinValueType == Input.PinValueType;
}

bool UEdGraphSchema_K2::PinDefaultValueIsEditable(const UEdGraphPin& Pin) const
{
    const FName Category = Pin.PinType.PinCategory;
    // Only an input pin holding a single value by copy can have its default edited. Container,
    // reference, execution, delegate and wildcard pins are refused.
    return Pin.Direction == EGPD_Input && !Pin.PinType.IsContainer() && !Pin.PinType.bIsReference &&
           Category != PC_Exec && Category != PC_Delegate && Category != PC_MCDelegate && Category != PC_Wildcard;
}

void UEdGraphSchema_K2::ConstructBasicPinTooltip(const UEdGraphPin& Pin, const FText& Description, FString& TooltipOut) const
{
    const UObject* TypeObject = Pin.PinType.PinSubCategoryObject.Get();
    // The type is named by its object (struct, class or enum) when there is one, else by the
    // sub-category (a real's float or double, or an opaque type's text), else by the category.
    const FString TypeText = TypeObject != nullptr ? TypeObject->GetName()
                             : Pin.PinType.PinSubCategory.IsNone() ? Pin.PinType.PinCategory.ToString()
                                                                    : Pin.PinType.PinSubCategory.ToString();
    TooltipOut = Pin.GetDisplayName().ToString() + TEXT("\n") + TypeText;
    if (!Description.IsEmpty())
    {
        TooltipOut += TEXT("\n\n") + Description.ToString();
    }
}

void UEdGraphSchema_K2::SetPinAutogeneratedDefaultValue(UEdGraphPin* Pin, const FString& NewValue) const
{
    Pin->AutogeneratedDefaultValue = NewValue;
    Pin->DefaultValue = NewValue;
}

void UEdGraphSchema_K2::TrySetDefaultValue(UEdGraphPin& Pin, const FString& NewDefaultValue) const
{
    // The value is stored first, so the owning node's PinDefaultValueChanged sees the new one.
    Pin.DefaultValue = NewDefaultValue;
    Pin.GetOwningNode()->PinDefaultValueChanged(&Pin);
}

void UEdGraphSchema_K2::TrySetDefaultObject(UEdGraphPin& Pin, UObject* NewDefaultObject) const
{
    Pin.DefaultObject = NewDefaultObject;
    Pin.GetOwningNode()->PinDefaultValueChanged(&Pin);
}

FPinConnectionResponse UEdGraphSchema_K2::MovePinLinks(UEdGraphPin& MoveFromPin, UEdGraphPin& MoveToPin, bool bIsIntermediateMove) const
{
    // A copy, because the second loop below breaks links from MoveFromPin while walking them.
    const TArray<UEdGraphPin*> Links = MoveFromPin.LinkedTo;
    for (const UEdGraphPin* Other : Links)
    {
        // Every link is checked before any is moved, so a refusal leaves all links in place. The
        // test always runs output to input, whichever side MoveToPin is on.
        const bool bFits = MoveToPin.Direction == EGPD_Input ? ArePinTypesCompatible(Other->PinType, MoveToPin.PinType)
                                                             : ArePinTypesCompatible(MoveToPin.PinType, Other->PinType);
        if (Other->Direction == MoveToPin.Direction || !bFits)
        {
            return FPinConnectionResponse(CONNECT_RESPONSE_DISALLOW,
                                          FString::Printf(TEXT("Cannot move the links of %s to %s"), *MoveFromPin.GetName(),
                                                          *MoveToPin.GetName()));
        }
    }
    for (UEdGraphPin* Other : Links)
    {
        MoveFromPin.BreakLinkTo(Other);
        MoveToPin.MakeLinkTo(Other);
    }
    // The defaults follow the links, so the new pin keeps the old one's literal, object and text
    // values.
    MoveToPin.DefaultValue = MoveFromPin.DefaultValue;
    MoveToPin.DefaultObject = MoveFromPin.DefaultObject;
    MoveToPin.DefaultTextValue = MoveFromPin.DefaultTextValue;
    return FPinConnectionResponse();
}

FPinConnectionResponse UEdGraphSchema_K2::CanCreateConnection(const UEdGraphPin* A, const UEdGraphPin* B) const
{
    // A null pin gets the same-node answer too.
    if (A == nullptr || B == nullptr || A->GetOwningNode() == B->GetOwningNode())
    {
        return FPinConnectionResponse(CONNECT_RESPONSE_DISALLOW, TEXT("Both are on the same node"));
    }
    if (A->Direction == B->Direction)
    {
        return FPinConnectionResponse(CONNECT_RESPONSE_DISALLOW, TEXT("Directions are not compatible"));
    }
    // The types are compared output to input, whatever order the caller passed the pins in.
    const UEdGraphPin* Output = A->Direction == EGPD_Output ? A : B;
    const UEdGraphPin* Input = A->Direction == EGPD_Output ? B : A;
    if (!ArePinTypesCompatible(Output->PinType, Input->PinType))
    {
        return FPinConnectionResponse(CONNECT_RESPONSE_DISALLOW, TEXT("The pin types are not compatible"));
    }
    // An execution output continues into one place; a data input reads one value.
    const UEdGraphPin* Single = IsExecPin(*Output) ? Output : Input;
    // When that side already has links, the answer asks to break them, naming A or B by which
    // argument it was, and TryCreateConnection clears them before linking. A second wire into a
    // data input therefore replaces the first.
    if (Single->LinkedTo.Num() > 0)
    {
        return FPinConnectionResponse(Single == A ? CONNECT_RESPONSE_BREAK_OTHERS_A : CONNECT_RESPONSE_BREAK_OTHERS_B,
                                      TEXT("Replace existing connections"));
    }
    return FPinConnectionResponse();
}
