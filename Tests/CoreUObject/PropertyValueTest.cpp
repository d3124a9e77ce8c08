// The pieces every reader and writer of reflected values shares: declared type text, integer
// ranges, object references by kind, and the layouts of the math and colour values.

#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Support/GarbageTestObjects.h"
#include "Support/ReflectionTestTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/PropertyValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace
{
    // Text compared with case (FString's own == ignores it).
    std::string Utf8(const FString& Text)
    {
        // Converting to std::string makes EXPECT_EQ compare with case and print both sides as
        // plain text when a check fails.
        return Text.ToUTF8();
    }
}

TEST(PropertyValueTest, DeclaredTypeTextIsTakenApart)
{
    // Each row holds a declared type, what is left once qualifiers are stripped, the whole text
    // between the outer angle brackets, and its first and second top-level arguments. An empty
    // string stands for "none".
    struct FCase
    {
        const char* CppType;
        const char* ValueType;
        const char* Arguments;
        const char* First;
        const char* Second;
    };
    // The rows cover several cases. "const TArray<int32>&" loses its const and & to give
    // "TArray<int32>". In "TMap<TPair<int32, int32>, float>" only the comma at depth zero splits
    // the arguments, so the first argument is "TPair<int32, int32>" and the second is "float".
    // "TArray<>" and the unclosed "TArray<int32" keep their text but give no arguments.
    const FCase Cases[] = {
        {"const TArray<int32>&", "TArray<int32>", "int32", "int32", ""},
        {"  FName  ", "FName", "", "", ""},
        {"TArray<TObjectPtr<UFoo>>", "TArray<TObjectPtr<UFoo>>", "TObjectPtr<UFoo>", "TObjectPtr<UFoo>", ""},
        {"TMap<FName, TArray<int32>>", "TMap<FName, TArray<int32>>", "FName, TArray<int32>", "FName",
         "TArray<int32>"},
        {"TMap<TPair<int32, int32>, float>&&", "TMap<TPair<int32, int32>, float>", "TPair<int32, int32>, float",
         "TPair<int32, int32>", "float"},
        {"TArray<>", "TArray<>", "", "", ""},
        {"TArray<int32", "TArray<int32", "", "", ""},
    };
    for (const FCase& Case : Cases)
    {
        // Every failure inside the loop is labelled with the row's input text, so a failed row can
        // be told apart from the others.
        SCOPED_TRACE(Case.CppType);
        const FString ValueType = QvPropertyValue::ValueTypeText(FString(Case.CppType));
        EXPECT_EQ(Utf8(ValueType), Case.ValueType);
        EXPECT_EQ(Utf8(QvPropertyValue::TemplateArguments(ValueType)), Case.Arguments);
        EXPECT_EQ(Utf8(QvPropertyValue::TemplateArgument(ValueType, 0)), Case.First);
        EXPECT_EQ(Utf8(QvPropertyValue::TemplateArgument(ValueType, 1)), Case.Second);
        // Index 2 is past the last argument of every row, including the two-argument TMap rows, so
        // it must give an empty string rather than fail.
        EXPECT_EQ(Utf8(QvPropertyValue::TemplateArgument(ValueType, 2)), "");
    }

    // The template name must match exactly and with case, and must be followed directly by '<'.
    // The name must also open a complete value type: "TArrayView" is only a prefix match,
    // "TArray<int32>&" still carries a reference, and a bare "TArray" has no arguments, so all
    // three are refused.
    EXPECT_TRUE(QvPropertyValue::IsTemplateOf(FString("TArray<int32>"), TEXT("TArray")));
    EXPECT_FALSE(QvPropertyValue::IsTemplateOf(FString("TArrayView<int32>"), TEXT("TArray")));
    EXPECT_FALSE(QvPropertyValue::IsTemplateOf(FString("tarray<int32>"), TEXT("TArray"))) << "the name is matched with case";
    EXPECT_FALSE(QvPropertyValue::IsTemplateOf(FString("TArray<int32>&"), TEXT("TArray")));
    EXPECT_FALSE(QvPropertyValue::IsTemplateOf(FString("TArray"), TEXT("TArray")));
}

