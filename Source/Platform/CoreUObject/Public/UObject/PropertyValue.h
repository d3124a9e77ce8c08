#pragma once

// What every reader and writer of reflected values shares, whatever form it reads or writes (pin
// default text, data-table JSON, graph pin types, the graph interpreter's values): the declared
// C++ type text of a property taken apart, and the layouts of the math and colour values that
// the reflection does not look into (FPropertyType's value accessors read and write the numbers,
// objects and references themselves).

#include "CoreMinimal.h"
#include "UObject/FunctionInvoker.h"
#include "UObject/PropertyType.h"

namespace QvPropertyValue
{
    // "const TArray<int32>&" -> "TArray<int32>": the value type a declaration names.
    COREUOBJECT_API FString ValueTypeText(const FString& CppType);
    // Everything between the outer angle brackets, trimmed ("TArray<TObjectPtr<UFoo>>" gives
    // "TObjectPtr<UFoo>", "TMap<A, B>" gives "A, B"); empty without brackets.
    COREUOBJECT_API FString TemplateArguments(const FString& CppType);
    // The Index-th template argument ("TMap<FName, TArray<int32>>" and 1 give "TArray<int32>");
    // empty when there is none.
    COREUOBJECT_API FString TemplateArgument(const FString& CppType, int32 Index);
    // Whether CppType is Template<...>, the template's name matched with case.
    COREUOBJECT_API bool IsTemplateOf(const FString& CppType, const TCHAR* Template);

    // The smallest and largest value an integer, enum or bool of Type holds (0 to 1 for a bool;
    // a 64-bit unsigned value is limited to the largest signed one).
    COREUOBJECT_API void GetIntegerRange(const FPropertyType& Type, int64& OutMin, int64& OutMax);

    // Reads the whole text Text into the ValueType at Value (QvFunctionText's forms), or fails.
    template <typename ValueType>
    bool ParseText(const FString& Text, void* Value)
    {
        FString Error;
        return QvFunctionText::ParseArgument(Text, *static_cast<ValueType*>(Value), Error);
    }

    // One number of a plain value: its name in text and tables, its type and where it lies.
    struct FPlainValueField
    {
        const TCHAR* Name;
        const FPropertyType* Type;
        uint32 Offset;
    };

    // A math or colour value that reflection keeps opaque, known by its C++ name.
    struct COREUOBJECT_API FPlainValueLayout
    {
        const TCHAR* CppName;
        uint32 Size;
        // Data tables read it from JSON (rotators have never been table values).
        bool bReadFromTables;
        // The first NumFields are used.
        FPlainValueField Fields[4];
        int32 NumFields;
        // Reads the whole text form of a value of this type, or fails.
        bool (*ParseText)(const FString& Text, void* Value);

        // "(R=1,G=0.5,B=0,A=1)": every field as Name=Number in order, integers as whole numbers.
        FString ToText(const void* Value) const;
    };

    // The layout of the value whose C++ name is CppType (FLinearColor, FColor, FVector,
    // FVector2D, FRotator, FIntPoint); null for any other.
    COREUOBJECT_API const FPlainValueLayout* FindPlainValueLayout(const FString& CppType);
}
