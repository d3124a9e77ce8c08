// Reflected functions called by name with text arguments, UPARAM metadata, and dynamic delegates
// that bind only UFUNCTIONs.

#include "Support/FunctionCallTestTypes.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // Delegate types for the binding test: the multicast one can hold several bindings, the single
    // one holds at most one, and each passes one int32.
    DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FQvOnCallValue, int32, Value);
    DECLARE_DYNAMIC_DELEGATE_OneParam(FQvOnCallSingle, int32, Value);

    // Each test makes its own target, so its Calls record holds only what that test causes.
    UQvCallTarget* NewTarget()
    {
        return NewObject<UQvCallTarget>();
    }

    // Joins the recorded calls with " | " so a whole sequence is checked in one comparison; no
    // calls gives an empty string, two give e.g. "OnBound 2 | OnSignal 3".
    FString CallsOf(const UQvCallTarget* Target)
    {
        return FString::Join(Target->Calls, TEXT(" | "));
    }
}

// The Call column is what the target recorded, so it shows how each text argument was read, not
// just that the call went through.
TEST(FunctionCallTest, ArgumentsOfEachBasicTypeAreParsedFromText)
{
    UQvCallTarget* Target = NewTarget();
    struct FCase
    {
        const TCHAR* Command;
        const TCHAR* Call;
    };
    // Traced cases: the name lookup ignores case ("setnumbers"), FALSE becomes 0 and -3e2 becomes
    // -300; quoting keeps spaces, and " 5 " still reads as 5; an enum is taken by entry name, by
    // qualified name or by value 0 (Fast records as 4); a vector takes "1,2,3" or "(X=1, Y=2,
    // Z=3)", and a point takes "4 -5" or "(7,8)".
    const FCase Cases[] = {
        {TEXT("SetNumbers true -128 65535 -9000000000 1.5 -2.25"), TEXT("SetNumbers 1 -128 65535 -9000000000 1.5 -2.25")},
        {TEXT("setnumbers FALSE 127 0 9000000000 -3e2 1e-3"), TEXT("SetNumbers 0 127 0 9000000000 -300 0.001")},
        {TEXT("SetNumbers 1 \" 5 \" 7 8 2 3"), TEXT("SetNumbers 1 5 7 8 2 3")},
        {TEXT("Describe \"two words\" Bob \"say \\\"hi\\\"\" Fast"), TEXT("Describe [two words] [Bob] [say \"hi\"] 4")},
        {TEXT("Describe \"\" None x EQvCallMode::Slow"), TEXT("Describe [] [None] [x] 3")},
        {TEXT("Describe a b c 0"), TEXT("Describe [a] [b] [c] 0")},
        {TEXT("Place 1,2,3 \"(R=0.5, G=0.25, B=1, A=1)\" \"4 -5\""), TEXT("Place 1 2 3 / 0.5 0.25 1 1 / 4 -5")},
        {TEXT("Place \"(X=1, Y=2, Z=3)\" 0,0,0,0 (7,8)"), TEXT("Place 1 2 3 / 0 0 0 0 / 7 8")},
        // Trailing parameters with defaults may be left out; the defaults are the header's.
        {TEXT("Add 5"), TEXT("Add 5 10 1.5 none 3")},
        {TEXT("Add 5 6 2 label Off"), TEXT("Add 5 6 2 label 0")},
        {TEXT("OnSignal 9"), TEXT("OnSignal 9")},
    };
    for (const FCase& Case : Cases)
    {
        // Cleared for every case, so the comparison sees only this command's call.
        Target->Calls.Reset();
        FString Error;
        // The error text is streamed only when a case fails, naming where parsing stopped.
        EXPECT_TRUE(Target->CallFunctionByNameWithArguments(Case.Command, &Error)) << Error.ToUTF8();
        EXPECT_EQ(CallsOf(Target), FString(Case.Call)) << FString(Case.Command).ToUTF8();
    }
}