TEST(PropertyValueTest, IntegerRangesFollowSizeAndSign)
{
    struct FCase
    {
        const FPropertyType* Type;
        int64 Min;
        int64 Max;
    };
    // The range follows the width and signedness of the type, and bool is 0 to 1. The uint64
    // maximum cannot fit in the int64 outputs, so it is expected to stop at the int64 maximum. The
    // reflected enum row expects the same 0 to 255 range as uint8.
    const FCase Cases[] = {
        {&TPropertyTypeOf<bool>::Type, 0, 1},
        {&TPropertyTypeOf<int8>::Type, -128, 127},
        {&TPropertyTypeOf<uint8>::Type, 0, 255},
        {&TPropertyTypeOf<int16>::Type, -32768, 32767},
        {&TPropertyTypeOf<uint16>::Type, 0, 65535},
        {&TPropertyTypeOf<int32>::Type, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()},
        {&TPropertyTypeOf<uint32>::Type, 0, std::numeric_limits<uint32>::max()},
        {&TPropertyTypeOf<int64>::Type, std::numeric_limits<int64>::min(), std::numeric_limits<int64>::max()},
        {&TPropertyTypeOf<uint64>::Type, 0, std::numeric_limits<int64>::max()},
        {&TPropertyTypeOf<EQvTestColor>::Type, 0, 255},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(LexToString(Case.Type->Kind)));
        // Min and Max start reversed as 1 and 0. If GetIntegerRange wrote nothing, even the bool
        // row, which expects 0 and 1, would fail on both checks.
        int64 Min = 1;
        int64 Max = 0;
        QvPropertyValue::GetIntegerRange(*Case.Type, Min, Max);
        EXPECT_EQ(Min, Case.Min);
        EXPECT_EQ(Max, Case.Max);
    }
}

TEST(PropertyValueTest, ObjectReferencesAreReadAndWrittenByTheirKind)
{
    UQvGcTracked* Object = NewObject<UQvGcTracked>();
    UObject* Strong = nullptr;
    TObjectPtr<UObject> Pointer;
    TWeakObjectPtr<UObject> Weak;
    TSubclassOf<UObject> Class;

    const FPropertyType& StrongType = TPropertyTypeOf<UObject*>::Type;
    const FPropertyType& PointerType = TPropertyTypeOf<TObjectPtr<UObject>>::Type;
    const FPropertyType& WeakType = TPropertyTypeOf<TWeakObjectPtr<UObject>>::Type;
    const FPropertyType& ClassType = TPropertyTypeOf<TSubclassOf<UObject>>::Type;
    // The four kinds are a raw pointer, TObjectPtr, a weak pointer and TSubclassOf. Each is
    // written and read through its own type's SetObjectValue and GetObjectValue. The test checks
    // each value both directly and through the type, so a mismatch in layout shows up on one side
    // or the other.
    StrongType.SetObjectValue(&Strong, Object);
    PointerType.SetObjectValue(&Pointer, Object);
    WeakType.SetObjectValue(&Weak, Object);
    // The class-reference kind stores a UClass, so it is given the tracked class itself rather
    // than the object.
    ClassType.SetObjectValue(&Class, UQvGcTracked::StaticClass());
    EXPECT_EQ(Strong, Object);
    EXPECT_EQ(Pointer.Get(), Object);
    EXPECT_EQ(Weak.Get(), Object);
    EXPECT_EQ(Class.Get(), UQvGcTracked::StaticClass());
    EXPECT_EQ(StrongType.GetObjectValue(&Strong), Object);
    EXPECT_EQ(PointerType.GetObjectValue(&Pointer), Object);
    EXPECT_EQ(WeakType.GetObjectValue(&Weak), Object);
    EXPECT_EQ(ClassType.GetObjectValue(&Class), UQvGcTracked::StaticClass());

    // Nothing reflected holds the object: once collected the weak reference reads as none.
    Strong = nullptr;
    Pointer = nullptr;
    CollectGarbage();
    // The weak pointer does not keep the object alive, so after the collection the read goes
    // through the weak pointer and returns null.
    EXPECT_EQ(WeakType.GetObjectValue(&Weak), nullptr);
    WeakType.SetObjectValue(&Weak, nullptr);
    // Writing null through the weak type leaves the pointer explicitly null, not merely stale,
    // because it no longer refers to the collected object.
    EXPECT_TRUE(Weak.IsExplicitlyNull());
}

