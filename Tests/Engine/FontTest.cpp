/*
 * Checks font assets. A font described in JSON under the content directory loads by object path,
 * and the class-quoted form of that path returns the same object. The default, sub and fallback
 * typefaces are read, with their file names resolved against a base folder. Malformed descriptions
 * are refused and leave an already loaded font untouched. Loading from any thread other than the
 * game thread is fatal. Loaded fonts are cached in FContentMount, so every test that loads by path
 * clears that cache before and after it runs.
 */
#include "Engine/AssetLoading.h"
#include "Engine/Font.h"

#include "Containers/StringConv.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Package-and-object form of the path, loaded both by the first test and by the death test.
const TCHAR* const DefaultFontPath = TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont");
}

TEST(FontAsset, DefaultFontLoadsFromItsDescription)
{
    // Clearing the cache makes this load read the description from disk instead of returning a
    // font left behind by another test. Setting the content directory makes the path resolve under
    // QV_CONTENT_DIR.
    FContentMount::ForgetLoadedAssets();
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    UFont* Font = LoadObject<UFont>(nullptr, DefaultFontPath);
    ASSERT_NE(Font, nullptr);
    // The quoted, class-prefixed spelling must return the cached object rather than load a second
    // copy.
    EXPECT_EQ(LoadObject<UFont>(nullptr, TEXT("Font'/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont'")), Font);

    const FCompositeFont* Composite = Font->GetCompositeFont();
    // The shipped description holds exactly one default face, with no sub-typefaces and no
    // fallback faces.
    ASSERT_EQ(Composite->DefaultTypeface.Fonts.Num(), 1);
    const FTypefaceEntry& Entry = Composite->DefaultTypeface.Fonts[0];
    EXPECT_EQ(Entry.Name, FName(TEXT("DEFAULT")));
    // The file is named relative to the description's folder.
    EXPECT_EQ(Entry.Font.GetFontFilename(), FPaths::Combine(FString(QV_CONTENT_DIR), TEXT("Fonts"), TEXT("DejaVuSansMono.ttf")));
    // Fails if the description names a font file that is not present in the content directory.
    EXPECT_TRUE(FPaths::FileExists(Entry.Font.GetFontFilename()));
    EXPECT_EQ(Composite->SubTypefaces.Num(), 0);
    EXPECT_EQ(Composite->FallbackTypeface.Typeface.Fonts.Num(), 0);
    // Leaves the cache empty so later tests do not find this font already loaded.
    FContentMount::ForgetLoadedAssets();
}

TEST(FontAsset, FullDescriptionReadsEveryPart)
{
    // A font built in memory and filled straight from a string, with "/base" as the folder that
    // relative file names are joined to.
    UFont* Font = NewObject<UFont>();
    FString Error;
    ASSERT_TRUE(Font->LoadFromJsonString(TEXT(R"({
        "DefaultTypeface": [ { "Name": "DEFAULT", "File": "Mono.ttf" }, { "Name": "Bold", "File": "/abs/Bold.ttf" } ],
        "SubTypefaces": [ { "Fonts": [ { "Name": "Box", "File": "Box.ttf" } ], "CharacterRanges": [ [9472, 9631], [65, 65] ], "ScalingFactor": 0.5 } ],
        "FallbackTypeface": { "Fonts": [ { "Name": "Last", "File": "sub/Last.ttf" } ] } })"),
                                         TEXT("/base"), Error))
        << FTCHARToUTF8(*Error).Get();
    const FCompositeFont& Composite = Font->CompositeFont;
    ASSERT_EQ(Composite.DefaultTypeface.Fonts.Num(), 2);
    // Relative "Mono.ttf" becomes "/base/Mono.ttf", absolute "/abs/Bold.ttf" is kept as given, and
    // "sub/Last.ttf" keeps its subfolder under "/base".
    EXPECT_EQ(Composite.DefaultTypeface.Fonts[0].Font.GetFontFilename(), TEXT("/base/Mono.ttf"));
    EXPECT_EQ(Composite.DefaultTypeface.Fonts[1].Font.GetFontFilename(), TEXT("/abs/Bold.ttf"));
    ASSERT_EQ(Composite.SubTypefaces.Num(), 1);
    EXPECT_EQ(Composite.SubTypefaces[0].ScalingFactor, 0.5f);
    // Each range is an inclusive [low, high] pair: [9472, 9631] contains both of its ends but not
    // 9632, and [65, 65] holds the single code point 65.
    ASSERT_EQ(Composite.SubTypefaces[0].CharacterRanges.Num(), 2);
    EXPECT_TRUE(Composite.SubTypefaces[0].CharacterRanges[0].Contains(9472));
    EXPECT_TRUE(Composite.SubTypefaces[0].CharacterRanges[0].Contains(9631));
    EXPECT_FALSE(Composite.SubTypefaces[0].CharacterRanges[0].Contains(9632));
    EXPECT_TRUE(Composite.SubTypefaces[0].CharacterRanges[1].Contains(65));
    ASSERT_EQ(Composite.FallbackTypeface.Typeface.Fonts.Num(), 1);
    EXPECT_EQ(Composite.FallbackTypeface.Typeface.Fonts[0].Name, FName(TEXT("Last")));
    EXPECT_EQ(Composite.FallbackTypeface.Typeface.Fonts[0].Font.GetFontFilename(), TEXT("/base/sub/Last.ttf"));
}

