/*
 * Tests how a frame's render data is uploaded into the textures of a data texture pack, and how a
 * single pixel buffer writes into a texture. The fixture keeps the pack, the font atlas textures
 * and the set of changed texture names from one upload to the next. Pack starts null and is filled
 * by the first upload; later uploads reuse it. Each Upload empties the name set and then passes
 * all three to QVDataTextures::UpdateDataTextures.
 */
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"
#include "Engine/Texture2D.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderData.h"
#include "RenderingThread.h"
#include "TextureImage.h"
#include "Support/RenderChainTestSupport.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
using QVRenderTest::MakeResult;

// Rendering commands are flushed first so the image bytes read here include uploads still queued
// for the render thread. A null texture, or one without a resource, gives an empty array.
TArray<uint8> ImageBytes(UTexture2D* Texture)
{
    FlushRenderingCommands();
    return Texture && Texture->GetResource() ? Texture->GetResource()->GetImage()->Bytes : TArray<uint8>();
}

class RenderDataTextures : public ::testing::Test
{
protected:
    void Upload(const FQVRenderData& Result)
    {
        // Emptying the set first means it holds only the names reported by this upload.
        Changed.Reset();
        QVDataTextures::UpdateDataTextures(GetTransientPackage(), AtlasTextures, Pack, Result, Changed);
    }

    // UpdateDataTextures receives this pointer by reference and sets it on the first upload.
    UQVDataTexturePack* Pack = nullptr;
    // Holds one slot per font atlas page, in page order, and persists across uploads; a page that
    // was never given stays null.
    TArray<UTexture2D*> AtlasTextures;
    TSet<EQVTexName> Changed;
};
} // namespace

TEST_F(RenderDataTextures, FirstUploadCreatesTexturesTheNextReusesThemAndResizesInPlace)
{
    // The third argument shows up in both the frame number and the pixel bytes: 7 gives frame 107,
    // and later 9 and 11 appear as byte values.
    const TSharedPtr<FQVRenderData> First = MakeResult(4, 3, 7);
    // The foreground bytes are copied before the upload, because the upload takes the buffer's
    // pixels and leaves its data null.
    const TArray<uint8> Foreground(First->ForegroundColors->GetData(), First->ForegroundColors->DataSize);
    Upload(*First);
    ASSERT_NE(Pack, nullptr);
    EXPECT_EQ(Pack->FrameNumber, 107u);
    EXPECT_EQ(Pack->TermMetrics, First->Metrics);
    EXPECT_TRUE(Pack->AnyCellData());
    EXPECT_TRUE(Pack->AnyRectangleData());
    EXPECT_TRUE(Pack->bExtraCellDataUpdated);
    EXPECT_NE(Pack->ExtraCellDataTexture, nullptr);
    // Every buffer's pixels went to the upload: the buffers hold nothing any more.
    EXPECT_EQ(First->ForegroundColors->GetData(), nullptr);
    EXPECT_FALSE(First->ForegroundColors->bOwnsData);
    EXPECT_EQ(First->Rectangles->RectColors->GetData(), nullptr);
    EXPECT_EQ(ImageBytes(Pack->FGColorTexture), Foreground);
    const TSet<EQVTexName> Expected = {EQVTexName::ForegroundColors, EQVTexName::BackgroundColors, EQVTexName::GlyphHeaders,
                                       EQVTexName::GlyphCoords,      EQVTexName::RectangleCoords,  EQVTexName::RectangleColors};
    EXPECT_EQ(Changed.Num(), Expected.Num());
    EXPECT_TRUE(Changed.Includes(Expected));

    UTexture2D* const Foregrounds = Pack->FGColorTexture;
    UTexture2D* const Backgrounds = Pack->BGColorTexture;
    // At the same size, the texture object is kept and only its bytes change; byte 2 now holds 9.
    Upload(*MakeResult(4, 3, 9));
    EXPECT_EQ(Pack->FGColorTexture, Foregrounds);
    EXPECT_EQ(ImageBytes(Pack->FGColorTexture)[2], 9);

    // A new terminal size rebuilds the same texture objects.
    Upload(*MakeResult(6, 2, 11));
    EXPECT_EQ(Pack->FGColorTexture, Foregrounds);
    EXPECT_EQ(Pack->BGColorTexture, Backgrounds);
    EXPECT_EQ(Pack->FGColorTexture->GetSizeX(), 6);
    EXPECT_EQ(Pack->FGColorTexture->GetSizeY(), 2);
    EXPECT_EQ(ImageBytes(Pack->BGColorTexture)[5], 11);
}

