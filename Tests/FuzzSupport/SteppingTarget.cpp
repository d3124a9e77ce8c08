// A fuzz target whose storage steps up once, on its second input, and keeps that allocation, as a
// table of the code under test does when it grows: the replay driver must not take the input that
// reaches the step for one that keeps what it makes.

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t)
{
    static int Calls = 0;
    static std::unique_ptr<int> Step;
    if (++Calls == 2)
    {
        Step = std::make_unique<int>(0);
    }
    return 0;
}
