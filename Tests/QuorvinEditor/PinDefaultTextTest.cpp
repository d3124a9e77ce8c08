// Property values as pin default text and back.

#include "Kismet2/BlueprintEditorUtils.h"
#include "QVEditorTestObjects.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

TEST(PinDefaultText, ValuesRoundTripThroughTheirTextAndBadTextIsRefused)
{
    UQVEditorTestObject* Source = NewObject<UQVEditorTestObject>();
    UQVEditorTestObject* Target = NewObject<UQVEditorTestObject>();
    Source->Caption = TEXT("say \"hi\", (twice)");
    Source->Tint = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
    for (const TCHAR* Name : {TEXT("Count"), TEXT("Caption"), TEXT("Tint"), TEXT("Options")})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Name));
        const FProperty* Property = UQVEditorTestObject::StaticClass()->FindPropertyByName(Name);
        FString Text;
        ASSERT_TRUE(FBlueprintEditorUtils::PropertyValueToString(Property, reinterpret_cast<const uint8*>(Source), Text));
        ASSERT_TRUE(FBlueprintEditorUtils::PropertyValueFromString(Property, Text, reinterpret_cast<uint8*>(Target)));
        FString Again;
        ASSERT_TRUE(FBlueprintEditorUtils::PropertyValueToString(Property, reinterpret_cast<const uint8*>(Target), Again));
        EXPECT_EQ(Again, Text);
    }
    EXPECT_EQ(Target->Caption, Source->Caption);

    const FProperty* Options = UQVEditorTestObject::StaticClass()->FindPropertyByName(TEXT("Options"));
    const FProperty* Count = UQVEditorTestObject::StaticClass()->FindPropertyByName(TEXT("Count"));
    const FProperty* Event = UQVEditorTestObject::StaticClass()->FindPropertyByName(TEXT("OnTested"));
    uint8* Data = reinterpret_cast<uint8*>(Target);
    FString Unused;
    EXPECT_FALSE(FBlueprintEditorUtils::PropertyValueFromString(Count, TEXT("12x"), Data));
    EXPECT_FALSE(FBlueprintEditorUtils::PropertyValueFromString(Options, TEXT("(NoSuchField=1)"), Data));
    EXPECT_FALSE(FBlueprintEditorUtils::PropertyValueFromString(Options, TEXT("(OverflowMode=Sideways)"), Data));
    EXPECT_FALSE(FBlueprintEditorUtils::PropertyValueFromString(Options, TEXT("(Layout=(Offset=(X=1,Y=2))"), Data));
    EXPECT_FALSE(FBlueprintEditorUtils::PropertyValueToString(Event, reinterpret_cast<const uint8*>(Source), Unused))
        << "a delegate has no text";
}