TEST(PropertyValueTest, PlainValueLayoutsWriteEveryFieldAndReadTheirText)
{
    const FColor Color(1, 2, 250, 4);
    const FLinearColor Linear(0.5f, 0.25f, 1.0f, 0.1f);
    const FVector Vector(1.5, -2.0, 3.0);
    const FVector2D Vector2D(0.25, 8.0);
    const FRotator Rotator(10.0, 20.5, -30.0);
    // The Y value 2147483647 is the int32 maximum, so the round trip is also tested at the top of
    // the range.
    const FIntPoint Point(-7, 2147483647);
    struct FCase
    {
        const TCHAR* CppType;
        const void* Value;
        uint32 Size;
        const char* Text;
    };
    // Floats are expected as the full digits of their value widened to double. For example, 0.1f
    // is stored as 0.10000000149011612, and printing it that way lets ParseText restore the exact
    // same bits. Whole numbers print with ".0", as in "3.0".
    const FCase Cases[] = {
        {TEXT("FColor"), &Color, sizeof(FColor), "(R=1,G=2,B=250,A=4)"},
        {TEXT("FLinearColor"), &Linear, sizeof(FLinearColor), "(R=0.5,G=0.25,B=1.0,A=0.10000000149011612)"},
        {TEXT("FVector"), &Vector, sizeof(FVector), "(X=1.5,Y=-2.0,Z=3.0)"},
        {TEXT("FVector2D"), &Vector2D, sizeof(FVector2D), "(X=0.25,Y=8.0)"},
        {TEXT("FRotator"), &Rotator, sizeof(FRotator), "(P=10.0,Y=20.5,R=-30.0)"},
        {TEXT("FIntPoint"), &Point, sizeof(FIntPoint), "(X=-7,Y=2147483647)"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.CppType));
        const QvPropertyValue::FPlainValueLayout* Layout = QvPropertyValue::FindPlainValueLayout(Case.CppType);
        ASSERT_NE(Layout, nullptr);
        EXPECT_EQ(Layout->Size, Case.Size);
        EXPECT_EQ(Utf8(Layout->ToText(Case.Value)), Case.Text);

        // The text reads back into the same bytes.
        alignas(16) uint8 Read[64] = {};
        ASSERT_LE(Layout->Size, sizeof(Read));
        ASSERT_TRUE(Layout->ParseText(FString(Case.Text), Read));
        EXPECT_EQ(std::memcmp(Read, Case.Value, Layout->Size), 0);
        // Text that is not a field list must be refused with false. The buffer's contents after a
        // failed parse are not checked.
        EXPECT_FALSE(Layout->ParseText(TEXT("(nonsense)"), Read));
    }
    // The bReadFromTables flag is expected false for FRotator and true for FColor.
    EXPECT_FALSE(QvPropertyValue::FindPlainValueLayout(TEXT("FRotator"))->bReadFromTables);
    EXPECT_TRUE(QvPropertyValue::FindPlainValueLayout(TEXT("FColor"))->bReadFromTables);
    // A type with no registered layout and an empty name both give null, so callers must check the
    // result before using it.
    EXPECT_EQ(QvPropertyValue::FindPlainValueLayout(TEXT("FQuat")), nullptr);
    EXPECT_EQ(QvPropertyValue::FindPlainValueLayout(TEXT("")), nullptr);
}
