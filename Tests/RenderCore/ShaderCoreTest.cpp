// The shader source directory table: what is accepted, what is refused, and the reset.

#include "Logging/LogCapture.h"
#include "ShaderCore.h"

#include <gtest/gtest.h>


namespace
{
// Clears the global table before and after every test, so mappings left by one test do not show up
// in another's counts.
class ShaderCoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetAllShaderSourceDirectoryMappings(); }
    void TearDown() override { ResetAllShaderSourceDirectoryMappings(); }
};
} // namespace

TEST_F(ShaderCoreTest, MapsVirtualDirectoriesUntilReset)
{
    // This folder exists and its child below does not, giving one valid target and one missing
    // target.
    const FString Existing = FString(QV_TEST_SOURCE_DIR);
    const FString Missing = Existing + TEXT("/NoSuchFolder");
    // Capture starts before both adds, so a count of exactly one warning shows that the existing
    // folder adds none.
    FLogCapture Capture;
    AddShaderSourceDirectoryMapping(TEXT("/Plugin"), Existing);
    AddShaderSourceDirectoryMapping(TEXT("/Other"), Missing);
    EXPECT_EQ(Capture.Count(TEXT("does not exist")), 1) << "a missing folder is accepted with a warning";

    TMap<FString, FString> Mappings = AllShaderSourceDirectoryMappings();
    ASSERT_EQ(Mappings.Num(), 2);
    EXPECT_EQ(Mappings[TEXT("/Plugin")], Existing);
    EXPECT_EQ(Mappings[TEXT("/Other")], Missing);

    ResetAllShaderSourceDirectoryMappings();
    EXPECT_EQ(AllShaderSourceDirectoryMappings().Num(), 0);
    // After a reset the same name may be mapped again.
    AddShaderSourceDirectoryMapping(TEXT("/Plugin"), Missing);
    EXPECT_EQ(AllShaderSourceDirectoryMappings()[TEXT("/Plugin")], Missing);
}

TEST_F(ShaderCoreTest, RefusesBadVirtualDirectoriesAndSecondMappings)
{
    const FString Dir = FString(QV_TEST_SOURCE_DIR);
    AddShaderSourceDirectoryMapping(TEXT("/Plugin"), Dir);
    FLogCapture Capture;
    // Empty, root alone, no leading slash and a trailing slash are each refused, one warning
    // apiece.
    for (const TCHAR* Bad : {TEXT(""), TEXT("/"), TEXT("Plugin2"), TEXT("/Plugin2/")})
    {
        AddShaderSourceDirectoryMapping(Bad, Dir);
    }
    EXPECT_EQ(Capture.Count(TEXT("is not a virtual shader directory")), 4);
    // A second mapping for a name already taken is refused with a warning and leaves the first
    // target in place.
    AddShaderSourceDirectoryMapping(TEXT("/Plugin"), Dir + TEXT("/Elsewhere"));
    EXPECT_TRUE(Capture.Contains(TEXT("/Plugin is already mapped to")));

    const TMap<FString, FString> Mappings = AllShaderSourceDirectoryMappings();
    ASSERT_EQ(Mappings.Num(), 1);
    EXPECT_EQ(Mappings[TEXT("/Plugin")], Dir) << "the first mapping stays";
}
