// Shader sources read from files under "/Quorvin": includes put in once with #line numbers, and a
// missing, empty or badly included file refused with an error that names it.

#include "Engine/AssetLoading.h"
#include "Rendering/QVShaderFiles.h"
#include "ShaderCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace
{
// Fixture that gives each test its own folder under the system temp directory and empties every
// shader directory mapping before and after the test, so a mapping made by one test never decides
// which real folder serves a virtual path in another.
class ShaderFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAllShaderSourceDirectoryMappings();
        // The running test's name goes into the folder name, so two tests never share or delete
        // each other's files.
        Dir = std::filesystem::temp_directory_path() /
              ("ShaderFilesTest_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override
    {
        ResetAllShaderSourceDirectoryMappings();
        std::error_code Ignored;
        // The error_code overload is used so a folder that cannot be removed does not throw out of
        // TearDown.
        std::filesystem::remove_all(Dir, Ignored);
    }

    // Serves the virtual "/Quorvin" from this test's folder; until it is called, "/Quorvin"
    // resolves to the plugin's own shader folder, as the third test checks.
    void MapQuorvin() { AddShaderSourceDirectoryMapping(TEXT("/Quorvin"), RealDir()); }
    FString RealDir() const { return FString::FromUTF8(Dir.string()); }
    // Binary mode writes the text byte for byte with no newline translation, and the temporary
    // stream is closed at the end of the statement, so the file is complete before anything loads
    // it.
    void Write(const char* Name, const std::string& Text) const { std::ofstream(Dir / Name, std::ios::binary) << Text; }

    std::filesystem::path Dir;
};

// Gives FStrings as UTF-8 std::strings for gtest comparisons and failure messages.
std::string Utf8(const FString& Text) { return Text.ToUTF8(); }
} // namespace

TEST_F(ShaderFilesTest, IncludesGoInOnceWhereFirstIncludedWithLineNumbersOfTheirFiles)
{
    // Every line keeps its number in its own file: after an include (even of a file already in),
    // the text goes on at the include's next line.
    MapQuorvin();
    Write("Common.glsl", "float qvCommon;\n");
    Write("Grid.glsl", "#include \"/Quorvin/Common.glsl\"\nfloat qvGrid;\n");
    // Main's third line writes the directive as "  #  include", so blanks before and after '#'
    // still make an include; its last line has no newline, and the expected text adds one.
    Write("Main.glsl", "// main\n#include \"/Quorvin/Common.glsl\"\n  #  include \"/Quorvin/Grid.glsl\"\nvoid main() {}");

    const FQVShaderSource Source = QVShaderFiles::Load(TEXT("/Quorvin/Main.glsl"));
    ASSERT_TRUE(Source.IsValid()) << Utf8(Source.Error);
    EXPECT_EQ(Source.Text, "#line 1 1\n// main\n"
                           "#line 1 2\nfloat qvCommon;\n"
                           "#line 3 1\n"
                           "#line 1 3\n#line 2 3\nfloat qvGrid;\n"
                           "#line 4 1\nvoid main() {}\n");
    // Files are numbered in the order they are first put in, so Common, included by Main before
    // Grid is, is 2.
    EXPECT_EQ(Source.SourceNames, "1 = /Quorvin/Main.glsl, 2 = /Quorvin/Common.glsl, 3 = /Quorvin/Grid.glsl");
}

TEST_F(ShaderFilesTest, AFileThatCannotBePutInIsAnErrorNamingIt)
{
    MapQuorvin();
    const std::string Real = Dir.string();
    struct FCase
    {
        const char* Name;
        std::string MainText;
        const char* OtherText;
        std::string Expected;
    };
    // Each case gives Main's text (empty means no Main.glsl is written), Other.glsl's text or null
    // for none, and the whole expected error: file errors name the virtual path, the includer and
    // the real path, while include-syntax errors give the line number instead. " \n\n" counts as
    // empty, and the binary case is built with an explicit length of 10 so its NUL and \1 bytes
    // stay in the string.
    const FCase Cases[] = {
        {"missing main file", "", nullptr, "shader file /Quorvin/Main.glsl: " + Real + "/Main.glsl does not exist"},
        {"missing include", "#include \"/Quorvin/Gone.glsl\"\n", nullptr,
         "shader file /Quorvin/Gone.glsl (included by /Quorvin/Main.glsl): " + Real + "/Gone.glsl does not exist"},
        {"empty include", "#include \"/Quorvin/Other.glsl\"\n", " \n\n",
         "shader file /Quorvin/Other.glsl (included by /Quorvin/Main.glsl): " + Real + "/Other.glsl is empty"},
        {"include of a path in no mapped directory", "\n#include \"/Elsewhere/Other.glsl\"\n", nullptr,
         "shader file /Elsewhere/Other.glsl (included by /Quorvin/Main.glsl): no shader directory is mapped for /Elsewhere/Other.glsl"},
        {"include without a quoted path", "float A;\n#include <Other.glsl>\n", nullptr,
         "shader file /Quorvin/Main.glsl, line 2: an include names a file as \"/Directory/Name.glsl\", not <Other.glsl>"},
        {"relative include", "#include \"Other.glsl\"\n", "float A;\n",
         "shader file /Quorvin/Main.glsl, line 1: an include names a file as \"/Directory/Name.glsl\", not \"Other.glsl\""},
        {"binary file", std::string("float A;\0\1", 10), nullptr, "shader file /Quorvin/Main.glsl: " + Real + "/Main.glsl is not text"},
    };
    // The previous case's files are deleted first, so each case sees only its own; remove with an
    // error_code does not throw when the file is absent.
    for (const FCase& Case : Cases)
    {
        std::error_code Ignored;
        std::filesystem::remove(Dir / "Main.glsl", Ignored);
        std::filesystem::remove(Dir / "Other.glsl", Ignored);
        if (!Case.MainText.empty())
        {
            Write("Main.glsl", Case.MainText);
        }
        if (Case.OtherText != nullptr)
        {
            Write("Other.glsl", Case.OtherText);
        }
        const FQVShaderSource Source = QVShaderFiles::Load(TEXT("/Quorvin/Main.glsl"));
        EXPECT_FALSE(Source.IsValid()) << Case.Name;
        EXPECT_EQ(Utf8(Source.Error), Case.Expected) << Case.Name;
        // A failed load returns no partial text and no source names, whichever file failed.
        EXPECT_TRUE(Source.Text.empty() && Source.SourceNames.empty()) << Case.Name;
    }
}

