/*
 * A fixture gives each test its own project folder holding a copy of the plugin's private shaders.
 * Each test breaks one file in that copy, then runs the host with the GL renderer on the project.
 * The checks are that the log names the broken file and that the published terminal image still
 * has lit text pixels.
 */
#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The GL renderer reads the materials' shaders from the project's plugin folder ("/Quorvin"): a
// shader file that is missing, or one that does not compile, is an error naming the file, and the
// terminal is still drawn (by the CPU kernels of the materials concerned).

namespace
{
class HostShaderFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep parallel processes and tests in separate
        // folders.
        Project = std::filesystem::path(QvTest::ProcessTempDir()) /
                  ("qvshaders_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        Shaders = Project / "Plugins/Quorvin/Shaders/Private";
        std::filesystem::create_directories(Shaders);
        const std::filesystem::path Own = std::filesystem::path(QV_CONTENT_DIR).parent_path() / "Shaders/Private";
        for (const auto& Entry : std::filesystem::directory_iterator(Own))
        {
            // The copy goes into the fresh folder, so a test can change its shaders without
            // touching the project's own.
            std::filesystem::copy_file(Entry.path(), Shaders / Entry.path().filename());
        }
    }
    void TearDown() override
    {
        std::error_code Ignored;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(Project, Ignored);
    }

    // Runs the GL host on the project for a few frames; its output, and the terminal image's lit
    // pixels through OutLit.
    std::string RunHost(int& OutLit)
    {
        const std::string Png = (Project / "terminal.png").string(), Log = (Project / "host.log").string();
        const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--frames", "12", "--size", "640x400",
                                               "--renderer", "gl", "--project", Project.string() + "/", "--terminal-png", Png};
        const int Status = FTestProcess::Run(Args, {}, Log, 300.0);
        const std::string Output = FTestProcess::ReadFile(Log);
        // A failing status is only recorded, so the output is still returned for the caller's
        // checks.
        EXPECT_EQ(Status, 0) << Output;
        FTestImage Image;
        OutLit = 0;
        // An image that does not load leaves OutLit at 0, which fails the caller's lit check.
        if (Image.Load(Png))
        {
            for (int Y = 0; Y < Image.Height; ++Y)
            {
                for (int X = 0; X < Image.Width; ++X)
                {
                    const unsigned Pixel = Image.Pixel(X, Y);
                    // A pixel counts as lit when its three channels sum past 300: 120+110+90 = 320
                    // counts, while pure red (255) does not.
                    OutLit += ((Pixel & 0xFF) + ((Pixel >> 8) & 0xFF) + ((Pixel >> 16) & 0xFF)) > 300 ? 1 : 0;
                }
            }
        }
        return Output;
    }

    std::filesystem::path Project;
    std::filesystem::path Shaders;
};

bool Contains(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}
} // namespace

TEST_F(HostShaderFilesTest, AMissingShaderFileIsAnErrorNamingItAndItsMaterialIsDrawnOnTheCPU)
{
    std::filesystem::remove(Shaders / "QVCells.glsl");
    int Lit = 0;
    const std::string Output = RunHost(Lit);
    EXPECT_TRUE(Contains(Output, "Quorvin shaders: shader file /Quorvin/QVCells.glsl: " + (Shaders / "QVCells.glsl").string() +
                                     " does not exist; the material's draws run on the CPU"))
        << Output;
    EXPECT_GT(Lit, 100) << "the shell's text shows";
}

TEST_F(HostShaderFilesTest, AShaderFileThatDoesNotCompileIsNamedInTheBuildError)
{
    {
        // Appending keeps the file's own code and adds a function that uses an undeclared name, so
        // the shader fails to build and the build error quotes that name.
        std::ofstream Glow(Shaders / "QVGlow.glsl", std::ios::app);
        Glow << "float qvBroken() { return NoSuchValue; }\n";
    }
    int Lit = 0;
    const std::string Output = RunHost(Lit);
    EXPECT_TRUE(Contains(Output, "a material shader does not build; its draws run on the CPU (source files 1 = /Quorvin/QVGlow.glsl, "
                                 "2 = /Quorvin/QVCommon.glsl): "))
        << Output;
    EXPECT_TRUE(Contains(Output, "NoSuchValue")) << Output;
    EXPECT_GT(Lit, 100) << "the shell's text shows";
}
