// Property values as pin default text (see Kismet2/BlueprintEditorUtils.h for the forms).

#include "Kismet2/BlueprintEditorUtils.h"

#include "UObject/Class.h"
#include "UObject/FunctionInvoker.h"
#include "UObject/PropertyValue.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

namespace
{
    // Backslashes are escaped before quotes so the backslashes added for quotes are not doubled
    // again; for example a"b\c becomes "a\"b\\c".
    FString Quote(const FString& Text)
    {
        return TEXT("\"") + Text.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\"")) + TEXT("\"");
    }

    // A quoted text without its quotes and escapes; an unquoted one as it is.
    FString Unquote(const FString& Text)
    {
        // Only a trimmed text of at least two characters that begins and ends with a quote is
        // unquoted; any other input comes back as given, untrimmed.
        const FString Trimmed = Text.TrimStartAndEnd();
        if (Trimmed.Len() < 2 || !Trimmed.StartsWith(TEXT("\"")) || !Trimmed.EndsWith(TEXT("\"")))
        {
            return Text;
        }
        FString Out;
        for (int32 Index = 1; Index < Trimmed.Len() - 1; ++Index)
        {
            if (Trimmed[Index] == TCHAR('\\') && Index + 1 < Trimmed.Len() - 1)
            {
                ++Index;
            }
            Out.AppendChar(Trimmed[Index]);
        }
        return Out;
    }

    // "(A,B=(C,D),"E,F")" -> {"A", "B=(C,D)", "\"E,F\""}; false unless wrapped in parentheses.
    bool SplitList(const FString& Text, TArray<FString>& OutItems)
    {
        const FString Trimmed = Text.TrimStartAndEnd();
        if (!Trimmed.StartsWith(TEXT("(")) || !Trimmed.EndsWith(TEXT(")")))
        {
            return false;
        }
        // Depth counts open parentheses inside the outer pair and bQuoted tracks whether the scan
        // is inside quotes; a comma splits items only at depth zero outside quotes.
        int32 Depth = 0;
        bool bQuoted = false;
        FString Item;
        for (int32 Index = 1; Index < Trimmed.Len() - 1; ++Index)
        {
            const TCHAR Character = Trimmed[Index];
            // Inside quotes a backslash and the character after it are copied together, so an
            // escaped quote does not end the quoted part; the escapes stay in the item for Unquote
            // to remove.
            if (bQuoted && Character == TCHAR('\\') && Index + 1 < Trimmed.Len() - 1)
            {
                Item.AppendChar(Character);
                Item.AppendChar(Trimmed[++Index]);
                continue;
            }
            if (Character == TCHAR('"'))
            {
                bQuoted = !bQuoted;
            }
            else if (!bQuoted && Character == TCHAR('('))
            {
                ++Depth;
            }
            else if (!bQuoted && Character == TCHAR(')'))
            {
                --Depth;
            }
            else if (!bQuoted && Depth == 0 && Character == TCHAR(','))
            {
                OutItems.Add(Item.TrimStartAndEnd());
                Item.Reset();
                continue;
            }
            Item.AppendChar(Character);
        }
        // An unclosed quote or unbalanced parentheses makes the whole list invalid, though items
        // found before the end remain in OutItems.
        if (bQuoted || Depth != 0)
        {
            return false;
        }
        // The last item is added unless the list is empty: "()" gives no items, while "(A,)" gives
        // "A" and an empty string.
        if (!Item.TrimStartAndEnd().IsEmpty() || OutItems.Num() > 0)
        {
            OutItems.Add(Item.TrimStartAndEnd());
        }
        return true;
    }

    FString Number(double Value)
    {
        return FString::SanitizeFloat(Value);
    }

    // A math or colour value, which the reflection does not look into, by its C++ name.
    bool PlainValueToString(const FString& CppType, const void* Value, FString& Out)
    {
        // Layouts are found by C++ type name, so an Opaque type with no layout found can be
        // neither written nor read.
        const QvPropertyValue::FPlainValueLayout* Layout = QvPropertyValue::FindPlainValueLayout(CppType);
        if (Layout == nullptr)
        {
            return false;
        }
        Out = Layout->ToText(Value);
        return true;
    }

    bool PlainValueFromString(const FString& CppType, const FString& Text, void* Value)
    {
        const QvPropertyValue::FPlainValueLayout* Layout = QvPropertyValue::FindPlainValueLayout(CppType);
        return Layout != nullptr && Layout->ParseText(Text, Value);
    }

    bool NestedToString(const FPropertyType& Type, const FString& CppType, const void* Value, FString& Out)
    {
        if (!FBlueprintEditorUtils::ValueToString(Type, CppType, Value, Out))
        {
            return false;
        }
        // Strings, names and texts are quoted so commas, parentheses or quotes inside them cannot
        // split the enclosing list; other kinds are written bare.
        if (Type.Kind == EPropertyKind::String || Type.Kind == EPropertyKind::Name || Type.Kind == EPropertyKind::Text)
        {
            Out = Quote(Out);
        }
        return true;
    }

    bool StructToString(const UScriptStruct& Struct, const void* Value, FString& Out)
    {
        TArray<FString> Fields;
        for (TFieldIterator<FProperty> It(&Struct); It; ++It)
        {
            FString Field;
            // Fields are written as Name=Value in reflection order; a field that is a fixed-size C
            // array, or any field that cannot be written, fails the whole struct.
            if (It->GetArrayDim() != 1 ||
                !NestedToString(*It->GetType(), It->GetCPPType(), It->ContainerPtrToValuePtr<void>(Value), Field))
            {
                return false;
            }
            Fields.Add(It->GetName() + TEXT("=") + Field);
        }
        Out = TEXT("(") + FString::Join(Fields, TEXT(",")) + TEXT(")");
        return true;
    }

    bool StructFromString(const UScriptStruct& Struct, const FString& Text, void* Value)
    {
        TArray<FString> Items;
        if (!SplitList(Text, Items))
        {
            return false;
        }
        for (const FString& Item : Items)
        {
            FString Key;
            FString Field;
            // Split cuts at the first '=', so a nested value keeps its own, e.g. B=(C=1) gives key
            // B and value (C=1).
            if (!Item.Split(TEXT("="), &Key, &Field))
            {
                return false;
            }
            const FProperty* Property = Struct.FindPropertyByName(FName(*Key.TrimStartAndEnd()));
            // Fields may come in any order and fields not named keep their current values; an
            // unknown or C-array field fails the parse, with the fields before it already written.
            if (Property == nullptr || Property->GetArrayDim() != 1 ||
                !FBlueprintEditorUtils::ValueFromString(*Property->GetType(), Property->GetCPPType(), Unquote(Field),
                                                        Property->ContainerPtrToValuePtr<void>(Value)))
            {
                return false;
            }
        }
        return true;
    }

    UObject* FindObjectByPath(const FString& Text, UClass* Class, bool& bOutValid)
    {
        const FString Path = Text.TrimStartAndEnd();
        bOutValid = true;
        // Empty text and None mean a null reference and count as valid; any other path must name
        // an existing object of Class, or of UObject when Class is null, else bOutValid is false.
        if (Path.IsEmpty() || Path == TEXT("None"))
        {
            return nullptr;
        }
        UObject* Found = StaticFindObject(Class != nullptr ? Class : UObject::StaticClass(), nullptr, *Path);
        bOutValid = Found != nullptr;
        return Found;
    }
}