TEST(FontAsset, BadDescriptionsAreRefusedAndChangeNothing)
{
    UFont* Font = NewObject<UFont>();
    FString Error;
    // A good load comes first, so every refusal below can be checked against a known state: one
    // default face at /b/A.ttf.
    ASSERT_TRUE(Font->LoadFromJsonString(TEXT(R"({ "DefaultTypeface": [ { "Name": "DEFAULT", "File": "A.ttf" } ] })"), TEXT("/b"), Error));
    // Each string breaks a single rule: not JSON, a top level that is not an object, no
    // DefaultTypeface, a DefaultTypeface that is not an array, an entry without File, an empty
    // Name, a range with low above high, a negative bound, a sub-typeface without Fonts, and a
    // ScalingFactor that is not a number.
    const TCHAR* const Bad[] = {
        TEXT("not json"),
        TEXT("[]"),
        TEXT("{}"),
        TEXT(R"({ "DefaultTypeface": {} })"),
        TEXT(R"({ "DefaultTypeface": [ { "Name": "X" } ] })"),
        TEXT(R"({ "DefaultTypeface": [ { "Name": "", "File": "a" } ] })"),
        TEXT(R"({ "DefaultTypeface": [], "SubTypefaces": [ { "Fonts": [], "CharacterRanges": [ [5, 1] ] } ] })"),
        TEXT(R"({ "DefaultTypeface": [], "SubTypefaces": [ { "Fonts": [], "CharacterRanges": [ [-1, 1] ] } ] })"),
        TEXT(R"({ "DefaultTypeface": [], "SubTypefaces": [ { "CharacterRanges": [] } ] })"),
        TEXT(R"({ "DefaultTypeface": [], "FallbackTypeface": { "Fonts": [], "ScalingFactor": "x" } })"),
    };
    for (const TCHAR* Json : Bad)
    {
        // Cleared so that a message left by the previous case cannot satisfy the non-empty check.
        Error.Empty();
        EXPECT_FALSE(Font->LoadFromJsonString(Json, TEXT("/b"), Error)) << FTCHARToUTF8(Json).Get();
        EXPECT_FALSE(Error.IsEmpty());
        // The test requires a refused description to leave CompositeFont exactly as the earlier
        // good load left it.
        ASSERT_EQ(Font->CompositeFont.DefaultTypeface.Fonts.Num(), 1);
        EXPECT_EQ(Font->CompositeFont.DefaultTypeface.Fonts[0].Font.GetFontFilename(), TEXT("/b/A.ttf"));
    }
}

TEST(FontAssetDeathTest, LoadingOffTheGameThreadIsFatalCachedOrNot)
{
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    // Runs once with the cache empty and once with the font already cached on the game thread, so
    // the thread check must fire even when the object could simply be returned from the cache.
    for (const bool bCached : {false, true})
    {
        SCOPED_TRACE(bCached ? "cached" : "not loaded yet");
        EXPECT_DEATH(
            {
                FContentMount::ForgetLoadedAssets();
                if (bCached)
                {
                    // Fills the cache from the game thread before the worker thread asks for the
                    // same path.
                    LoadObject<UFont>(nullptr, DefaultFontPath);
                }
                std::thread([] { LoadObject<UFont>(nullptr, DefaultFontPath); }).join();
            },
            "assets can only be loaded on the game thread");
    }
    // Clears anything this process may have cached while setting up the death cases.
    FContentMount::ForgetLoadedAssets();
}