TEST(FunctionCallTest, BadCallsFailWithAReasonAndCallNothing)
{
    UQvCallTarget* Target = NewTarget();
    struct FCase
    {
        const TCHAR* Command;
        const TCHAR* Error;
    };
    // Matched as substrings, so some cases check only the distinctive part. Arguments count from 1
    // and name their parameter. Small takes -128 and 127 above but not 128; Medium takes 0 and
    // 65535 but not -1 or 65536; Ratio refuses 1e39, while Precise refuses 1e400 as not a number.
    // Hex is refused, and an enum value must be an actual entry, so 1 and 5 fail although 0 works.
    const FCase Cases[] = {
        {TEXT(""), TEXT("no function name given")},
        {TEXT("NotReflected 1"), TEXT("Cannot call NotReflected: QvCallTarget has no reflected function of that name")},
        {TEXT("NoSuchFunction"), TEXT("has no reflected function of that name")},
        {TEXT("SetNumbers true 1 2 3 4"), TEXT("Cannot call SetNumbers: argument 6 ('Precise') is missing (5 given)")},
        {TEXT("Add 1 2 3 x Off 6"), TEXT("Cannot call Add: it takes 5 arguments, 6 given")},
        {TEXT("SetNumbers maybe 1 2 3 4 5"), TEXT("argument 1 ('bFlag'): 'maybe' is not true, false, 1 or 0")},
        {TEXT("SetNumbers true 128 2 3 4 5"), TEXT("argument 2 ('Small'): 128 is out of range")},
        {TEXT("SetNumbers true 1 -1 3 4 5"), TEXT("argument 3 ('Medium'): -1 is out of range")},
        {TEXT("SetNumbers true 1 65536 3 4 5"), TEXT("argument 3 ('Medium'): 65536 is out of range")},
        {TEXT("SetNumbers true 1 2 3x 4 5"), TEXT("argument 4 ('Big'): '3x' is not a whole number")},
        {TEXT("SetNumbers true 1 2 99999999999999999999 4 5"), TEXT("argument 4 ('Big'): '99999999999999999999' is not a whole number")},
        {TEXT("SetNumbers true 1 2 3 1e39 5"), TEXT("argument 5 ('Ratio'): 1e39 is out of range")},
        {TEXT("SetNumbers true 1 2 3 4 nan"), TEXT("argument 6 ('Precise'): 'nan' is not a number")},
        {TEXT("SetNumbers true 1 2 3 0x1f 5"), TEXT("argument 5 ('Ratio'): '0x1f' is not a number")},
        {TEXT("SetNumbers true 1 2 3 4 0x10"), TEXT("argument 6 ('Precise'): '0x10' is not a number")},
        {TEXT("SetNumbers true 1 2 3 4 1e400"), TEXT("argument 6 ('Precise'): '1e400' is not a number")},
        {TEXT("SetNumbers true 1 2 3 4 \"\""), TEXT("argument 6 ('Precise'): '' is not a number")},
        {TEXT("Describe a b c Medium"), TEXT("argument 4 ('Mode'): 'Medium' is not an entry of EQvCallMode")},
        {TEXT("Describe a b c 1"), TEXT("argument 4 ('Mode'): '1' is not an entry of EQvCallMode")},
        {TEXT("Describe a b c EQvCallMode_MAX"), TEXT("'EQvCallMode_MAX' is not an entry of EQvCallMode")},
        {TEXT("Describe a b c 5"), TEXT("'5' is not an entry of EQvCallMode")},
        {TEXT("Place 1,2 0,0,0,0 1,1"), TEXT("argument 1 ('Location'): expected 3 numbers, got '1,2'")},
        {TEXT("Place \"(Z=1, Y=2, X=3)\" 0,0,0,0 1,1"), TEXT("argument 1 ('Location'): expected X= as component 1")},
        {TEXT("Place 1,2,3 0,0,0,0 1.5,1"), TEXT("argument 3 ('Cell'): '1.5,1' needs 2 whole numbers from -2147483648 to 2147483647")},
        // Colour components become floats: beyond float's range is refused, not converted.
        {TEXT("Place 1,2,3 1e300,0,0,0 1,1"), TEXT("argument 2 ('Tint'): component 1 of '1e300,0,0,0' is out of range")},
        {TEXT("Place 1,2,3 0,0,0,-1e39 1,1"), TEXT("argument 2 ('Tint'): component 4 of '0,0,0,-1e39' is out of range")},
        {TEXT("TakeObject Foo"), TEXT("Cannot call TakeObject: its parameters (UObject*) cannot all be given as text")},
        {TEXT("FillOut 1"), TEXT("Cannot call FillOut: its parameters (int32&) cannot all be given as text")},
        {TEXT("Describe \"open"), TEXT("unterminated quote")},
    };
    for (const FCase& Case : Cases)
    {
        FString Error;
        // Every case must fail and name its reason.
        EXPECT_FALSE(Target->CallFunctionByNameWithArguments(Case.Command, &Error)) << FString(Case.Command).ToUTF8();
        EXPECT_TRUE(Error.Contains(Case.Error, ESearchCase::CaseSensitive))
            << FString(Case.Command).ToUTF8() << " gave: " << Error.ToUTF8();
    }
    // Calls is never reset in this test, so an empty record proves that no failing command reached
    // its function, even partly.
    EXPECT_EQ(CallsOf(Target), FString());

    // Without somewhere to put the error, it is logged.
    FLogCapture Capture;
    // With no Error pointer, the same reason goes to the log as a warning.
    EXPECT_FALSE(Target->CallFunctionByNameWithArguments(TEXT("Add x")));
    EXPECT_TRUE(Capture.Contains(TEXT("Warning: Cannot call Add: argument 1 ('A'): 'x' is not a whole number")));
}

