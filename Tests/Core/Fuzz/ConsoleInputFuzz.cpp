// Fuzz target for console command lines (typed by users, or passed through by the shell): any
// bytes are handled without a crash, and the variables only ever hold finite numbers.

#include "Containers/UnrealString.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDevice.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
class FNullDevice final : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
};

TAutoConsoleVariable<int32> CVarFuzzInt(TEXT("fuzz.Int"), 0, TEXT("Set by the fuzzer."));
TAutoConsoleVariable<float> CVarFuzzFloat(TEXT("fuzz.Float"), 0.0f, TEXT("Set by the fuzzer."));
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const FString Line = FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(Data), Size));
    FNullDevice Output;
    IConsoleManager::Get().ProcessUserConsoleInput(*Line, Output, nullptr);
    if (!std::isfinite(CVarFuzzFloat.GetValueOnGameThread()))
    {
        std::abort();
    }
    (void)CVarFuzzInt.AsVariable()->GetString();
    return 0;
}
