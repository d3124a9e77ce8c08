/*
 * Checks the FPaths helpers against fixed tables of inputs and expected text. The areas covered
 * are joining parts, splitting a path into directory, file name, base name and extension,
 * normalizing separators, collapsing dot segments, making paths full or relative, and testing what
 * exists on disk. Every text comparison goes through ExpectText, which compares case-sensitively
 * and prints both strings as UTF-8 with a label when they differ. The last test changes the
 * process-wide project and engine directories and sets them back before it returns, so later tests
 * see the values they started with.
 */
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
// Uses Equals with CaseSensitive, so a result that differs only in case still fails; a plain == on
// FString ignores case, as the StringBasics tests show.
void ExpectText(const FString& Actual, const TCHAR* Expected, const char* What)
{
    EXPECT_TRUE(Actual.Equals(Expected, ESearchCase::CaseSensitive))
        << What << ": got '" << Actual.ToUTF8() << "', expected '" << FString(Expected).ToUTF8() << "'";
}
} // namespace

TEST(PathsTest, Combine)
{
    ExpectText(FPaths::Combine(TEXT("a"), TEXT("b")), TEXT("a/b"), "plain");
    // Slashes that meet at a join collapse to one, so "a/" and "/b" give "a/b" and never "a//b".
    ExpectText(FPaths::Combine(TEXT("a/"), TEXT("/b"), TEXT("c.txt")), TEXT("a/b/c.txt"), "slashes at joins");
    // A root of "/" keeps its single slash rather than gaining a second one.
    ExpectText(FPaths::Combine(TEXT("/"), TEXT("b")), TEXT("/b"), "root");
    // Empty parts add no separator, so empty first and last parts leave just "b".
    ExpectText(FPaths::Combine(TEXT(""), TEXT("b"), TEXT("")), TEXT("b"), "empty parts");
    // A trailing backslash counts as a separator and comes out as a forward slash.
    ExpectText(FPaths::Combine(FString(TEXT("x\\")), TEXT("y")), TEXT("x/y"), "backslash");
    ExpectText(FPaths::Combine(TEXT("only")), TEXT("only"), "single");
}

TEST(PathsTest, FilenameParts)
{
    // Each row gives one path and what the four getters must return for it. Only the last
    // extension is split off, so "c.tar.gz" has base "c.tar" and extension "gz". A trailing slash
    // gives an empty file name, and a leading dot as in ".hidden" starts an extension, which
    // leaves an empty base. Backslash rows check that either separator splits off the directory,
    // and that the directory keeps its original separators.
    const struct
    {
        const TCHAR* Path;
        const TCHAR* Dir;
        const TCHAR* Clean;
        const TCHAR* Base;
        const TCHAR* Extension;
    } Cases[] = {
        {TEXT("a/b/c.txt"), TEXT("a/b"), TEXT("c.txt"), TEXT("c"), TEXT("txt")},
        {TEXT("a\\b\\c.tar.gz"), TEXT("a\\b"), TEXT("c.tar.gz"), TEXT("c.tar"), TEXT("gz")},
        {TEXT("c.txt"), TEXT(""), TEXT("c.txt"), TEXT("c"), TEXT("txt")},
        {TEXT("dir.d/file"), TEXT("dir.d"), TEXT("file"), TEXT("file"), TEXT("")},
        {TEXT("/root/"), TEXT("/root"), TEXT(""), TEXT(""), TEXT("")},
        {TEXT("/x/.hidden"), TEXT("/x"), TEXT(".hidden"), TEXT(""), TEXT("hidden")},
    };
    for (const auto& Case : Cases)
    {
        const char* What = "path";
        // SCOPED_TRACE attaches the path to any failure inside the loop, because the What label is
        // the same for every check here.
        SCOPED_TRACE(FString(Case.Path).ToUTF8());
        ExpectText(FPaths::GetPath(Case.Path), Case.Dir, What);
        ExpectText(FPaths::GetCleanFilename(Case.Path), Case.Clean, What);
        ExpectText(FPaths::GetBaseFilename(Case.Path), Case.Base, What);
        ExpectText(FPaths::GetExtension(Case.Path), Case.Extension, What);
    }
    // True asks for the dot to be kept in front of the extension.
    ExpectText(FPaths::GetExtension(TEXT("a/c.txt"), true), TEXT(".txt"), "with dot");
    // Passing false keeps the directory in front of the base name.
    ExpectText(FPaths::GetBaseFilename(TEXT("a/b/c.txt"), false), TEXT("a/b/c"), "keep path");
    ExpectText(FPaths::ChangeExtension(TEXT("a/c.txt"), TEXT("png")), TEXT("a/c.png"), "change");
    ExpectText(FPaths::ChangeExtension(TEXT("a/c.txt"), TEXT(".png")), TEXT("a/c.png"), "change with dot");
    // An empty new extension removes the old one together with its dot.
    ExpectText(FPaths::ChangeExtension(TEXT("a/c.txt"), TEXT("")), TEXT("a/c"), "remove");
    // The dot in the directory name "a.d" is not an extension, so a file without one comes back
    // unchanged.
    ExpectText(FPaths::ChangeExtension(TEXT("a.d/c"), TEXT("png")), TEXT("a.d/c"), "none to change");
}