bool FBlueprintEditorUtils::ValueToString(const FPropertyType& Type, const FString& CppType, const void* Value, FString& OutForm)
{
    switch (Type.Kind)
    {
    case EPropertyKind::Bool: OutForm = *static_cast<const bool*>(Value) ? TEXT("true") : TEXT("false"); return true;
    case EPropertyKind::Int8:
    case EPropertyKind::Int16:
    case EPropertyKind::Int32:
    case EPropertyKind::Int64:
    case EPropertyKind::UInt8:
    case EPropertyKind::UInt16:
    case EPropertyKind::UInt32:
        // Each signed or narrower unsigned kind is read through GetIntegerValue and printed as a
        // signed 64-bit number.
        OutForm = FString::Printf(TEXT("%lld"), static_cast<long long>(Type.GetIntegerValue(Value)));
        return true;
    case EPropertyKind::UInt64:
        // UInt64 is read directly as uint64 and printed with %llu, so values above the int64 range
        // keep their unsigned digits.
        OutForm = FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(*static_cast<const uint64*>(Value)));
        return true;
    case EPropertyKind::Float:
    // Float and Double both go through a double and FString::SanitizeFloat, which keeps a decimal
    // part, e.g. 2 becomes "2.0".
    case EPropertyKind::Double: OutForm = Number(Type.GetFloatingPointValue(Value)); return true;
    // These three are written without quotes at the top level; only NestedToString quotes them
    // inside lists and structs.
    case EPropertyKind::String: OutForm = *static_cast<const FString*>(Value); return true;
    case EPropertyKind::Name: OutForm = static_cast<const FName*>(Value)->ToString(); return true;
    case EPropertyKind::Text: OutForm = static_cast<const FText*>(Value)->ToString(); return true;
    case EPropertyKind::Enum:
    {
        const UEnum* Enum = Type.GetEnum();
        if (Enum == nullptr)
        {
            return false;
        }
        FString Entry = Enum->GetNameStringByValue(Type.GetIntegerValue(Value));
        // A value with no enum entry falls back to its number, e.g. 7 becomes "7".
        OutForm = Entry.IsEmpty() ? FString::Printf(TEXT("%lld"), static_cast<long long>(Type.GetIntegerValue(Value))) : Entry;
        return true;
    }
    case EPropertyKind::Struct:
        return Type.GetStruct() != nullptr && StructToString(*Type.GetStruct(), Value, OutForm);
    case EPropertyKind::Object:
    case EPropertyKind::Class:
    case EPropertyKind::WeakObject:
    {
        const UObject* Object = Type.GetObjectValue(Value);
        // A null reference is written as None, which FindObjectByPath reads back as null.
        OutForm = Object != nullptr ? Object->GetPathName() : FString(TEXT("None"));
        return true;
    }
    case EPropertyKind::Array:
    {
        TArray<FString> Items;
        // The array helpers take a non-const pointer; the array is only read here.
        void* Array = const_cast<void*>(Value);
        for (int32 Index = 0; Index < Type.ArrayOps->Num(Array); ++Index)
        {
            FString Item;
            // The element's C++ type is taken from CppType by TemplateArguments so nested Opaque
            // and array elements find their layouts; any element that fails fails the whole array.
            if (!NestedToString(*Type.Inner, QvPropertyValue::TemplateArguments(CppType), Type.GetArrayElement(Array, Index), Item))
            {
                return false;
            }
            Items.Add(Item);
        }
        OutForm = TEXT("(") + FString::Join(Items, TEXT(",")) + TEXT(")");
        return true;
    }
    case EPropertyKind::Opaque:
        return PlainValueToString(CppType, Value, OutForm);
    default:
        return false;
    }
}