TEST_F(ShaderFilesTest, TheLongestMappedDirectoryServesAndTheUnmappedPluginFolderIsBesideItsContent)
{
    // One Error is shared by all RealPath calls: the successful calls must leave it empty, and it
    // is emptied before each failing call so every message is checked alone.
    FString Error;
    // Not mapped: the plugin's own folder beside the content folder.
    std::string Content = Utf8(FContentMount::GetContentDir());
    // Trailing slashes are dropped so parent_path gives the folder above the content folder:
    // "/P/Content/" becomes "/P/Content", whose parent is "/P"; size above 1 keeps a bare "/".
    while (Content.size() > 1 && Content.back() == '/')
    {
        Content.pop_back();
    }
    const FString Plugin = QVShaderFiles::RealPath(TEXT("/Quorvin/QVCells.glsl"), Error);
    // Both sides are normalised lexically, so "." parts or doubled separators do not make equal
    // paths compare unequal.
    EXPECT_EQ(std::filesystem::path(Utf8(Plugin)).lexically_normal(),
              (std::filesystem::path(Content).parent_path() / "Shaders/Private/QVCells.glsl").lexically_normal());

    MapQuorvin();
    // A second mapping nested inside "/Quorvin": for "/Quorvin/Nested/B.glsl" both prefixes match,
    // and the longer one wins, giving Deeper/B.glsl.
    AddShaderSourceDirectoryMapping(TEXT("/Quorvin/Nested"), RealDir() + TEXT("/Deeper"));
    EXPECT_EQ(QVShaderFiles::RealPath(TEXT("/Quorvin/A.glsl"), Error), RealDir() + TEXT("/A.glsl"));
    EXPECT_EQ(QVShaderFiles::RealPath(TEXT("/Quorvin/Nested/B.glsl"), Error), RealDir() + TEXT("/Deeper/B.glsl"));
    EXPECT_TRUE(Error.IsEmpty()) << Utf8(Error);
    // Refused paths: a prefix in other letter case, a prefix that does not end at a folder
    // boundary, a ".." that climbs out of the mapped folder, and a relative path; each gives an
    // empty path and the same message.
    for (const TCHAR* Unserved : {TEXT("/quorvin/A.glsl"), TEXT("/QuorvinOther/A.glsl"), TEXT("/Quorvin/../A.glsl"), TEXT("A.glsl")})
    {
        Error.Empty();
        EXPECT_TRUE(QVShaderFiles::RealPath(Unserved, Error).IsEmpty()) << Utf8(Unserved);
        EXPECT_EQ(Utf8(Error), "no shader directory is mapped for " + Utf8(Unserved));
    }
}

TEST_F(ShaderFilesTest, EveryShaderOfThePluginLoadsFromItsFolder)
{
    // No mapping is made here, so each of these shaders is read from the plugin's own folder.
    for (const TCHAR* Name : {TEXT("QVRectangles"), TEXT("QVCells"), TEXT("QVOpacityMask"), TEXT("QVGlow"), TEXT("QVAfterimage"),
                              TEXT("QVScreenMaster"), TEXT("QVCellPrePass"), TEXT("QVActorScreenSurface")})
    {
        const FString Path = FString::Printf(TEXT("/Quorvin/%s.glsl"), Name);
        const FQVShaderSource Source = QVShaderFiles::Load(Path);
        ASSERT_TRUE(Source.IsValid()) << Utf8(Source.Error);
        EXPECT_NE(Source.Text.find("void main()"), std::string::npos) << Utf8(Path);
        // No "#include" is left in the loaded text, so every include of every shader was resolved
        // and put in.
        EXPECT_EQ(Source.Text.find("#include"), std::string::npos) << Utf8(Path);
    }
}
