/*
 * Tests that a font file is read whole into memory, with its bare file name taken from the path,
 * and that the cache hands out one shared copy per path. The cache comes from a static Get that
 * returns the same shared instance while anyone holds it. Once every holder has let go, Get builds
 * a new, empty cache. A load that fails returns an invalid pointer, logs on every attempt and is
 * never stored.
 */
#include "CellBuffer/QVFontData.h"
#include "CellBuffer/QVFontDataCache.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
const FString MonoPath = FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf");
}

TEST(FontDataTest, ReadsWholeFileAndNamesIt)
{
    FQVFontData Data(MonoPath);
    EXPECT_TRUE(Data.bLoaded);
    EXPECT_EQ(Data.Path, MonoPath);
    // 343140 is the byte size of the bundled font, so matching it shows the whole file was read.
    EXPECT_EQ(Data.GetSize(), 343140);
    EXPECT_EQ(Data.GetFileName(), TEXT("DejaVuSansMono.ttf"));
    EXPECT_EQ(QVFontUtils::GetFileNameOfPath(TEXT("C:\\Fonts\\Term.ttf")), TEXT("Term.ttf"));
    // A path with no separator comes back unchanged as its own file name.
    EXPECT_EQ(QVFontUtils::GetFileNameOfPath(TEXT("Term.ttf")), TEXT("Term.ttf"));
}

TEST(FontDataCacheTest, SharesOneCopyPerPathWhileHeld)
{
    TSharedPtr<FQVFontDataCache> Cache = FQVFontDataCache::Get();
    EXPECT_EQ(FQVFontDataCache::Get(), Cache);
    TSharedPtr<FQVFontData> First = Cache->GetOrLoad(MonoPath);
    TSharedPtr<FQVFontData> Second = Cache->GetOrLoad(MonoPath);
    ASSERT_TRUE(First.IsValid());
    EXPECT_EQ(First, Second);

    // Listing: the cache's own reference, the two here and the one taken for the listing.
    EXPECT_TRUE(Cache->ToString().StartsWith(TEXT("FONT DATA CACHE\n\nTotal Size: 0.33 MiB\nNum Fonts: 1\n\n")));
    // The 0.33 MiB above is 343140 / 1048576 = 0.327, rounded to two places.
    EXPECT_TRUE(Cache->ToString().EndsWith(TEXT("DejaVuSansMono.ttf [4 using :: 343140 bytes]\n")));

    // Once the last holder lets go, the next cache starts empty and reads the file again.
    const FQVFontData* OldData = First.Get();
    First.Reset();
    Second.Reset();
    Cache.Reset();
    // Get yields a fresh, empty cache here only because no shared pointer to the old one remains.
    TSharedPtr<FQVFontDataCache> Fresh = FQVFontDataCache::Get();
    EXPECT_EQ(Fresh->ToString(), TEXT("FONT DATA CACHE\n\nTotal Size: 0.00 MiB\nNum Fonts: 0\n\n"));
    TSharedPtr<FQVFontData> Reloaded = Fresh->GetOrLoad(MonoPath);
    ASSERT_TRUE(Reloaded.IsValid());
    EXPECT_EQ(Reloaded->GetSize(), 343140);
    (void)OldData;
}

TEST(FontDataCacheTest, UnreadablePathIsReadAndReportedEachTime)
{
    TSharedPtr<FQVFontDataCache> Cache = FQVFontDataCache::Get();
    const FString Missing = TEXT("/nonexistent/Missing.ttf");
    FLogCapture Capture;
    EXPECT_FALSE(Cache->GetOrLoad(Missing).IsValid());
    EXPECT_FALSE(Cache->GetOrLoad(Missing).IsValid());
    // Two identical log lines show the failed path is not remembered, so each call tries to read
    // the file again.
    EXPECT_EQ(Capture.Count(TEXT("FQVFontData::FQVFontData() :: Font could not be loaded from path: /nonexistent/Missing.ttf")), 2);
    EXPECT_FALSE(Cache->ToString().Contains(TEXT("Missing.ttf")));

    // Clear keeps the cache instance but drops every stored font.
    Cache->Clear();
    EXPECT_TRUE(Cache->ToString().EndsWith(TEXT("Num Fonts: 0\n\n")));
}
