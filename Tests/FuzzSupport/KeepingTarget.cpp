// A fuzz target that keeps one allocation from every input, until the process ends: the replay
// driver must refuse it, as libFuzzer would scan the heap for leaks after each of its inputs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t)
{
    static std::vector<std::unique_ptr<int>> Kept;
    Kept.push_back(std::make_unique<int>(0));
    return 0;
}
