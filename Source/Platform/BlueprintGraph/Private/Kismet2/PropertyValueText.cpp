// Property values as pin default text (see Kismet2/BlueprintEditorUtils.h for the forms).

#include "Kismet2/BlueprintEditorUtils.h"

#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "UObject/Class.h"
#include "UObject/FunctionInvoker.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

namespace
{
    FString InnerTypeText(const FString& CppType)
    {
        const int32 Open = CppType.Find(TEXT("<"));
        const int32 Close = CppType.Find(TEXT(">"), ESearchCase::IgnoreCase, ESearchDir::FromEnd);
        return Open != INDEX_NONE && Close > Open ? CppType.Mid(Open + 1, Close - Open - 1).TrimStartAndEnd() : FString();
    }

    FString Quote(const FString& Text)
    {
        return TEXT("\"") + Text.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\"")) + TEXT("\"");
    }

    // A quoted text without its quotes and escapes; an unquoted one as it is.
    FString Unquote(const FString& Text)
    {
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
        int32 Depth = 0;
        bool bQuoted = false;
        FString Item;
        for (int32 Index = 1; Index < Trimmed.Len() - 1; ++Index)
        {
            const TCHAR Character = Trimmed[Index];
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
        if (bQuoted || Depth != 0)
        {
            return false;
        }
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

    // Values the reflection does not look into, known by their C++ names.
    bool PlainValueToString(const FString& CppType, const void* Value, FString& Out)
    {
        if (CppType == TEXT("FLinearColor"))
        {
            const FLinearColor& C = *static_cast<const FLinearColor*>(Value);
            Out = FString::Printf(TEXT("(R=%s,G=%s,B=%s,A=%s)"), *Number(C.R), *Number(C.G), *Number(C.B), *Number(C.A));
            return true;
        }
        if (CppType == TEXT("FColor"))
        {
            const FColor& C = *static_cast<const FColor*>(Value);
            Out = FString::Printf(TEXT("(R=%d,G=%d,B=%d,A=%d)"), C.R, C.G, C.B, C.A);
            return true;
        }
        if (CppType == TEXT("FVector"))
        {
            const FVector& V = *static_cast<const FVector*>(Value);
            Out = FString::Printf(TEXT("(X=%s,Y=%s,Z=%s)"), *Number(V.X), *Number(V.Y), *Number(V.Z));
            return true;
        }
        if (CppType == TEXT("FVector2D"))
        {
            const FVector2D& V = *static_cast<const FVector2D*>(Value);
            Out = FString::Printf(TEXT("(X=%s,Y=%s)"), *Number(V.X), *Number(V.Y));
            return true;
        }
        if (CppType == TEXT("FRotator"))
        {
            const FRotator& R = *static_cast<const FRotator*>(Value);
            Out = FString::Printf(TEXT("(P=%s,Y=%s,R=%s)"), *Number(R.Pitch), *Number(R.Yaw), *Number(R.Roll));
            return true;
        }
        if (CppType == TEXT("FIntPoint"))
        {
            const FIntPoint& P = *static_cast<const FIntPoint*>(Value);
            Out = FString::Printf(TEXT("(X=%d,Y=%d)"), P.X, P.Y);
            return true;
        }
        return false;
    }

    template <typename ValueType>
    bool ParseInto(const FString& Text, void* Value)
    {
        FString Error;
        return QvFunctionText::ParseArgument(Text, *static_cast<ValueType*>(Value), Error);
    }

    bool PlainValueFromString(const FString& CppType, const FString& Text, void* Value)
    {
        if (CppType == TEXT("FLinearColor")) { return ParseInto<FLinearColor>(Text, Value); }
        if (CppType == TEXT("FColor")) { return ParseInto<FColor>(Text, Value); }
        if (CppType == TEXT("FVector")) { return ParseInto<FVector>(Text, Value); }
        if (CppType == TEXT("FVector2D")) { return ParseInto<FVector2D>(Text, Value); }
        if (CppType == TEXT("FRotator")) { return ParseInto<FRotator>(Text, Value); }
        if (CppType == TEXT("FIntPoint")) { return ParseInto<FIntPoint>(Text, Value); }
        return false;
    }

    bool NestedToString(const FPropertyType& Type, const FString& CppType, const void* Value, FString& Out)
    {
        if (!FBlueprintEditorUtils::ValueToString(Type, CppType, Value, Out))
        {
            return false;
        }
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
            if (!Item.Split(TEXT("="), &Key, &Field))
            {
                return false;
            }
            const FProperty* Property = Struct.FindPropertyByName(FName(*Key.TrimStartAndEnd()));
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
        OutForm = FString::Printf(TEXT("%lld"), static_cast<long long>(Type.GetIntegerValue(Value)));
        return true;
    case EPropertyKind::UInt64:
        OutForm = FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(*static_cast<const uint64*>(Value)));
        return true;
    case EPropertyKind::Float:
    case EPropertyKind::Double: OutForm = Number(Type.GetFloatingPointValue(Value)); return true;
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
        OutForm = Entry.IsEmpty() ? FString::Printf(TEXT("%lld"), static_cast<long long>(Type.GetIntegerValue(Value))) : Entry;
        return true;
    }
    case EPropertyKind::Struct:
        return Type.GetStruct() != nullptr && StructToString(*Type.GetStruct(), Value, OutForm);
    case EPropertyKind::Object:
    case EPropertyKind::Class:
    {
        // Object pointers, TObjectPtr and TSubclassOf all hold one object pointer.
        const UObject* Object = *static_cast<UObject* const*>(Value);
        OutForm = Object != nullptr ? Object->GetPathName() : FString(TEXT("None"));
        return true;
    }
    case EPropertyKind::WeakObject:
    {
        const UObject* Object = static_cast<const TWeakObjectPtr<UObject>*>(Value)->Get();
        OutForm = Object != nullptr ? Object->GetPathName() : FString(TEXT("None"));
        return true;
    }
    case EPropertyKind::Array:
    {
        TArray<FString> Items;
        void* Array = const_cast<void*>(Value);
        for (int32 Index = 0; Index < Type.ArrayOps->Num(Array); ++Index)
        {
            FString Item;
            if (!NestedToString(*Type.Inner, InnerTypeText(CppType), Type.GetArrayElement(Array, Index), Item))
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
    case EPropertyKind::Bool: return ParseInto<bool>(StrValue, Value);
    case EPropertyKind::Int8: return ParseInto<int8>(StrValue, Value);
    case EPropertyKind::Int16: return ParseInto<int16>(StrValue, Value);
    case EPropertyKind::Int32: return ParseInto<int32>(StrValue, Value);
    case EPropertyKind::Int64: return ParseInto<int64>(StrValue, Value);
    case EPropertyKind::UInt8: return ParseInto<uint8>(StrValue, Value);
    case EPropertyKind::UInt16: return ParseInto<uint16>(StrValue, Value);
    case EPropertyKind::UInt32: return ParseInto<uint32>(StrValue, Value);
    case EPropertyKind::UInt64: return ParseInto<uint64>(StrValue, Value);
    case EPropertyKind::Float: return ParseInto<float>(StrValue, Value);
    case EPropertyKind::Double: return ParseInto<double>(StrValue, Value);
    case EPropertyKind::String: *static_cast<FString*>(Value) = StrValue; return true;
    case EPropertyKind::Name: *static_cast<FName*>(Value) = FName(*StrValue); return true;
    case EPropertyKind::Text: *static_cast<FText*>(Value) = FText::FromString(StrValue); return true;
    case EPropertyKind::Enum:
    {
        int64 EnumValue = 0;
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
        if (Type.Kind == EPropertyKind::WeakObject)
        {
            *static_cast<TWeakObjectPtr<UObject>*>(Value) = Object;
        }
        else
        {
            *static_cast<UObject**>(Value) = Object;
        }
        return true;
    }
    case EPropertyKind::Array:
    {
        TArray<FString> Items;
        if (!SplitList(StrValue, Items) || Type.ArrayOps->Resize == nullptr)
        {
            return false;
        }
        Type.ArrayOps->Resize(Value, 0);
        Type.ArrayOps->Resize(Value, Items.Num());
        for (int32 Index = 0; Index < Items.Num(); ++Index)
        {
            if (!ValueFromString(*Type.Inner, InnerTypeText(CppType), Unquote(Items[Index]), Type.GetArrayElement(Value, Index)))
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
    return Property != nullptr && Container != nullptr && Property->GetArrayDim() == 1 &&
           ValueToString(*Property->GetType(), Property->GetCPPType(), Property->ContainerPtrToValuePtr<void>(Container), OutForm);
}

bool FBlueprintEditorUtils::PropertyValueFromString(const FProperty* Property, const FString& StrValue, uint8* Container)
{
    return Property != nullptr && Container != nullptr && Property->GetArrayDim() == 1 &&
           ValueFromString(*Property->GetType(), Property->GetCPPType(), StrValue, Property->ContainerPtrToValuePtr<void>(Container));
}
