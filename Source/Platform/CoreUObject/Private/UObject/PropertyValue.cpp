/*
 * Reads and writes a single value in raw memory according to an FPropertyType's Kind, Size and
 * signedness. Integers widen to int64, floating point to double, and object references to
 * UObject*. The helpers below parse declared C++ type text (a leading const, references, template
 * arguments) and give the value range of an integer type. A fixed table describes a few math
 * structs field by field, so they can be found by C++ name and written as "(X=1,Y=2)" text. Every
 * accessor checks the kind first and fails fatally on a mismatch.
 */
#include "UObject/PropertyValue.h"

#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"

#include <cstddef>
#include <cstring>
#include <limits>

// FPropertyType's value accessors: one value read and written as a number or an object.

namespace
{
    // Enums and bools count as integers here, so GetIntegerValue, SetIntegerValue and
    // GetIntegerRange accept them.
    bool HoldsInteger(const FPropertyType& Type)
    {
        return Type.IsInteger() || Type.Kind == EPropertyKind::Enum || Type.Kind == EPropertyKind::Bool;
    }

    bool HoldsObject(const FPropertyType& Type)
    {
        return Type.Kind == EPropertyKind::Object || Type.Kind == EPropertyKind::WeakObject || Type.Kind == EPropertyKind::Class;
    }
}

int64 FPropertyType::GetIntegerValue(const void* Value) const
{
    checkf(HoldsInteger(*this), TEXT("GetIntegerValue on a %s value"), LexToString(Kind));
    // A bool reads as 1 or 0 whatever its Size.
    if (Kind == EPropertyKind::Bool)
    {
        return *static_cast<const bool*>(Value) ? 1 : 0;
    }
    // Sign extension happens only when bIsSigned, so a byte holding 0xFF reads as -1 for a signed
    // 1-byte type and 255 for an unsigned one; any Size other than 1, 2 or 4 is read as 8 bytes.
    switch (Size)
    {
    case 1: return bIsSigned ? int64(*static_cast<const int8*>(Value)) : int64(*static_cast<const uint8*>(Value));
    case 2: return bIsSigned ? int64(*static_cast<const int16*>(Value)) : int64(*static_cast<const uint16*>(Value));
    case 4: return bIsSigned ? int64(*static_cast<const int32*>(Value)) : int64(*static_cast<const uint32*>(Value));
    default: return *static_cast<const int64*>(Value);
    }
}

void FPropertyType::SetIntegerValue(void* Value, int64 NewValue) const
{
    checkf(HoldsInteger(*this), TEXT("SetIntegerValue on a %s value"), LexToString(Kind));
    if (Kind == EPropertyKind::Bool)
    {
        *static_cast<bool*>(Value) = NewValue != 0;
        return;
    }
    // Only the low Size bytes of NewValue are kept, so 300 written to a 1-byte type stores 44;
    // memcpy writes those bytes without requiring Value to be aligned.
    switch (Size)
    {
    case 1: { const uint8 V = static_cast<uint8>(NewValue); std::memcpy(Value, &V, 1); break; }
    case 2: { const uint16 V = static_cast<uint16>(NewValue); std::memcpy(Value, &V, 2); break; }
    case 4: { const uint32 V = static_cast<uint32>(NewValue); std::memcpy(Value, &V, 4); break; }
    default: std::memcpy(Value, &NewValue, 8); break;
    }
}

double FPropertyType::GetFloatingPointValue(const void* Value) const
{
    checkf(IsFloatingPoint(), TEXT("GetFloatingPointValue on a %s value"), LexToString(Kind));
    // Any floating-point kind other than Float is read as a double.
    return Kind == EPropertyKind::Float ? double(*static_cast<const float*>(Value)) : *static_cast<const double*>(Value);
}

void FPropertyType::SetFloatingPointValue(void* Value, double NewValue) const
{
    checkf(IsFloatingPoint(), TEXT("SetFloatingPointValue on a %s value"), LexToString(Kind));
    // A Float stores the value rounded to float precision.
    if (Kind == EPropertyKind::Float)
    {
        *static_cast<float*>(Value) = static_cast<float>(NewValue);
    }
    else
    {
        *static_cast<double*>(Value) = NewValue;
    }
}

UObject* FPropertyType::GetObjectValue(const void* Value) const
{
    checkf(HoldsObject(*this), TEXT("GetObjectValue on a %s value"), LexToString(Kind));
    // Object pointers, TObjectPtr and TSubclassOf all hold one object pointer.
    return Kind == EPropertyKind::WeakObject ? static_cast<const TWeakObjectPtr<UObject>*>(Value)->Get()
                                             : *static_cast<UObject* const*>(Value);
}

