#include "Common/QvScopedTempDir.h"
#include "Support/WindowsTestSupport.h"
#include "Windows/ProgramSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace WindowsTest;

namespace
{
// PATH as given for the object's life (unset for none), then as it was.
class FScopedPath
{
public:
    explicit FScopedPath(const char* Value)
    {
        if (const char* Old = std::getenv("PATH"))
        {
            Saved = Old;
        }
        Value ? ::setenv("PATH", Value, 1) : ::unsetenv("PATH");
    }
    ~FScopedPath() { Saved ? ::setenv("PATH", Saved->c_str(), 1) : ::unsetenv("PATH"); }

private:
    std::optional<std::string> Saved;
};

std::u16string Wide(const std::string& Text)
{
    return std::u16string(Text.begin(), Text.end());
}
} // namespace

// The search and the start agree with each other and with sh: the file the search finds is the one
// that runs (each program prints its own name), and the one sh runs; where it finds nothing to run
// the start fails with the matching error and sh runs nothing either.
TEST(ProgramSearchTest, TheFileFoundIsTheOneThatStarts)
{
    const QvTest::FScopedTempDir Dir("qv-search");
    ASSERT_FALSE(Dir.Get().empty());
    for (const char* Folder : {"bin", "bin2", "early", "early/onpath", "notex", "dangling", "loop"})
    {
        ASSERT_EQ(::mkdir((Dir / Folder).c_str(), 0755), 0) << Folder;
    }
    ASSERT_EQ(::symlink("nowhere", (Dir / "dangling/onpath").c_str()), 0);
    ASSERT_EQ(::symlink("onpath", (Dir / "loop/onpath").c_str()), 0);
    for (const char* Program : {"tool", "bin/onpath", "bin2/onpath"})
    {
        Dir.WriteFile(Program, std::string("#!/bin/sh\necho ") + Program + "\n", 0755);
    }
    Dir.WriteFile("notex/onpath", "#!/bin/sh\necho notex\n", 0644);
    Dir.WriteFile("plain", "text\n", 0644);
    ASSERT_EQ(::symlink("tool", (Dir / "link").c_str()), 0);

    struct FCase
    {
        std::string Name;
        const char* PathVariable; // null: PATH unset
        EProgramFault Fault;
        std::string Found;
        std::string Started; // what the program printed, or the start's error
    };
    const std::string NotStarted = "<not started ";
    const std::string FileNotFound = NotStarted + std::to_string(ERROR_FILE_NOT_FOUND) + ">";
    const std::string PathNotFound = NotStarted + std::to_string(ERROR_PATH_NOT_FOUND) + ">";
    const std::string AccessDenied = NotStarted + std::to_string(ERROR_ACCESS_DENIED) + ">";
    const FCase Cases[] = {
        // Paths, relative ones from the working directory, whatever PATH holds.
        {"./tool", "/nonexistent", EProgramFault::None, "./tool", "tool\n"},
        {Dir / "tool", "", EProgramFault::None, Dir / "tool", "tool\n"},
        {"./link", "", EProgramFault::None, "./link", "tool\n"},
        {"./plain", "", EProgramFault::NotExecutable, "./plain", AccessDenied},
        {"./bin", "", EProgramFault::IsFolder, "./bin", AccessDenied},
        {"./nothing", "", EProgramFault::NotFound, "./nothing", FileNotFound},
        {"./missing/tool", "", EProgramFault::NoSuchFolder, "./missing/tool", PathNotFound},
        {"./plain/tool", "", EProgramFault::NoSuchFolder, "./plain/tool", PathNotFound},
        // Names on PATH: in order, relative folders from the working directory, an empty entry
        // the working directory itself; folders and files that may not be executed passed over.
        {"onpath", "early:notex:bin:bin2", EProgramFault::None, "bin/onpath", "bin/onpath\n"},
        {"onpath", "missing:plain:bin2", EProgramFault::None, "bin2/onpath", "bin2/onpath\n"},
        {"tool", "bin:", EProgramFault::None, "tool", "tool\n"},
        {"link", ".", EProgramFault::None, "./link", "tool\n"},
        // Nor does a link that leads nowhere or loops stop the search.
        {"onpath", "dangling:bin2", EProgramFault::None, "bin2/onpath", "bin2/onpath\n"},
        {"onpath", "loop:bin2", EProgramFault::None, "bin2/onpath", "bin2/onpath\n"},
        {"onpath", "notex:early", EProgramFault::NotExecutable, "notex/onpath", AccessDenied},
        {"onpath", "early", EProgramFault::IsFolder, "early/onpath", AccessDenied},
        {"onpath", "loop", EProgramFault::Other, "loop/onpath", PathNotFound},
        {"onpath", "loop:notex", EProgramFault::NotExecutable, "notex/onpath", AccessDenied},
        {"onpath", "dangling", EProgramFault::NotFound, "onpath", FileNotFound},
        {"tool", "bin:bin2", EProgramFault::NotFound, "tool", FileNotFound},
        {"", "bin", EProgramFault::NotFound, "", FileNotFound},
        // Without PATH the system's default folders.
        {"true", nullptr, EProgramFault::None, "/bin/true", ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name + " on PATH " + (Case.PathVariable ? Case.PathVariable : "(unset)"));
        const FScopedPath Path(Case.PathVariable);
        const FProgramSearch Search = FProgramSearch::Find(Case.Name, Dir.Get());
        EXPECT_EQ(static_cast<int>(Search.Fault), static_cast<int>(Case.Fault));
        EXPECT_EQ(Search.Path, Case.Found);
        const std::u16string Directory = Wide(Dir.Get());
        std::u16string CommandLine = u"\"";
        CommandLine.append(Wide(Case.Name)).append(u"\"");
        EXPECT_EQ(RunAndCapture(CommandLine, nullptr, Directory.c_str()), Case.Started);
        // sh, with the same PATH and working directory, runs the same file, or nothing.
        DWORD ShellStatus = 0;
        const std::string ShellRan = RunAndCapture(u"/bin/sh -c \"exec \\\"" + Wide(Case.Name) + u"\\\"\"", &ShellStatus, Directory.c_str());
        if (Case.Fault == EProgramFault::None)
        {
            EXPECT_EQ(ShellRan, Case.Started);
            EXPECT_EQ(ShellStatus, 0u);
        }
        else
        {
            EXPECT_TRUE(ShellStatus == 126 || ShellStatus == 127) << ShellStatus << " " << ShellRan;
        }
    }
    // From another working directory the same relative names lead elsewhere.
    const FProgramSearch Elsewhere = FProgramSearch::Find("./tool", Dir / "bin");
    EXPECT_EQ(static_cast<int>(Elsewhere.Fault), static_cast<int>(EProgramFault::NotFound));
    EXPECT_FALSE(Elsewhere.NamesSomething());
    EXPECT_TRUE(FProgramSearch::Find("./plain", Dir.Get()).NamesSomething());
}
