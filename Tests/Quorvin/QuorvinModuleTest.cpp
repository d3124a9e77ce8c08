// The runtime module: at start-up "/Quorvin" maps to the plugin's shader folder (in the project,
// else the engine's store location, checked or not); at shut-down every mapping is reset.

#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Points the project and engine folders at a fresh temporary tree for each test and clears the
// shader folder mappings, so each test starts with no "/Quorvin" mapping and only the folders it
// creates.
class QuorvinModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SavedProjectDir = FPaths::ProjectDir();
        SavedEngineDir = FPaths::EngineDir();
        // The folder name holds the random seed and the test name, so different runs and different
        // tests never share a folder.
        Root = std::filesystem::temp_directory_path() /
               ("QuorvinModuleTest_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Root / "Project");
        std::filesystem::create_directories(Root / "Engine");
        FPaths::SetProjectDir(Dir("Project"));
        FPaths::SetEngineDir(Dir("Engine"));
        // Mappings are held by the whole process, so they are cleared before each test loads the
        // module.
        ResetAllShaderSourceDirectoryMappings();
    }
    void TearDown() override
    {
        // Unloading here means the next test's LoadModule runs the module's start-up again.
        FModuleManager::Get().UnloadModule(TEXT("Quorvin"));
        FPaths::SetProjectDir(SavedProjectDir);
        FPaths::SetEngineDir(SavedEngineDir);
        std::error_code Ignored;
        // The error_code overload keeps a failed cleanup from throwing.
        std::filesystem::remove_all(Root, Ignored);
    }

    FString Dir(const char* Relative) const { return FString::FromUTF8((Root / Relative).string()); }

    // The mapping of "/Quorvin" after the module started, or empty.
    static FString QuorvinMapping() { return AllShaderSourceDirectoryMappings().FindRef(TEXT("/Quorvin")); }

    FString SavedProjectDir;
    FString SavedEngineDir;
    std::filesystem::path Root;
};
} // namespace

TEST_F(QuorvinModuleTest, MapsThePluginFolderInTheProjectAndResetsAtShutdown)
{
    std::filesystem::create_directories(Root / "Project/Plugins/Quorvin/Shaders/Private");
    // Also present in the engine: the project's copy wins.
    std::filesystem::create_directories(Root / "Engine/Plugins/Marketplace/Quorvin/Shaders/Private");
    // A mapping the module never made, used to show that shut-down removes it as well.
    AddShaderSourceDirectoryMapping(TEXT("/Other"), Dir("Engine"));

    ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("Quorvin")), nullptr);
    EXPECT_EQ(QuorvinMapping(), FPaths::ProjectPluginsDir() + TEXT("Quorvin/Shaders/Private"));
    EXPECT_TRUE(FPaths::DirectoryExists(QuorvinMapping()));

    EXPECT_TRUE(FModuleManager::Get().UnloadModule(TEXT("Quorvin")));
    EXPECT_EQ(AllShaderSourceDirectoryMappings().Num(), 0) << "every mapping goes, not only the module's";
}

TEST_F(QuorvinModuleTest, FallsBackToTheEngineStoreFolderEvenWhenItIsMissing)
{
    ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("Quorvin")), nullptr);
    const FString Expected = FPaths::EnginePluginsDir() + TEXT("Marketplace/Quorvin/Shaders/Private");
    EXPECT_EQ(QuorvinMapping(), Expected);
    // No plugin folder was created, so the engine path is mapped even though it does not exist.
    EXPECT_FALSE(FPaths::DirectoryExists(Expected));
}

TEST_F(QuorvinModuleTest, MapsTheRepositorysOwnShaderFolderWhenInstalledAsAProjectPlugin)
{
    // A project whose Plugins/Quorvin is this repository, as a game project would hold it.
    const std::filesystem::path Repository = std::filesystem::path(QV_CONTENT_DIR).parent_path();
    std::filesystem::create_directories(Root / "Project/Plugins");
    std::error_code Error;
    // A directory symlink makes the project's Plugins/Quorvin resolve to this repository; any
    // error stops the test.
    std::filesystem::create_directory_symlink(Repository, Root / "Project/Plugins/Quorvin", Error);
    ASSERT_FALSE(Error) << Error.message();

    ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("Quorvin")), nullptr);
    const FString Mapped = QuorvinMapping();
    EXPECT_EQ(Mapped, FPaths::ProjectPluginsDir() + TEXT("Quorvin/Shaders/Private"));
    // equivalent follows the symlink, so the mapped path must reach the repository's own
    // Shaders/Private.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(Mapped.ToUTF8()), Repository / "Shaders/Private"));
}
