// Runs a fuzz target's entry point over files, for builds without libFuzzer: each argument is a
// file or a folder of files (not recursive). Used by the normal test build to replay the seed
// corpus of every fuzz target under the sanitizers, so a crash found once stays fixed.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace
{
int RunFile(const std::filesystem::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        std::fprintf(stderr, "FuzzReplay: cannot read %s\n", Path.c_str());
        return 1;
    }
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
    return 0;
}
}

int main(int ArgC, char** ArgV)
{
    int Failures = 0;
    int Runs = 0;
    for (int Arg = 1; Arg < ArgC; ++Arg)
    {
        const std::filesystem::path Path(ArgV[Arg]);
        if (std::filesystem::is_directory(Path))
        {
            for (const auto& Entry : std::filesystem::directory_iterator(Path))
            {
                if (Entry.is_regular_file())
                {
                    Failures += RunFile(Entry.path());
                    ++Runs;
                }
            }
        }
        else
        {
            Failures += RunFile(Path);
            ++Runs;
        }
    }
    std::printf("FuzzReplay: %d inputs replayed\n", Runs);
    return Failures == 0 && Runs > 0 ? 0 : 1;
}