TEST_F(RenderDataTextures, MissingBuffersClearTheirFlagsAndAddNoNames)
{
    TSharedPtr<FQVRenderData> Result = MakeResult(4, 3, 1);
    Upload(*Result);
    // Without glyph coordinates or a rectangle record the cells and rectangles count as absent,
    // though the older textures stay; extra cell data alone names nothing.
    TSharedPtr<FQVRenderData> Partial = MakeResult(4, 3, 2);
    Partial->GlyphCoords.Reset();
    Partial->Rectangles.Reset();
    Upload(*Partial);
    EXPECT_FALSE(Pack->bGlyphCoordsUpdated);
    EXPECT_NE(Pack->GlyphCoordsTexture, nullptr);
    EXPECT_FALSE(Pack->AnyCellData());
    EXPECT_EQ(Pack->NumRectangles, 0);
    EXPECT_FALSE(Pack->AnyRectangleData());
    EXPECT_FALSE(Changed.Contains(EQVTexName::GlyphCoords));
    EXPECT_FALSE(Changed.Contains(EQVTexName::RectangleCoords));

    FQVRenderData ExtraOnly;
    ExtraOnly.ExtraCellData = MakeSharedScalarPixelBuffer(4, 3, FLinearColor::White);
    Upload(ExtraOnly);
    EXPECT_TRUE(Pack->bExtraCellDataUpdated);
    EXPECT_EQ(Changed.Num(), 0);
}

TEST_F(RenderDataTextures, AtlasPagesKeepOneTexturePerPageInPageOrder)
{
    FQVRenderData Result;
    // Pages 0 and 2 are null, so only slot 1 receives a texture.
    Result.FontAtlasPages = {nullptr, MakeSharedColorPixelBuffer(8, 8, FLinearColor::White), nullptr};
    Upload(Result);
    EXPECT_TRUE(Changed.Contains(EQVTexName::FontAtlasPage));
    ASSERT_EQ(AtlasTextures.Num(), 3);
    EXPECT_EQ(AtlasTextures[0], nullptr);
    ASSERT_NE(AtlasTextures[1], nullptr);
    EXPECT_EQ(AtlasTextures[2], nullptr);
    EXPECT_EQ(Pack->FontAtlasTextures, AtlasTextures);
    UTexture2D* const Page1 = AtlasTextures[1];

    // Page 0 arrives later: it takes slot 0 and page 1 keeps its texture.
    FQVRenderData Next;
    Next.FontAtlasPages = {MakeSharedColorPixelBuffer(8, 8, FLinearColor::Red), nullptr};
    Upload(Next);
    // The array's length follows the latest page list, so it drops from three slots to two.
    ASSERT_EQ(AtlasTextures.Num(), 2);
    EXPECT_NE(AtlasTextures[0], nullptr);
    EXPECT_EQ(AtlasTextures[1], Page1);
    // In B8G8R8A8 order red is the third byte of a pixel, so 255 at byte 2 shows that page 0's red
    // pixels were written.
    EXPECT_EQ(ImageBytes(AtlasTextures[0])[2], 255) << "page 0 holds page 0's pixels";

    // A result without pages leaves them and still hands them to the pack.
    Upload(FQVRenderData());
    EXPECT_FALSE(Changed.Contains(EQVTexName::FontAtlasPage));
    EXPECT_EQ(Pack->FontAtlasTextures, AtlasTextures);
}

TEST(RenderPixelBufferUpload, OwnedPixelsAreHandedOverAndBorrowedOnesCopied)
{
    UTexture2D* Texture = nullptr;
    // Texture starts null and is passed by reference; the texture set by this first upload is then
    // reused by the later writes.
    FQVPixelBuffer Owned(2, 2, false, PF_B8G8R8A8, FLinearColor::Transparent);
    // Index 3 is the last pixel of the 2 x 2 buffer.
    Owned.WriteColor(3, FColor(10, 20, 30, 40));
    ASSERT_TRUE(Owned.UpdateTexture(Texture));
    EXPECT_EQ(Owned.GetData(), nullptr);
    EXPECT_FALSE(Owned.UpdateTexture(Texture)) << "the pixels went to the first upload";

    // A buffer over someone else's pixels keeps them: the upload frees a copy of its own.
    uint8 Borrowed[16] = {};
    // At 4 bytes per pixel, byte 12 is the first byte of pixel 3 (3 × 4).
    Borrowed[12] = 99;
    FQVPixelBuffer View(2, 2, false, PF_B8G8R8A8, FLinearColor::Transparent);
    // The buffer's own allocation is freed before Data is pointed at the stack array, so it is not
    // lost.
    std::free(View.Data);
    View.Data = Borrowed;
    View.bOwnsData = false;
    ASSERT_TRUE(View.WriteToTexture(Texture));
    EXPECT_EQ(View.GetData(), Borrowed);
    EXPECT_EQ(ImageBytes(Texture)[12], 99);
    // Data is reset so View no longer points at the stack array when it is destroyed.
    View.Data = nullptr;

    // A texture of another size, format or colour space is refused.
    FQVPixelBuffer Float(2, 2, false, PF_A32B32G32R32F, FLinearColor::Transparent);
    EXPECT_FALSE(Float.WriteToTexture(Texture));
    // A refused write leaves the buffer holding its pixels.
    EXPECT_NE(Float.GetData(), nullptr);
    FQVPixelBuffer Larger(3, 2, false, PF_B8G8R8A8, FLinearColor::Transparent);
    EXPECT_FALSE(Larger.WriteToTexture(Texture));
    FQVPixelBuffer Srgb(2, 2, true, PF_B8G8R8A8, FLinearColor::Transparent);
    EXPECT_FALSE(Srgb.WriteToTexture(Texture));
    EXPECT_FALSE(Srgb.WriteToTexture(nullptr));
}
