/*
 * These are the bodies of the call-target functions. Each instance method appends one formatted
 * line to that object's Calls, naming the function and its arguments. Note instead appends its
 * text to the class-wide static Notes. A test compares this exact text to see what ran and with
 * which values.
 */
#include "Support/FunctionCallTestTypes.h"

// Notes is static, so it is shared by every instance and keeps its lines until something clears
// it.
TArray<FString> UQvCallTarget::Notes;

void UQvCallTarget::SetNumbers(bool bFlag, int8 Small, uint16 Medium, int64 Big, float Ratio, double Precise)
{
    // The integers are widened to int32 or long long and the floats to double so that each matches
    // its %d, %lld or %g format.
    Calls.Add(FString::Printf(TEXT("SetNumbers %d %d %d %lld %g %g"), int32(bFlag), int32(Small), int32(Medium),
                              static_cast<long long>(Big), double(Ratio), Precise));
}

void UQvCallTarget::Describe(const FString& Text, FName Name, const FText& Caption, EQvCallMode Mode)
{
    Calls.Add(FString::Printf(TEXT("Describe [%s] [%s] [%s] %d"), *Text, *Name.ToString(), *Caption.ToString(),
                              int32(Mode)));
}

void UQvCallTarget::Place(FVector Location, const FLinearColor& Tint, FIntPoint Cell)
{
    Calls.Add(FString::Printf(TEXT("Place %g %g %g / %g %g %g %g / %d %d"), Location.X, Location.Y, Location.Z,
                              double(Tint.R), double(Tint.G), double(Tint.B), double(Tint.A), Cell.X, Cell.Y));
}

int32 UQvCallTarget::Add(int32 A, int32 B, float Scale, const FString& Label, EQvCallMode Mode)
{
    Calls.Add(FString::Printf(TEXT("Add %d %d %g %s %d"), A, B, double(Scale), *Label, int32(Mode)));
    // Only A and B make up the result. Scale, Label and Mode appear only in the recorded line.
    return A + B;
}

void UQvCallTarget::Note(const FString& Text)
{
    Notes.Add(Text);
}

void UQvCallTarget::OnSignal_Implementation(int32 Value)
{
    Calls.Add(FString::Printf(TEXT("OnSignal %d"), Value));
}

void UQvCallTarget::TakeObject(UObject* Other)
{
    // A null argument is recorded as "null" rather than being dereferenced.
    Calls.Add(TEXT("TakeObject ") + (Other ? Other->GetName() : FString(TEXT("null"))));
}

void UQvCallTarget::FillOut(int32& Out)
{
    // The out argument is set to 7 before the call is recorded.
    Out = 7;
    Calls.Add(TEXT("FillOut"));
}

void UQvCallTarget::OnBound(int32 Value)
{
    Calls.Add(FString::Printf(TEXT("OnBound %d"), Value));
}

void UQvCallTarget::NotReflected(int32 Value)
{
    Calls.Add(FString::Printf(TEXT("NotReflected %d"), Value));
}
