/*
 * Checks how FText is built, tested for emptiness, compared and formatted, and how the
 * localisation macros fill in namespace and key. Each case builds texts and compares their UTF-8
 * rendering or flags.
 */
#include "Internationalization/Text.h"

#include <gtest/gtest.h>

// LOCTEXT takes its namespace from this macro, which is why the LOCTEXT case expects "TextTest";
// it is undefined again at the end.
#define LOCTEXT_NAMESPACE "TextTest"

TEST(Text, FromStringNameAndEmpty)
{
    const FText Hello = FText::FromString(TEXT("Hello"));
    EXPECT_EQ(Hello.ToString().ToUTF8(), "Hello");
    EXPECT_FALSE(Hello.IsEmpty());
    EXPECT_TRUE(FText().IsEmpty());
    EXPECT_TRUE(FText::GetEmpty().IsEmpty());
    EXPECT_TRUE(FText::FromString(FString()).IsEmpty());
    EXPECT_TRUE(FText::FromString(TEXT(" \t")).IsEmptyOrWhitespace());
    EXPECT_FALSE(Hello.IsEmptyOrWhitespace());
    EXPECT_EQ(FText::FromName(FName(TEXT("TextTest_Name"))).ToString().ToUTF8(), "TextTest_Name");
    // NAME_None renders as the word "None", so FromName never yields empty text for it.
    EXPECT_EQ(FText::FromName(NAME_None).ToString().ToUTF8(), "None");

    FText Moved = Hello;
    const FText Target = std::move(Moved);
    EXPECT_TRUE(Target.EqualTo(Hello));
    // A copy moved into another FText still counts as identical to the source, unlike two separate
    // FromString calls.
    EXPECT_TRUE(Target.IdenticalTo(Hello));
}

TEST(Text, EqualityWithAndWithoutCase)
{
    const FText A = FText::FromString(TEXT("Text")), B = FText::FromString(TEXT("TEXT"));
    EXPECT_FALSE(A.EqualTo(B));
    EXPECT_TRUE(A.EqualToCaseIgnored(B));
    EXPECT_TRUE(A.EqualTo(FText::FromString(TEXT("Text"))));
    // EqualTo compares content only, while IdenticalTo fails for two texts built separately from
    // the same string.
    EXPECT_FALSE(A.IdenticalTo(FText::FromString(TEXT("Text"))));
}

TEST(Text, LiteralMacrosKeepNamespaceAndKey)
{
    const FText Ns = NSLOCTEXT("Menu", "Quit", "Quit game");
    EXPECT_EQ(Ns.ToString().ToUTF8(), "Quit game");
    EXPECT_EQ(Ns.GetNamespace().ToUTF8(), "Menu");
    EXPECT_EQ(Ns.GetKey().ToUTF8(), "Quit");

    const FText Loc = LOCTEXT("Greeting", "Gr\u00FC\u00DFe");
    EXPECT_EQ(Loc.GetNamespace().ToUTF8(), "TextTest");
    // The string is split after \x9F because a hex escape would otherwise swallow the following
    // 'e' as another hex digit.
    EXPECT_EQ(Loc.ToString().ToUTF8(), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_FALSE(Loc.IsCultureInvariant());

    const FText Inv = INVTEXT("fixed");
    EXPECT_EQ(Inv.ToString().ToUTF8(), "fixed");
    EXPECT_TRUE(Inv.IsCultureInvariant());
    EXPECT_TRUE(Inv.GetKey().IsEmpty());
}

TEST(Text, AsNumberGroupsThousands)
{
    struct FCase { int64 Value; const char* Expected; };
    // The cases cover the 999/1000 grouping boundary, negatives, and INT64_MIN, whose magnitude
    // has no positive int64.
    const FCase Cases[] = {
        { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { -1234, "-1,234" }, { 1234567, "1,234,567" },
        { 100000, "100,000" }, { INT32_MIN, "-2,147,483,648" }, { INT64_MIN, "-9,223,372,036,854,775,808" },
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FText::AsNumber(Case.Value).ToString().ToUTF8(), Case.Expected);
    }
    // The int32 overload is checked separately from the int64 cases.
    EXPECT_EQ(FText::AsNumber(int32(-5)).ToString().ToUTF8(), "-5");
}

#undef LOCTEXT_NAMESPACE
