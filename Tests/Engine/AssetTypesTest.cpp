/*
 * Tests the engine's asset types: transient textures and their size checks, textures loaded from
 * JSON files that name a PNG picture, and linear float curves. The loading test writes its own
 * content folder and points the content mount at it. It forgets loaded assets before and after,
 * then restores the configured folder.
 */
#include "Common/QvScopedTempDir.h"
#include "Curves/CurveFloat.h"
#include "Engine/AssetLoading.h"
#include "Engine/Texture2D.h"
#include "ImageUtils.h"
#include "Logging/LogCapture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(Texture2D, CreateTransientHoldsOneZeroedMip)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(3, 2, PF_A32B32G32R32F);
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 3);
    EXPECT_EQ(Texture->GetSizeY(), 2);
    EXPECT_EQ(Texture->GetPixelFormat(), PF_A32B32G32R32F);
    FTexture2DMipMap& Mip = Texture->GetPlatformData()->Mips[0];
    // A PF_A32B32G32R32F pixel is four 32-bit floats, 16 bytes, so a 3 by 2 mip holds 96 bytes.
    EXPECT_EQ(Mip.BulkData.GetBulkDataSize(), 3 * 2 * 16);
    const uint8* Bytes = static_cast<const uint8*>(Mip.BulkData.Lock(LOCK_READ_ONLY));
    for (int64 I = 0; I < Mip.BulkData.GetBulkDataSize(); ++I)
    {
        ASSERT_EQ(Bytes[I], 0);
    }
    Mip.BulkData.Unlock();
}

TEST(Texture2D, CreateTransientRefusesBadSizes)
{
    FLogCapture Capture;
    EXPECT_EQ(UTexture2D::CreateTransient(0, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, -1), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_Unknown), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(65536, 65536), nullptr);
    // The four refused calls between them log four lines naming CreateTransient.
    EXPECT_EQ(Capture.Count(TEXT("CreateTransient")), 4);
}

