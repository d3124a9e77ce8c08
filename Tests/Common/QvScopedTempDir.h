#pragma once

// A fresh folder in the tests' temporary folder (TEST_TMPDIR, else TMPDIR, else /tmp, as
// testing::TempDir picks it), removed with everything in it when the object goes, so a test that
// fails half-way leaves nothing behind either. Free of GoogleTest: the benchmarks that share the
// tests' support code use it too.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace QvTest
{
/** The tests' temporary folder, ending in "/". */
inline std::string TempRoot()
{
    for (const char* Name : {"TEST_TMPDIR", "TMPDIR"})
    {
        const char* Value = std::getenv(Name);
        if (Value != nullptr && Value[0] != '\0')
        {
            std::string Root = Value;
            return Root.back() == '/' ? Root : Root + "/";
        }
    }
    return "/tmp/";
}

class FScopedTempDir
{
public:
    explicit FScopedTempDir(const std::string& Prefix = "qvtest")
    {
        std::string Pattern = TempRoot() + Prefix + "-XXXXXX";
        std::vector<char> Buffer(Pattern.begin(), Pattern.end());
        Buffer.push_back('\0');
        if (::mkdtemp(Buffer.data()) != nullptr)
        {
            Path = Buffer.data();
        }
    }
    ~FScopedTempDir()
    {
        if (!Path.empty())
        {
            std::error_code Ignored;
            std::filesystem::remove_all(Path, Ignored);
        }
    }
    FScopedTempDir(const FScopedTempDir&) = delete;
    FScopedTempDir& operator=(const FScopedTempDir&) = delete;

    /** The folder; empty when it could not be made. */
    const std::string& Get() const { return Path; }
    /** Name inside the folder. */
    std::string operator/(const std::string& Name) const { return Path + "/" + Name; }

    /** Writes Text to Name inside the folder with the permissions Mode; its path. */
    std::string WriteFile(const std::string& Name, const std::string& Text, mode_t Mode = 0644) const
    {
        const std::string File = *this / Name;
        std::ofstream(File, std::ios::binary) << Text;
        ::chmod(File.c_str(), Mode);
        return File;
    }

private:
    std::string Path;
};

/**
 * A folder of this test process (ending in "/"): removed with
 * everything in it when the process ends, whether its tests passed or failed, so files a test
 * writes there are gone even when the test stopped before removing them.
 */
inline std::string ProcessTempDir()
{
    static const FScopedTempDir Dir("qvtests");
    return Dir.Get().empty() ? TempRoot() : Dir.Get() + "/";
}
} // namespace QvTest