TEST(PathsTest, NormalizeAndCollapse)
{
    FString File = TEXT("a\\b\\c.txt");
    FPaths::NormalizeFilename(File);
    ExpectText(File, TEXT("a/b/c.txt"), "normalize file");
    // Directory names lose trailing separators, so "a//" shrinks to "a". The exception is a name
    // that is only a root: both "/" and the drive root "C:/" stay as they are.
    for (const auto& [In, Out] : {std::pair{TEXT("a\\b\\"), TEXT("a/b")}, std::pair{TEXT("/"), TEXT("/")},
                                  std::pair{TEXT("a//"), TEXT("a")}, std::pair{TEXT("C:/"), TEXT("C:/")}})
    {
        FString Dir = In;
        FPaths::NormalizeDirectoryName(Dir);
        ExpectText(Dir, Out, "normalize dir");
    }

    // bOk is what CollapseRelativeDirectories must return. On false the path must come back
    // unchanged, as in the rows with more ".." than there are directories to climb. A fully
    // collapsed "a/.." gives an empty string and still succeeds, and a trailing slash in the input
    // is kept.
    const struct
    {
        const TCHAR* In;
        bool bOk;
        const TCHAR* Out;
    } Cases[] = {
        {TEXT("a/b/../c"), true, TEXT("a/c")},
        {TEXT("/a/./b/./../c/"), true, TEXT("/a/c/")},
        {TEXT("a/.."), true, TEXT("")},
        {TEXT("../a"), false, TEXT("../a")},
        {TEXT("/a/../../b"), false, TEXT("/a/../../b")},
        {TEXT("a\\b\\..\\c"), true, TEXT("a/c")},
    };
    for (const auto& Case : Cases)
    {
        FString Path = Case.In;
        EXPECT_EQ(FPaths::CollapseRelativeDirectories(Path), Case.bOk) << FString(Case.In).ToUTF8();
        ExpectText(Path, Case.Out, "collapse");
    }
}

TEST(PathsTest, RelativeAndFullPaths)
{
    EXPECT_TRUE(FPaths::IsRelative(TEXT("a/b")));
    EXPECT_TRUE(FPaths::IsRelative(TEXT("./a")));
    EXPECT_FALSE(FPaths::IsRelative(TEXT("/a")));
    // A drive-letter path counts as absolute too.
    EXPECT_FALSE(FPaths::IsRelative(TEXT("C:/a")));

    // The relative path is appended to the base and the dot segments are then collapsed, so
    // /base/dir/../x/./y.txt becomes /base/x/y.txt.
    ExpectText(FPaths::ConvertRelativePathToFull(TEXT("/base/dir"), TEXT("../x/./y.txt")), TEXT("/base/x/y.txt"), "base");
    // An absolute second argument replaces the base entirely, but it is still collapsed.
    ExpectText(FPaths::ConvertRelativePathToFull(TEXT("/base"), TEXT("/abs/../z")), TEXT("/z"), "absolute input");
    // With one argument the base is LaunchDir. The expected text simply appends to LaunchDir,
    // which relies on LaunchDir ending in a slash.
    ExpectText(FPaths::ConvertRelativePathToFull(TEXT("sub/f")), *(FPaths::LaunchDir() + TEXT("sub/f")), "launch dir");

    FString Standard = TEXT("q\\..\\r.txt");
    // Backslashes are converted, "q/.." collapses, and the result is made full against LaunchDir,
    // which leaves LaunchDir plus "r.txt".
    FPaths::MakeStandardFilename(Standard);
    ExpectText(Standard, *(FPaths::LaunchDir() + TEXT("r.txt")), "standard");

    // A RelativeTo without a trailing slash names a file, and its directory is used.
    // "/a/d/file.txt" therefore acts as /a/d/, and reaching /a/b/c.txt from there climbs one level
    // to "../b/c.txt".
    const struct
    {
        const TCHAR* Path;
        const TCHAR* RelativeTo;
        const TCHAR* Expected;
    } Cases[] = {
        {TEXT("/a/b/c.txt"), TEXT("/a/"), TEXT("b/c.txt")},
        {TEXT("/a/b/c.txt"), TEXT("/a/d/file.txt"), TEXT("../b/c.txt")},
        {TEXT("/x/y"), TEXT("/a/b/"), TEXT("../../x/y")},
        {TEXT("/a/b/"), TEXT("/a/"), TEXT("b/")},
    };
    for (const auto& Case : Cases)
    {
        FString Path = Case.Path;
        EXPECT_TRUE(FPaths::MakePathRelativeTo(Path, Case.RelativeTo));
        ExpectText(Path, Case.Expected, "relative to");
    }
    // Paths on different drives have no relative form, so the call returns false.
    FString OtherDrive = TEXT("D:/x");
    EXPECT_FALSE(FPaths::MakePathRelativeTo(OtherDrive, TEXT("C:/y/")));
    // IsSamePath collapses ".." before it compares. It compares case-sensitively, so "b" and "B"
    // differ.
    EXPECT_TRUE(FPaths::IsSamePath(TEXT("/a/b/"), TEXT("/a/c/../b")));
    EXPECT_FALSE(FPaths::IsSamePath(TEXT("/a/b"), TEXT("/a/B")));
}