void FPropertyType::SetObjectValue(void* Value, UObject* Object) const
{
    checkf(HoldsObject(*this), TEXT("SetObjectValue on a %s value"), LexToString(Kind));
    if (Kind == EPropertyKind::WeakObject)
    {
        *static_cast<TWeakObjectPtr<UObject>*>(Value) = Object;
    }
    else
    {
        *static_cast<UObject**>(Value) = Object;
    }
}

// -------------------------------------------------------------------------------------------------
// Declared type text

FString QvPropertyValue::ValueTypeText(const FString& CppType)
{
    // Strips one leading "const " and every trailing "&", so " const FVector& " becomes "FVector";
    // a const in any other place and a trailing "*" stay.
    FString Text = CppType.TrimStartAndEnd();
    if (Text.StartsWith(TEXT("const ")))
    {
        Text.RightChopInline(6);
    }
    while (Text.EndsWith(TEXT("&")))
    {
        Text.LeftChopInline(1);
    }
    return Text.TrimStartAndEnd();
}

FString QvPropertyValue::TemplateArguments(const FString& CppType)
{
    // Takes the text between the first "<" and the last ">", so "TMap<FName, TArray<int32>>" gives
    // "FName, TArray<int32>"; with no "<", or no ">" after it, the result is empty.
    const int32 Open = CppType.Find(TEXT("<"));
    const int32 Close = CppType.Find(TEXT(">"), ESearchCase::IgnoreCase, ESearchDir::FromEnd);
    return Open != INDEX_NONE && Close > Open ? CppType.Mid(Open + 1, Close - Open - 1).TrimStartAndEnd() : FString();
}

FString QvPropertyValue::TemplateArgument(const FString& CppType, int32 Index)
{
    const int32 Open = CppType.Find(TEXT("<"));
    if (Open == INDEX_NONE)
    {
        return FString();
    }
    // Depth counts the "<" still open inside the argument list, so commas and ">" of nested
    // templates do not end an argument.
    int32 Depth = 0;
    int32 Start = Open + 1;
    int32 Argument = 0;
    for (int32 Position = Open + 1; Position < CppType.Len(); ++Position)
    {
        const TCHAR Character = CppType[Position];
        // bEnd is decided before Depth changes, so the ">" closing a nested template (Depth 1) is
        // not an end while the final ">" (Depth 0) is; for index 1 of "TMap<FName, TArray<int32>>"
        // the comma ends argument 0, the inner ">" only lowers Depth, and the outer ">" ends
        // argument 1, giving "TArray<int32>".
        const bool bEnd = (Character == TEXT(',') || Character == TEXT('>')) && Depth == 0;
        if (Character == TEXT('<'))
        {
            ++Depth;
        }
        else if (Character == TEXT('>') && Depth > 0)
        {
            --Depth;
        }
        if (bEnd)
        {
            if (Argument == Index)
            {
                return CppType.Mid(Start, Position - Start).TrimStartAndEnd();
            }
            ++Argument;
            Start = Position + 1;
            if (Character == TEXT('>'))
            {
                // The outer ">" ends the list, so an Index past the last argument, or text with no
                // closing ">", yields an empty string.
                break;
            }
        }
    }
    return FString();
}

bool QvPropertyValue::IsTemplateOf(const FString& CppType, const TCHAR* Template)
{
    // The template name must match case and be followed directly by "<", so "TArray<int32>" is a
    // TArray but "TArrayView<int32>" is not.
    return CppType.StartsWith(FString(Template) + TEXT("<"), ESearchCase::CaseSensitive) && CppType.EndsWith(TEXT(">"));
}

void QvPropertyValue::GetIntegerRange(const FPropertyType& Type, int64& OutMin, int64& OutMax)
{
    checkf(HoldsInteger(Type), TEXT("GetIntegerRange on a %s value"), LexToString(Type.Kind));
    if (Type.Kind == EPropertyKind::Bool)
    {
        OutMin = 0;
        OutMax = 1;
        return;
    }
    // 8-byte types stop at the int64 limits, so an unsigned 8-byte type reports the int64 maximum
    // as its maximum.
    if (Type.Size >= 8)
    {
        OutMin = Type.bIsSigned ? std::numeric_limits<int64>::min() : 0;
        OutMax = std::numeric_limits<int64>::max();
        return;
    }
    // Size 2 gives Bits 16: -32768 to 32767 when signed, 0 to 65535 when unsigned; enums take
    // their range from their storage size here.
    const int32 Bits = int32(Type.Size) * 8;
    OutMin = Type.bIsSigned ? -(int64(1) << (Bits - 1)) : 0;
    OutMax = Type.bIsSigned ? (int64(1) << (Bits - 1)) - 1 : (int64(1) << Bits) - 1;
}