bool FBlueprintEditorUtils::ValueFromString(const FPropertyType& Type, const FString& CppType, const FString& StrValue, void* Value)
{
    FString Error;
    switch (Type.Kind)
    {
    // Each numeric kind is parsed into its own width by ParseText, which returns whether the text
    // was accepted.
    case EPropertyKind::Bool: return QvPropertyValue::ParseText<bool>(StrValue, Value);
    case EPropertyKind::Int8: return QvPropertyValue::ParseText<int8>(StrValue, Value);
    case EPropertyKind::Int16: return QvPropertyValue::ParseText<int16>(StrValue, Value);
    case EPropertyKind::Int32: return QvPropertyValue::ParseText<int32>(StrValue, Value);
    case EPropertyKind::Int64: return QvPropertyValue::ParseText<int64>(StrValue, Value);
    case EPropertyKind::UInt8: return QvPropertyValue::ParseText<uint8>(StrValue, Value);
    case EPropertyKind::UInt16: return QvPropertyValue::ParseText<uint16>(StrValue, Value);
    case EPropertyKind::UInt32: return QvPropertyValue::ParseText<uint32>(StrValue, Value);
    case EPropertyKind::UInt64: return QvPropertyValue::ParseText<uint64>(StrValue, Value);
    case EPropertyKind::Float: return QvPropertyValue::ParseText<float>(StrValue, Value);
    case EPropertyKind::Double: return QvPropertyValue::ParseText<double>(StrValue, Value);
    // The text is taken as it is; for nested values the struct and array cases remove the quotes
    // before it gets here.
    case EPropertyKind::String: *static_cast<FString*>(Value) = StrValue; return true;
    case EPropertyKind::Name: *static_cast<FName*>(Value) = FName(*StrValue); return true;
    case EPropertyKind::Text: *static_cast<FText*>(Value) = FText::FromString(StrValue); return true;
    case EPropertyKind::Enum:
    {
        int64 EnumValue = 0;
        // The enum text goes to QvFunctionText::ParseEnumArgument, and the result is stored
        // through SetIntegerValue only when parsing succeeds.
        if (!QvFunctionText::ParseEnumArgument(StrValue, Type.GetEnum(), EnumValue, Error))
        {
            return false;
        }
        Type.SetIntegerValue(Value, EnumValue);
        return true;
    }
    case EPropertyKind::Struct:
        return Type.GetStruct() != nullptr && StructFromString(*Type.GetStruct(), StrValue, Value);
    case EPropertyKind::Object:
    case EPropertyKind::Class:
    case EPropertyKind::WeakObject:
    {
        // For Class kinds the lookup searches UClass objects, and the found class must then be a
        // child of the property's class; a null result from None skips that check.
        UClass* Class = Type.Kind == EPropertyKind::Class ? UClass::StaticClass() : Type.GetPropertyClass();
        bool bValid = false;
        UObject* Object = FindObjectByPath(StrValue, Class, bValid);
        if (!bValid)
        {
            return false;
        }
        if (Type.Kind == EPropertyKind::Class && Object != nullptr &&
            (Type.GetPropertyClass() == nullptr || !static_cast<UClass*>(Object)->IsChildOf(Type.GetPropertyClass())))
        {
            return false;
        }
        Type.SetObjectValue(Value, Object);
        return true;
    }
    case EPropertyKind::Array:
    {
        TArray<FString> Items;
        // Text that is not a parenthesised list is rejected before the array is touched.
        if (!SplitList(StrValue, Items) || Type.ArrayOps->Resize == nullptr)
        {
            return false;
        }
        // Resizing to zero and then to the item count discards the old elements before the new
        // ones are parsed; if an item fails, the array keeps the new count with only the elements
        // before it parsed.
        Type.ArrayOps->Resize(Value, 0);
        Type.ArrayOps->Resize(Value, Items.Num());
        for (int32 Index = 0; Index < Items.Num(); ++Index)
        {
            // Each item is unquoted first, undoing the quoting that NestedToString adds to
            // strings, names and texts.
            if (!ValueFromString(*Type.Inner, QvPropertyValue::TemplateArguments(CppType), Unquote(Items[Index]), Type.GetArrayElement(Value, Index)))
            {
                return false;
            }
        }
        return true;
    }
    case EPropertyKind::Opaque:
        return PlainValueFromString(CppType, StrValue, Value);
    default:
        return false;
    }
}

bool FBlueprintEditorUtils::PropertyValueToString(const FProperty* Property, const uint8* Container, FString& OutForm)
{
    // Both wrappers reject a null property or container and any fixed-size C-array property, then
    // work on the value at the property's place in Container.
    return Property != nullptr && Container != nullptr && Property->GetArrayDim() == 1 &&
           ValueToString(*Property->GetType(), Property->GetCPPType(), Property->ContainerPtrToValuePtr<void>(Container), OutForm);
}

bool FBlueprintEditorUtils::PropertyValueFromString(const FProperty* Property, const FString& StrValue, uint8* Container)
{
    return Property != nullptr && Container != nullptr && Property->GetArrayDim() == 1 &&
           ValueFromString(*Property->GetType(), Property->GetCPPType(), StrValue, Property->ContainerPtrToValuePtr<void>(Container));
}
