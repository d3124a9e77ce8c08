#include "CellBuffer/QVFontData.h"
#include "CellBuffer/QVFreeTypeFace.h"
#include "CellBuffer/QuorvinFontAtlas.h"

#include "Containers/StringConv.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

namespace
{
const FString MonoPath = FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf");
const FString SansPath = TEXT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The atlas owns the FreeType library the faces are opened with; faces opened here are not
// recorded by it, and the library frees them when the atlas goes.
class FQVFreeTypeFaceTest : public ::testing::Test
{
protected:
    FQuorvinFontAtlas Atlas;
    FT_Library Library() const { return Atlas.GetLibrary(); }
};
} // namespace

TEST_F(FQVFreeTypeFaceTest, MonospacedFaceHasCellMetrics)
{
    FQVFreeTypeFace Face(Library(), FName(TEXT("DEFAULT")), MonoPath, 18);
    ASSERT_TRUE(Face.IsValid());
    EXPECT_TRUE(Face.bIsMonospaced);
    EXPECT_TRUE(IsFaceMonospaced(Face.Face));
    EXPECT_EQ(Face.FileName, TEXT("DejaVuSansMono.ttf"));
    EXPECT_EQ(Face.CharSize, 18);
    // DejaVu Sans Mono advances 0.6 em and its lines are about 1.16 em high.
    EXPECT_NEAR(Face.Width, 11, 1);
    EXPECT_NEAR(Face.Height, 21, 1);
    const int32 Width18 = Face.Width;
    EXPECT_LT(Face.Descender, 0);
    EXPECT_GT(Face.GetNumGlyphs(), 3000);
    EXPECT_EQ(Face.GetFontDataSize(), 343140);
    ASSERT_NE(Face.GetFontDataBytes(), nullptr);

    // The same size again costs nothing; a bad size changes nothing.
    EXPECT_EQ(Face.SetCharSize(18), 0);
    EXPECT_EQ(Face.SetCharSize(0), -1);
    EXPECT_EQ(Face.CharSize, 18);
    EXPECT_EQ(Face.Width, Width18);
    EXPECT_EQ(Face.SetCharSize(36), 0);
    EXPECT_EQ(Face.CharSize, 36);
    EXPECT_NEAR(Face.Width, 2 * Width18, 1);

    // Copies share the handle and the bytes.
    FQVFreeTypeFace Copy(Face);
    EXPECT_EQ(Copy.Face, Face.Face);
    EXPECT_EQ(Copy.FontData, Face.FontData);

    FT_GlyphSlot Slot = Face.LoadAndRenderGlyph('A', FIntPoint(11, 21), false);
    EXPECT_NE(Slot, nullptr);
    EXPECT_EQ(Face.LoadAndRenderGlyph('A', FIntPoint(0, 21), false), nullptr);
}

TEST_F(FQVFreeTypeFaceTest, ProportionalFaceMeasuresItsProbes)
{
    if (!FPaths::FileExists(SansPath))
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FQVFreeTypeFace Face(Library(), FName(TEXT("Sans")), SansPath, 18);
    ASSERT_TRUE(Face.IsValid());
    EXPECT_FALSE(Face.bIsMonospaced);
    // "W" is the widest probe of DejaVu Sans: wider than the monospaced advance at this size.
    EXPECT_GT(Face.Width, 11);
    EXPECT_GT(Face.Height, 1);
}

TEST_F(FQVFreeTypeFaceTest, FailuresLeaveAnInvalidFaceWithTheirMessage)
{
    struct FCase
    {
        FT_Library Library;
        FString Path;
        int32 Size;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {nullptr, MonoPath, 12, nullptr},
        {Library(), TEXT("/nonexistent/Font.ttf"), 12, TEXT("FQVFreeTypeFace::FQVFreeTypeFace() :: Font data could not be loaded '/nonexistent/Font.ttf'.")},
        {Library(), FString(QV_CONTENT_DIR) + TEXT("/Fonts/QuorvinDefaultFont.json"), 12, TEXT("FreeType could not load font")},
        {Library(), MonoPath, 0, TEXT("FreeType could not set font face character size")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        FQVFreeTypeFace Face(Case.Library, FName(TEXT("X")), Case.Path, Case.Size);
        EXPECT_FALSE(Face.IsValid()) << FTCHARToUTF8(*Case.Path).Get();
        if (Case.Message != nullptr)
        {
            EXPECT_TRUE(Capture.Contains(Case.Message)) << FTCHARToUTF8(Case.Message).Get();
        }
        else
        {
            EXPECT_EQ(Capture.Num(), 0);
        }
        if (Face.Face != nullptr)
        {
                }
    }
    EXPECT_EQ(SetFaceCharSize(nullptr, 12), -1);
    EXPECT_FALSE(IsFaceMonospaced(nullptr));
    EXPECT_EQ(LoadFaceFromMemory(Library(), TArray<uint8>()), nullptr);
}
