/*
 * Checks FName's behaviour: case-insensitive equality and hashing that keep the first spelling
 * made, the split of a trailing number from the plain name, the two orderings, and lookups that do
 * not add. Names live in a table shared by the whole process, so each text here starts with
 * NameTest_ and the spelling a test expects is the one it makes first.
 */
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

TEST(Name, NoneFromDefaultEmptyAndNoneText)
{
    // Every form of None: default, empty text, "None" in any case, and a null pointer.
    const FName Default, FromEmpty(TEXT("")), FromNone(TEXT("None")), FromNoneUpper("NONE"), FromNull(static_cast<const TCHAR*>(nullptr));
    for (const FName& Name : { Default, FromEmpty, FromNone, FromNoneUpper, FromNull, FName(NAME_None) })
    {
        EXPECT_TRUE(Name.IsNone());
        EXPECT_TRUE(Name == NAME_None);
        // None still counts as valid.
        EXPECT_TRUE(Name.IsValid());
        EXPECT_EQ(Name.ToString().ToUTF8(), "None");
    }
    EXPECT_FALSE(FName(TEXT("NoneOfThat")).IsNone());
}

TEST(Name, ComparesWithoutCaseAndKeepsFirstSpelling)
{
    const FName First(TEXT("NameTest_FirstSpelling"));
    const FName Second(TEXT("NAMETEST_firstspelling"));
    const FName Narrow("nametest_FIRSTSPELLING");
    EXPECT_EQ(First, Second);
    EXPECT_EQ(First, Narrow);
    EXPECT_EQ(GetTypeHash(First), GetTypeHash(Second));
    EXPECT_EQ(First.GetComparisonIndex(), Second.GetComparisonIndex());
    // The text made first decides the spelling that all equal names print.
    EXPECT_EQ(Second.ToString().ToUTF8(), "NameTest_FirstSpelling");
    EXPECT_EQ(Narrow.ToString().ToUTF8(), "NameTest_FirstSpelling");
    EXPECT_NE(First, FName(TEXT("NameTest_Other")));
    EXPECT_EQ(FName(FString(TEXT("NameTest_FIRSTSPELLING"))), First);

    FString Out(TEXT("stale"));
    // ToString with an out parameter replaces the old contents rather than appending to them.
    Second.ToString(Out);
    EXPECT_EQ(Out.ToUTF8(), "NameTest_FirstSpelling");
    FString Appended(TEXT("x:"));
    First.AppendString(Appended);
    EXPECT_EQ(Appended.ToUTF8(), "x:NameTest_FirstSpelling");

    // Non-ASCII text keeps its units; Latin-1 letters also fold.
    EXPECT_EQ(FName(TEXT("NameTest_\u00C9t\u00E9")), FName(TEXT("NAMETEST_\u00E9T\u00C9")));
    // Len counts characters after conversion from the narrow text, not bytes; the prefix takes 9
    // of the 11.
    EXPECT_EQ(FName("NameTest_\xF0\x9F\x98\x80").ToString().Len(), 11);
}

TEST(Name, NumberSuffixIsSplitFromThePlainName)
{
    const FName Numbered(TEXT("NameTest_Actor_7"));
    // The stored number is the macro's internal form, not the 7 written in the text.
    EXPECT_EQ(Numbered.GetNumber(), NAME_EXTERNAL_TO_INTERNAL(7));
    EXPECT_EQ(Numbered.GetPlainNameString().ToUTF8(), "NameTest_Actor");
    EXPECT_EQ(Numbered.ToString().ToUTF8(), "NameTest_Actor_7");
    // The plain part shares its comparison index with the unnumbered name, but the differing
    // numbers keep the names unequal.
    EXPECT_EQ(Numbered.GetComparisonIndex(), FName(TEXT("NameTest_Actor")).GetComparisonIndex());
    EXPECT_NE(Numbered, FName(TEXT("NameTest_Actor")));
    EXPECT_NE(Numbered, FName(TEXT("NameTest_Actor_8")));
    EXPECT_EQ(Numbered, FName(FName(TEXT("NameTest_actor")), NAME_EXTERNAL_TO_INTERNAL(7)));
    // A suffix of 0 still prints back as _0.
    EXPECT_EQ(FName(TEXT("NameTest_Actor_0")).ToString().ToUTF8(), "NameTest_Actor_0");

    // Not numbers: a leading zero, no underscore, nothing before it, too large.
    for (const TCHAR* Text : { TEXT("NameTest_07"), TEXT("NameTest7"), TEXT("_7"), TEXT("NameTest_99999999999"), TEXT("NameTest_") })
    {
        const FName Name(Text);
        EXPECT_EQ(Name.GetNumber(), NAME_NO_NUMBER_INTERNAL) << TCHAR_TO_UTF8(Text);
        // Text with no number suffix prints back exactly as given.
        EXPECT_EQ(Name.ToString(), FString(Text));
        EXPECT_TRUE(Name.ToString().Equals(Name.GetPlainNameString()));
    }

    // The explicit-number constructor keeps the text whole.
    const FName Explicit(TEXT("NameTest_Piece_3"), NAME_EXTERNAL_TO_INTERNAL(1));
    EXPECT_EQ(Explicit.GetPlainNameString().ToUTF8(), "NameTest_Piece_3");
    EXPECT_EQ(Explicit.ToString().ToUTF8(), "NameTest_Piece_3_1");
}

TEST(Name, LexicalAndFastOrdering)
{
    const FName Apple(TEXT("NameTest_zz_apple")), Banana(TEXT("NameTest_AA_Banana"));
    // Banana was made after Apple, so its index is larger, but it sorts first by text.
    EXPECT_TRUE(Banana.LexicalLess(Apple));
    EXPECT_TRUE(Banana < Apple);
    EXPECT_FALSE(Apple < Banana);
    // FastLess orders by the table entry: Apple was made first.
    EXPECT_TRUE(Apple.FastLess(Banana));
    EXPECT_FALSE(Banana.FastLess(Apple));
    EXPECT_FALSE(Apple.LexicalLess(FName(TEXT("NAMETEST_ZZ_APPLE"))));
    EXPECT_EQ(Apple.Compare(FName(TEXT("NAMETEST_ZZ_APPLE"))), 0);
    EXPECT_TRUE(FName(TEXT("NameTest_N_2")) < FName(TEXT("NameTest_N_10"))); // numbers compare as numbers
    // A name with no number sorts before the same name with number 0.
    EXPECT_TRUE(FName(TEXT("NameTest_N")) < FName(TEXT("NameTest_N_0")));

    TArray<FName> Names{ FName(TEXT("NameTest_c")), FName(TEXT("NameTest_A")), FName(TEXT("NameTest_b")) };
    // Sort uses operator<, which compares text without case, giving A, b, c.
    Names.Sort();
    EXPECT_EQ(Names[0].ToString().ToUTF8(), "NameTest_A");
    EXPECT_EQ(Names[2].ToString().ToUTF8(), "NameTest_c");
}

TEST(Name, FindDoesNotAdd)
{
    // FNAME_Find gives None for text that is not in the table.
    EXPECT_TRUE(FName(TEXT("NameTest_NeverMade_xq"), FNAME_Find).IsNone());
    const FName Made(TEXT("NameTest_Made_xq"));
    // Finding ignores case as well.
    EXPECT_EQ(FName(TEXT("NAMETEST_MADE_XQ"), FNAME_Find), Made);
    // The first lookup did not add the text, so this one still gives None.
    EXPECT_TRUE(FName(TEXT("NameTest_NeverMade_xq"), FNAME_Find).IsNone());
}