// A texture asset is a JSON file naming a PNG picture, beside it or by absolute path: the picture's
// pixels become the texture's one mip of 8-bit BGRA, alpha included, exactly. A file that names no
// picture, a picture that is missing or not a PNG, loads nothing and says why.
TEST(Texture2DAsset, APngPictureNamedByItsFileLoadsAsTheTextureAndABadOneIsRefused)
{
    // Suffixing the process id gives each test process its own folder.
    const std::filesystem::path Content = std::filesystem::path(QvTest::ProcessTempDir()) / ("qv_textures_" + std::to_string(getpid()));
    const std::filesystem::path Pictures = Content / "Pictures";
    std::filesystem::create_directories(Pictures);
    const TArray<FColor> Pixels = {FColor(255, 0, 0), FColor(0, 255, 0), FColor(0, 0, 255),
                                   FColor(10, 20, 30, 128), FColor(255, 255, 255), FColor(0, 0, 0, 0)};
    ASSERT_TRUE(FImageUtils::WritePNG(FString((Pictures / "Picture.png").string().c_str()), 3, 2, Pixels));
    const auto WriteAsset = [&Pictures](const char* Name, const std::string& Json) { std::ofstream(Pictures / Name) << Json; };
    WriteAsset("T_Beside.json", R"({ "Image": "Picture.png" })");
    WriteAsset("T_Absolute.json", "{ \"Image\": \"" + (Pictures / "Picture.png").string() + "\" }");
    WriteAsset("T_NoImage.json", R"({ "Picture": "Picture.png" })");
    WriteAsset("T_Missing.json", R"({ "Image": "Nowhere.png" })");
    // Names a file that exists but holds JSON, so the failure comes from decoding the PNG, not
    // from finding the file.
    WriteAsset("T_NotAPicture.json", R"({ "Image": "T_Beside.json" })");
    WriteAsset("T_NotAnObject.json", R"([ "Picture.png" ])");
    // Drops cached assets so the loads below read these files rather than results kept from
    // earlier tests.
    FContentMount::ForgetLoadedAssets();
    FContentMount::SetContentDir(FString(Content.string().c_str()));

    // Both the plain object path and the class-quoted form resolve under the /Quorvin mount to the
    // files just written.
    for (const TCHAR* Path : {TEXT("/Quorvin/Pictures/T_Beside.T_Beside"), TEXT("Texture2D'/Quorvin/Pictures/T_Absolute.T_Absolute'")})
    {
        UTexture2D* Texture = LoadObject<UTexture2D>(nullptr, Path);
        ASSERT_NE(Texture, nullptr) << TCHAR_TO_UTF8(Path);
        EXPECT_EQ(Texture->GetSizeX(), 3);
        EXPECT_EQ(Texture->GetSizeY(), 2);
        EXPECT_EQ(Texture->GetPixelFormat(), PF_B8G8R8A8);
        EXPECT_TRUE(Texture->SRGB);
        EXPECT_NE(Texture->GetResource(), nullptr) << "ready to be drawn";
        FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
        // Six BGRA pixels at four bytes each: 24 bytes.
        ASSERT_EQ(Bulk.GetBulkDataSize(), 6 * 4);
        TArray<FColor> Loaded;
        Loaded.SetNumUninitialized(6);
        // FColor is stored as B, G, R, A bytes, so the raw mip compares directly with the pixels
        // written.
        std::memcpy(Loaded.GetData(), Bulk.Lock(LOCK_READ_ONLY), 6 * 4);
        Bulk.Unlock();
        EXPECT_EQ(Loaded, Pixels) << TCHAR_TO_UTF8(Path);
    }
    struct FCase
    {
        const TCHAR* Path;
        const TCHAR* Why;
    };
    // These paths omit the object name after a dot; each must return null and log the given
    // reason.
    for (const FCase& Case : {FCase{TEXT("/Quorvin/Pictures/T_NoImage"), TEXT("a texture names no file in \"Image\"")},
                              FCase{TEXT("/Quorvin/Pictures/T_Missing"), TEXT("cannot read the PNG file")},
                              FCase{TEXT("/Quorvin/Pictures/T_NotAPicture"), TEXT("cannot read the PNG file")},
                              FCase{TEXT("/Quorvin/Pictures/T_NotAnObject"), TEXT("not a JSON object")}})
    {
        FLogCapture Log;
        EXPECT_EQ(LoadObject<UTexture2D>(nullptr, Case.Path), nullptr) << TCHAR_TO_UTF8(Case.Path);
        EXPECT_TRUE(Log.Contains(Case.Why)) << TCHAR_TO_UTF8(Case.Path);
    }
    FContentMount::ForgetLoadedAssets();
    // Restores the build's configured content folder so later tests load the real assets.
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    std::filesystem::remove_all(Content);
}

TEST(CurveFloat, EvaluatesLinearlyAndClampsAtTheEnds)
{
    FRichCurve Curve;
    // An empty curve returns the default passed as the second argument.
    EXPECT_EQ(Curve.Eval(1.0f, 5.0f), 5.0f);
    Curve.AddKey(2.0f, 10.0f);
    Curve.AddKey(0.0f, 0.0f);
    Curve.AddKey(1.0f, 4.0f);
    // Re-adding a key at an existing time replaces its value instead of adding a fourth key.
    Curve.AddKey(1.0f, 2.0f); // replaces the key at 1
    ASSERT_EQ(Curve.GetNumKeys(), 3);
    struct FCase { float Time; float Expected; };
    // Outside the keys the curve clamps to the end values. Between keys it interpolates linearly:
    // 1.5 lies halfway from 2 to 10, giving 6.
    for (const FCase& Case : {FCase{-1.0f, 0.0f}, FCase{0.5f, 1.0f}, FCase{1.0f, 2.0f}, FCase{1.5f, 6.0f}, FCase{9.0f, 10.0f}})
    {
        EXPECT_FLOAT_EQ(Curve.Eval(Case.Time), Case.Expected) << Case.Time;
    }
}