// -------------------------------------------------------------------------------------------------
// Plain values

namespace
{
    using QvPropertyValue::FPlainValueLayout;

    template <typename NumberType>
    constexpr const FPropertyType* NumberTypeOf()
    {
        return &TPropertyTypeOf<NumberType>::Type;
    }

    // Colours: R, G, B and A of NumberType.
    template <typename ColorType, typename NumberType>
    constexpr FPlainValueLayout ColorLayout(const TCHAR* CppName)
    {
        // Each field records its text name, number type and byte offset inside ColorType; the 4 is
        // how many field entries are in use.
        const FPropertyType* Number = NumberTypeOf<NumberType>();
        return {CppName, sizeof(ColorType), true,
                {{TEXT("R"), Number, offsetof(ColorType, R)}, {TEXT("G"), Number, offsetof(ColorType, G)},
                 {TEXT("B"), Number, offsetof(ColorType, B)}, {TEXT("A"), Number, offsetof(ColorType, A)}},
                4, &QvPropertyValue::ParseText<ColorType>};
    }

    // Points and vectors: X and Y of NumberType.
    template <typename PointType, typename NumberType>
    constexpr FPlainValueLayout PointLayout(const TCHAR* CppName)
    {
        const FPropertyType* Number = NumberTypeOf<NumberType>();
        return {CppName, sizeof(PointType), true,
                {{TEXT("X"), Number, offsetof(PointType, X)}, {TEXT("Y"), Number, offsetof(PointType, Y)}},
                2, &QvPropertyValue::ParseText<PointType>};
    }

    const FPropertyType* const DoubleNumber = NumberTypeOf<double>();

    // FVector and FRotator are spelled out because they have three fields, and each helper builds
    // only two or four.
    const FPlainValueLayout PlainValueLayouts[] = {
        ColorLayout<FLinearColor, float>(TEXT("FLinearColor")),
        ColorLayout<FColor, uint8>(TEXT("FColor")),
        {TEXT("FVector"), sizeof(FVector), true,
         {{TEXT("X"), DoubleNumber, offsetof(FVector, X)}, {TEXT("Y"), DoubleNumber, offsetof(FVector, Y)},
          {TEXT("Z"), DoubleNumber, offsetof(FVector, Z)}},
         3, &QvPropertyValue::ParseText<FVector>},
        PointLayout<FVector2D, double>(TEXT("FVector2D")),
        // The text names of a rotator are P, Y and R.
        {TEXT("FRotator"), sizeof(FRotator), false,
         {{TEXT("P"), DoubleNumber, offsetof(FRotator, Pitch)}, {TEXT("Y"), DoubleNumber, offsetof(FRotator, Yaw)},
          {TEXT("R"), DoubleNumber, offsetof(FRotator, Roll)}},
         3, &QvPropertyValue::ParseText<FRotator>},
        PointLayout<FIntPoint, int32>(TEXT("FIntPoint")),
    };
}

FString QvPropertyValue::FPlainValueLayout::ToText(const void* Value) const
{
    TArray<FString> Parts;
    // Only the first NumFields entries of Fields are in use.
    for (int32 Index = 0; Index < NumFields; ++Index)
    {
        const FPlainValueField& Field = Fields[Index];
        const void* Number = static_cast<const uint8*>(Value) + Field.Offset;
        // Integer fields print as whole numbers and all others through SanitizeFloat, so an
        // FIntPoint of 3 and 4 gives "(X=3,Y=4)".
        const FString Text = Field.Type->IsInteger()
                                 ? FString::Printf(TEXT("%lld"), static_cast<long long>(Field.Type->GetIntegerValue(Number)))
                                 : FString::SanitizeFloat(Field.Type->GetFloatingPointValue(Number));
        Parts.Add(FString(Field.Name) + TEXT("=") + Text);
    }
    return TEXT("(") + FString::Join(Parts, TEXT(",")) + TEXT(")");
}

const QvPropertyValue::FPlainValueLayout* QvPropertyValue::FindPlainValueLayout(const FString& CppType)
{
    // Linear search over the short table, with null for any type not listed; qualified text such
    // as "const FVector&" matches nothing until ValueTypeText has reduced it.
    for (const FPlainValueLayout& Layout : PlainValueLayouts)
    {
        if (CppType == Layout.CppName)
        {
            return &Layout;
        }
    }
    return nullptr;
}
