// Runs a fuzz target's entry point over files, for builds without libFuzzer: each argument is a
// file or a folder of files (not recursive). Used by the normal test build to replay the seed
// corpus of every fuzz target under the sanitizers, so a crash found once stays fixed.
//
// Under a sanitizer's allocator the corpus is then replayed a second time, counting allocations:
// an input that ends with more allocations than frees, on that run and on one more, fails.
// libFuzzer scans the whole heap for leaks after every such input, which slows fuzzing to a crawl
// when a target keeps what each input makes (objects left for a later collection, a result held
// until the next input). The first pass warms what is made once and kept on purpose (interned
// names, caches, kept buffers).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

// Defined by the sanitizers' allocators; null in a build without one.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void*, size_t),
                                                                               void (*FreeHook)(const volatile void*));

namespace
{
std::atomic<bool> GCounting{false};
std::atomic<int64_t> GMallocs{0};
std::atomic<int64_t> GFrees{0};

void CountMalloc(const volatile void*, size_t)
{
    if (GCounting.load(std::memory_order_relaxed))
    {
        GMallocs.fetch_add(1, std::memory_order_relaxed);
    }
}

void CountFree(const volatile void*)
{
    if (GCounting.load(std::memory_order_relaxed))
    {
        GFrees.fetch_add(1, std::memory_order_relaxed);
    }
}

bool ReadFile(const std::filesystem::path& Path, std::vector<char>& Bytes)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        std::fprintf(stderr, "FuzzReplay: cannot read %s\n", Path.c_str());
        return false;
    }
    Bytes.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    return true;
}

void Run(const std::vector<char>& Bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

/** Runs the input once; how many more allocations than frees it made. */
int64_t CountKept(const std::vector<char>& Bytes)
{
    GMallocs = 0;
    GFrees = 0;
    GCounting = true;
    Run(Bytes);
    GCounting = false;
    return GMallocs - GFrees;
}

/**
 * Runs the input counting allocations; false (and a report) when it keeps some past its run, and
 * again on a second run. A container of the code under test that steps up its storage (a new
 * block kept, or the first block of a table) keeps one allocation on whichever input reaches the
 * step, and not on the next run: that costs libFuzzer one heap scan, not one per input.
 */
bool RunReleasingAll(const std::filesystem::path& Path, const std::vector<char>& Bytes)
{
    if (CountKept(Bytes) <= 0)
    {
        return true;
    }
    const int64_t Kept = CountKept(Bytes);
    if (Kept > 0)
    {
        std::fprintf(stderr,
                     "FuzzReplay: %s ends with %lld more allocations than frees (run again after the whole corpus, "
                     "twice): libFuzzer scans the heap for leaks after every such input\n",
                     Path.c_str(), static_cast<long long>(Kept));
        return false;
    }
    return true;
}
} // namespace

int main(int ArgC, char** ArgV)
{
    // Installed before anything runs: the hooks may not be added once other threads exist.
    const bool bCountAllocations = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                   __sanitizer_install_malloc_and_free_hooks(&CountMalloc, &CountFree) != 0;

    std::vector<std::filesystem::path> Inputs;
    for (int Arg = 1; Arg < ArgC; ++Arg)
    {
        const std::filesystem::path Path(ArgV[Arg]);
        if (std::filesystem::is_directory(Path))
        {
            // In name order: a fault that depends on what ran before replays the same on every machine.
            std::vector<std::filesystem::path> Files;
            for (const auto& Entry : std::filesystem::directory_iterator(Path))
            {
                if (Entry.is_regular_file())
                {
                    Files.push_back(Entry.path());
                }
            }
            std::sort(Files.begin(), Files.end());
            Inputs.insert(Inputs.end(), Files.begin(), Files.end());
        }
        else
        {
            Inputs.push_back(Path);
        }
    }

    int Failures = 0;
    std::vector<char> Bytes;
    for (const std::filesystem::path& Path : Inputs)
    {
        if (ReadFile(Path, Bytes))
        {
            Run(Bytes);
        }
        else
        {
            ++Failures;
        }
    }
    if (bCountAllocations)
    {
        for (const std::filesystem::path& Path : Inputs)
        {
            if (ReadFile(Path, Bytes) && !RunReleasingAll(Path, Bytes))
            {
                ++Failures;
            }
        }
    }
    std::printf("FuzzReplay: %d inputs replayed%s\n", static_cast<int>(Inputs.size()),
                bCountAllocations ? ", then again counting allocations" : " (allocations not counted: no sanitizer allocator)");
    return Failures == 0 && !Inputs.empty() ? 0 : 1;
}
