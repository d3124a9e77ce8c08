// Console variables: registration, and command lines that set and print them.

#include "HAL/IConsoleManager.h"
#include "Misc/OutputDevice.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the lines a command writes.
class FLinesDevice final : public FOutputDevice
{
public:
    // Fills two arrays in step, so index i of Lines and of Verbosities describe the same output;
    // the category is ignored.
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
    {
        Lines.Add(Text);
        Verbosities.Add(Verbosity);
    }
    TArray<FString> Lines;
    TArray<ELogVerbosity::Type> Verbosities;
};

// These statics are shared by every test here. The first test expects the default 3, and the
// second later overwrites it with 42 and then 7.
TAutoConsoleVariable<int32> CVarTestInt(TEXT("test.Int"), 3, TEXT("An integer for the tests."));
TAutoConsoleVariable<float> CVarTestFloat(TEXT("test.Float"), 0.5f, TEXT("A real number for the tests."));
} // namespace

TEST(ConsoleManagerTest, RegisteredVariablesAreFoundWithoutRegardToCaseAndKeepTheirFirstRegistration)
{
    IConsoleManager& Console = IConsoleManager::Get();
    EXPECT_EQ(Console.FindConsoleVariable(TEXT("TEST.INT")), CVarTestInt.AsVariable());
    EXPECT_EQ(Console.FindConsoleVariable(TEXT("test.missing")), nullptr);
    EXPECT_EQ(CVarTestInt.GetValueOnGameThread(), 3);
    EXPECT_EQ(CVarTestInt.AsVariable()->GetHelp(), FString(TEXT("An integer for the tests.")));
    // A second registration under the same name hands back the first variable, value untouched.
    EXPECT_EQ(Console.RegisterConsoleVariable(TEXT("Test.Int"), 99, TEXT("other")), CVarTestInt.AsVariable());
    EXPECT_EQ(CVarTestInt.GetValueOnGameThread(), 3);
}

TEST(ConsoleManagerTest, CommandLinesSetPrintOrRefuseValues)
{
    IConsoleManager& Console = IConsoleManager::Get();
    FLinesDevice Output;

    // Leading, trailing and repeated spaces are ignored, and the name matches registered test.Int
    // without regard to case.
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("  test.int   42 "), Output, nullptr));
    EXPECT_EQ(CVarTestInt.GetValueOnGameThread(), 42);
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("test.Float 2.25"), Output, nullptr));
    EXPECT_FLOAT_EQ(CVarTestFloat.GetValueOnGameThread(), 2.25f);
    EXPECT_TRUE(Output.Lines.IsEmpty()) << "setting prints nothing";

    // A name with no value writes one line holding the current value in quotes.
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("test.int"), Output, nullptr));
    ASSERT_EQ(Output.Lines.Num(), 1);
    EXPECT_EQ(Output.Lines[0], FString(TEXT("test.int = \"42\"")));

    // Values that are not numbers of the variable's kind change nothing and say so.
    struct FBadValue
    {
        const TCHAR* Line;
    };
    // Each case fails for its own reason: a fraction for an int, text, a value past int32's range,
    // NaN, a float past float's range (1e39 exceeds about 3.4e38), and trailing characters.
    for (const FBadValue& Bad : {FBadValue{TEXT("test.int 1.5")}, FBadValue{TEXT("test.int abc")},
                                 FBadValue{TEXT("test.int 99999999999")}, FBadValue{TEXT("test.float nan")}, FBadValue{TEXT("test.float 1e39")},
                                 FBadValue{TEXT("test.float 3x")}})
    {
        Output.Lines.Reset();
        Output.Verbosities.Reset();
        // A refused value still counts as handled: the call returns true and writes exactly one
        // warning line.
        EXPECT_TRUE(Console.ProcessUserConsoleInput(Bad.Line, Output, nullptr)) << FString(Bad.Line).ToUTF8();
        ASSERT_EQ(Output.Lines.Num(), 1) << FString(Bad.Line).ToUTF8();
        EXPECT_TRUE(Output.Lines[0].Contains(TEXT("is not a valid value"))) << FString(Bad.Line).ToUTF8();
        EXPECT_EQ(Output.Verbosities[0], ELogVerbosity::Warning);
    }
    EXPECT_EQ(CVarTestInt.GetValueOnGameThread(), 42);
    EXPECT_FLOAT_EQ(CVarTestFloat.GetValueOnGameThread(), 2.25f);

    // An integer variable set from code drops the fraction.
    CVarTestInt.AsVariable()->Set(7.9f);
    EXPECT_EQ(CVarTestInt.GetValueOnGameThread(), 7);
}

TEST(ConsoleManagerTest, LinesThatNameNoVariableAreLeftToOtherHandlers)
{
    FLinesDevice Output;
    // Empty and blank lines, an unknown command, and a name that only begins with a registered one
    // (test.Int2) all return false and print nothing.
    for (const TCHAR* Line : {TEXT(""), TEXT("   "), TEXT("open Level"), TEXT("test.Int2 5")})
    {
        EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(Line, Output, nullptr)) << FString(Line).ToUTF8();
    }
    EXPECT_TRUE(Output.Lines.IsEmpty());
}
