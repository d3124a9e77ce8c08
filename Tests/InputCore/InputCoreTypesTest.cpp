/*
 * Tests FKey and EKeys. A key is valid only when its name matches a known key, lookup by name
 * ignores case, and each known key has a fixed name and a display name. The six left and right
 * Shift, Control and Alt keys count as modifiers; the other keys tried do not.
 */
#include "InputCoreTypes.h"

#include <gtest/gtest.h>

TEST(KeyTest, EmptyAndUnknownKeysAreNotValid)
{
    EXPECT_FALSE(FKey().IsValid());
    EXPECT_FALSE(EKeys::Invalid.IsValid());
    // A name outside the known keys gives an invalid key, just like the default one.
    EXPECT_FALSE(FKey(TEXT("NoSuchKey")).IsValid());
    EXPECT_EQ(FKey().GetFName(), NAME_None);
}

TEST(KeyTest, KnownKeysAreValidAndFoundByNameWithoutCase)
{
    EXPECT_TRUE(EKeys::A.IsValid());
    EXPECT_TRUE(EKeys::MouseScrollDown.IsValid());
    // Lowercase "spacebar" finds SpaceBar, and "ENTER" hashes like Enter, so hashing agrees with
    // case-blind equality.
    EXPECT_EQ(FKey(TEXT("spacebar")), EKeys::SpaceBar);
    // Left and LeftAlt differ, so names are matched whole, not by prefix.
    EXPECT_NE(EKeys::Left, EKeys::LeftAlt);
    EXPECT_EQ(GetTypeHash(FKey(TEXT("ENTER"))), GetTypeHash(EKeys::Enter));
}

TEST(KeyTest, NamesAndDisplayNames)
{
    struct FCase
    {
        const FKey* Key;
        const TCHAR* Name;
        const TCHAR* Display;
    };
    const FCase Cases[] = {
        {&EKeys::Zero, TEXT("Zero"), TEXT("0")},
        {&EKeys::F12, TEXT("F12"), TEXT("F12")},
        {&EKeys::SpaceBar, TEXT("SpaceBar"), TEXT("Space Bar")},
        {&EKeys::LeftControl, TEXT("LeftControl"), TEXT("Left Ctrl")},
        {&EKeys::PageDown, TEXT("PageDown"), TEXT("Page Down")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Key->ToString(), FString(Case.Name));
        EXPECT_EQ(Case.Key->GetDisplayName().ToString(), FString(Case.Display));
    }
    // An unknown key's display name falls back to its name.
    EXPECT_EQ(FKey(TEXT("Mystery")).GetDisplayName().ToString(), FString(TEXT("Mystery")));
}

TEST(KeyTest, OnlyShiftControlAndAltAreModifiers)
{
    for (const FKey* Key : {&EKeys::LeftShift, &EKeys::RightShift, &EKeys::LeftControl, &EKeys::RightControl,
                            &EKeys::LeftAlt, &EKeys::RightAlt})
    {
        EXPECT_TRUE(Key->IsModifierKey());
    }
    for (const FKey* Key : {&EKeys::A, &EKeys::Tab, &EKeys::LeftMouseButton, &EKeys::Invalid})
    {
        EXPECT_FALSE(Key->IsModifierKey());
    }
}