TEST(PathsTest, ExistenceChecks)
{
    // Putting the process id in the directory name keeps concurrent test runs from sharing one
    // directory.
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("qv_paths_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    const FString DirPath = FString::FromUTF8(Dir.string());
    const FString FilePath = FPaths::Combine(DirPath, TEXT("f.txt"));
    // The file is created with the C library rather than through FPaths, so that only the
    // existence checks are under test.
    std::FILE* File = std::fopen(FilePath.ToUTF8().c_str(), "w");
    ASSERT_NE(File, nullptr);
    std::fclose(File);

    EXPECT_TRUE(FPaths::DirectoryExists(DirPath));
    // Each pair of checks tells a file from a directory: a directory is not a file, and a file is
    // not a directory.
    EXPECT_FALSE(FPaths::FileExists(DirPath));
    EXPECT_TRUE(FPaths::FileExists(FilePath));
    EXPECT_FALSE(FPaths::DirectoryExists(FilePath));
    EXPECT_FALSE(FPaths::FileExists(FPaths::Combine(DirPath, TEXT("missing"))));
    // Removes the directory along with its file, so that repeated runs start from nothing.
    std::filesystem::remove_all(Dir);
}

TEST(PathsTest, HostConfiguredDirectories)
{
    // The project and engine directories are process-wide, so their values are saved here and
    // restored at the end.
    const FString SavedProject = FPaths::ProjectDir();
    const FString SavedEngine = FPaths::EngineDir();
    // LaunchDir is the current working directory with a trailing slash added.
    ExpectText(FPaths::LaunchDir(), *(FString::FromUTF8(std::filesystem::current_path().string()) + TEXT("/")),
               "launch dir is the working directory");

    FPaths::SetProjectDir(TEXT("/games/MyProject"));
    // The setters normalize what they are given: a missing trailing slash is added, and ".."
    // segments collapse, as the engine path shows.
    FPaths::SetEngineDir(TEXT("/engine/sub/../Engine/"));
    ExpectText(FPaths::ProjectDir(), TEXT("/games/MyProject/"), "project");
    // Content, Plugins and Saved sit under whatever project directory was last set.
    ExpectText(FPaths::ProjectContentDir(), TEXT("/games/MyProject/Content/"), "content");
    ExpectText(FPaths::ProjectPluginsDir(), TEXT("/games/MyProject/Plugins/"), "plugins");
    ExpectText(FPaths::ProjectSavedDir(), TEXT("/games/MyProject/Saved/"), "saved");
    ExpectText(FPaths::EngineDir(), TEXT("/engine/Engine/"), "engine");
    ExpectText(FPaths::EnginePluginsDir(), TEXT("/engine/Engine/Plugins/"), "engine plugins");

    // A relative project directory is made full against LaunchDir.
    FPaths::SetProjectDir(TEXT("relative/Proj"));
    ExpectText(FPaths::ProjectDir(), *(FPaths::LaunchDir() + TEXT("relative/Proj/")), "relative project");

    FPaths::SetProjectDir(SavedProject);
    FPaths::SetEngineDir(SavedEngine);
}