TEST(FunctionCallTest, InvokeChecksTheObjectItIsGiven)
{
    // Looked up by name on the class; the ASSERTs end the test before a missing function would be
    // dereferenced.
    UFunction* Add = UQvCallTarget::StaticClass()->FindFunctionByName(FName(TEXT("Add")));
    UFunction* Note = UQvCallTarget::StaticClass()->FindFunctionByName(FName(TEXT("Note")));
    ASSERT_NE(Add, nullptr);
    ASSERT_NE(Note, nullptr);

    FString Error;
    // Add is not static, so a null object is refused with this fixed message.
    EXPECT_FALSE(Add->Invoke(nullptr, {TEXT("1")}, &Error));
    EXPECT_EQ(Error, FString(TEXT("Cannot call Add: no valid object to call it on")));
    UQvCallOther* Other = NewObject<UQvCallOther>();
    // An object of another class is refused, and the message names the class that was expected.
    EXPECT_FALSE(Add->Invoke(Other, {TEXT("1")}, &Error));
    EXPECT_TRUE(Error.Contains(TEXT("is not a QvCallTarget"), ESearchCase::CaseSensitive)) << Error.ToUTF8();
    UQvCallTarget* Target = NewTarget();
    // An object marked as garbage is refused too; here only the empty Calls record is checked.
    Target->MarkAsGarbage();
    EXPECT_FALSE(Add->Invoke(Target, {TEXT("1")}, &Error));
    EXPECT_EQ(CallsOf(Target), FString());

    // A static function needs no object.
    UQvCallTarget::Notes.Reset();
    // Note is static, so a null object is accepted; Notes is static as well and was reset above so
    // the check sees only this call.
    EXPECT_TRUE(Note->Invoke(nullptr, {TEXT("hello there")}, &Error)) << Error.ToUTF8();
    EXPECT_EQ(UQvCallTarget::Notes, (TArray<FString>{TEXT("hello there")}));
}

