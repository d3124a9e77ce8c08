// Fuzz target for the text arguments of calls by name: the input's UTF-8 text is given to every
// argument parser and, as a whole command line, to CallFunctionByNameWithArguments. Nothing may
// crash; a parse that succeeds must give a value of the type's range (finite numbers, whole
// colour channels), and text with a NUL in it is never a number.

#include "UObject/FunctionInvoker.h"
#include "UObject/Object.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
    void Require(bool bCondition)
    {
        if (!bCondition)
        {
            std::abort();
        }
    }

    bool HasNul(const FString& Text)
    {
        for (int32 Index = 0; Index < Text.Len(); ++Index)
        {
            if (Text[Index] == TCHAR(0))
            {
                return true;
            }
        }
        return false;
    }

    template <typename ValueType>
    bool Parses(const FString& Text, ValueType& Out)
    {
        FString Error;
        const bool bParsed = QvFunctionText::ParseArgument(Text, Out, Error);
        Require(bParsed || !Error.IsEmpty());
        return bParsed;
    }

    template <typename IntType>
    void ParseWhole(const FString& Text)
    {
        IntType Value{};
        Require(!Parses(Text, Value) || !HasNul(Text));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const FString Text = FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(Data), Size));

    bool bFlag = false;
    Parses(Text, bFlag);
    ParseWhole<int8>(Text);
    ParseWhole<int16>(Text);
    ParseWhole<int32>(Text);
    ParseWhole<int64>(Text);
    ParseWhole<uint8>(Text);
    ParseWhole<uint16>(Text);
    ParseWhole<uint32>(Text);
    ParseWhole<uint64>(Text);
    float Single = 0.0f;
    Require(!Parses(Text, Single) || (std::isfinite(Single) && !HasNul(Text)));
    double Double = 0.0;
    Require(!Parses(Text, Double) || (std::isfinite(Double) && !HasNul(Text)));
    FString String;
    Parses(Text, String);
    FName Name;
    Parses(Text, Name);
    FText Caption;
    Parses(Text, Caption);
    FVector Vector;
    Require(!Parses(Text, Vector) || (std::isfinite(Vector.X) && std::isfinite(Vector.Y) && std::isfinite(Vector.Z)));
    FVector2D Vector2;
    Require(!Parses(Text, Vector2) || (std::isfinite(Vector2.X) && std::isfinite(Vector2.Y)));
    FRotator Rotator;
    Require(!Parses(Text, Rotator) || (std::isfinite(Rotator.Pitch) && std::isfinite(Rotator.Yaw) && std::isfinite(Rotator.Roll)));
    FIntPoint Point;
    Parses(Text, Point);
    FLinearColor Linear;
    Require(!Parses(Text, Linear) ||
            (std::isfinite(Linear.R) && std::isfinite(Linear.G) && std::isfinite(Linear.B) && std::isfinite(Linear.A)));
    FColor Colour;
    Parses(Text, Colour);
    int64 EnumValue = 0;
    FString Error;
    Require(!QvFunctionText::ParseEnumArgument(Text, nullptr, EnumValue, Error));

    // The command splitter and the function lookup: the base object class has no reflected
    // function, so every command line must fail with a reason.
    UObject* Object = UObject::StaticClass()->GetDefaultObject();
    Require(!Object->CallFunctionByNameWithArguments(*Text, &Error) && !Error.IsEmpty());
    return 0;
}