TEST(FunctionCallTest, ArgumentsWithAnEmbeddedNulAreRefused)
{
    // The number parsers read C strings: without the check "12<NUL>junk" was taken as 12.
    UFunction* Add = UQvCallTarget::StaticClass()->FindFunctionByName(FName(TEXT("Add")));
    UFunction* SetNumbers = UQvCallTarget::StaticClass()->FindFunctionByName(FName(TEXT("SetNumbers")));
    ASSERT_NE(Add, nullptr);
    ASSERT_NE(SetNumbers, nullptr);
    UQvCallTarget* Target = NewTarget();
    // The length argument keeps the NUL and "junk", giving 6 characters where a C string would
    // stop at 2.
    const FString WithNul(6, TEXT("12\0junk"));
    ASSERT_EQ(WithNul.Len(), 6);
    FString Error;
    EXPECT_FALSE(Add->Invoke(Target, {WithNul}, &Error));
    EXPECT_TRUE(Error.Contains(TEXT("argument 1 ('A')"), ESearchCase::CaseSensitive)) << Error.ToUTF8();
    // The first five arguments are valid, so the failure can only come from the NUL in the sixth,
    // the Precise argument.
    EXPECT_FALSE(SetNumbers->Invoke(Target, {TEXT("1"), TEXT("1"), TEXT("1"), TEXT("1"), TEXT("1"), WithNul}, &Error));
    EXPECT_TRUE(Error.Contains(TEXT("argument 6 ('Precise')"), ESearchCase::CaseSensitive)) << Error.ToUTF8();
    EXPECT_EQ(CallsOf(Target), FString());
}

TEST(FunctionCallTest, UParamDisplayNamesAreKeptAsMetadata)
{
    const UFunction* Add = UQvCallTarget::StaticClass()->FindFunctionByName(FName(TEXT("Add")));
    const UFunction* Place = UQvCallTarget::StaticClass()->FindFunctionByName(FName(TEXT("Place")));
    ASSERT_NE(Add, nullptr);
    ASSERT_NE(Place, nullptr);
    // A UPARAM display name on the return value is kept under the key DisplayName, separate from
    // the C++ type.
    EXPECT_EQ(Add->GetReturnValueMetaData().Get(FName(TEXT("DisplayName"))), FString(TEXT("Total")));
    EXPECT_EQ(Add->GetReturnType(), FString(TEXT("int32")));
    const FFunctionParameterInfo* Location = Place->FindParameter(FName(TEXT("Location")));
    ASSERT_NE(Location, nullptr);
    // The parameter keeps both its display name, Where, and its C++ type name.
    EXPECT_EQ(Location->MetaData.Get(FName(TEXT("DisplayName"))), FString(TEXT("Where")));
    EXPECT_EQ(Location->CppType, FString(TEXT("FVector")));
    // A parameter with no UPARAM has no DisplayName key at all, not an empty one.
    EXPECT_FALSE(Place->FindParameter(FName(TEXT("Tint")))->MetaData.Has(FName(TEXT("DisplayName"))));
}

TEST(FunctionCallTest, DynamicDelegatesBindOnlyReflectedFunctions)
{
    UQvCallTarget* Target = NewTarget();
    FQvOnCallValue OnValue;
    FQvOnCallSingle Single;
    FLogCapture Capture;

    // Each of the three attempts to bind a function that is not a UFUNCTION logs one error and
    // leaves its delegate unbound, hence the count of 3.
    OnValue.AddDynamic(Target, &UQvCallTarget::NotReflected);
    OnValue.AddUniqueDynamic(Target, &UQvCallTarget::NotReflected);
    Single.BindDynamic(Target, &UQvCallTarget::NotReflected);
    EXPECT_FALSE(OnValue.IsBound());
    EXPECT_FALSE(Single.IsBound());
    EXPECT_EQ(Capture.Count(TEXT("Error: Unable to bind delegate to 'NotReflected': it is not a UFUNCTION of QvCallTarget")), 3);

    // AddUniqueDynamic with a binding already present adds nothing, so the broadcast records
    // OnBound 2 only once.
    OnValue.AddDynamic(Target, &UQvCallTarget::OnBound);
    OnValue.AddUniqueDynamic(Target, &UQvCallTarget::OnBound);
    Single.BindDynamic(Target, &UQvCallTarget::OnSignal);
    OnValue.Broadcast(2);
    EXPECT_TRUE(Single.ExecuteIfBound(3));
    EXPECT_EQ(CallsOf(Target), FString(TEXT("OnBound 2 | OnSignal 3")));
    // The count is still 3, so the valid bindings logged no error.
    EXPECT_EQ(Capture.Count(TEXT("Unable to bind")), 3);
}
