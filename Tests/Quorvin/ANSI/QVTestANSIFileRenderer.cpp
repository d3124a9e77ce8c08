/*
 * Renders pending and dispatched payloads as text with the emulator tests' Describe, and reads
 * back the shown file and cache entries as strings, treating a missing entry as empty. Payloads
 * are recorded only while dispatching to the cell buffer is on.
 */
#include "ANSI/QVTestANSIFileRenderer.h"

#include "TerminalEmulatorFixture.h"

std::string UQVTestANSIFileRenderer::Pending() const
{
    return QVTerminalEmulatorTest::Describe(VTEmuPayload.Get());
}

namespace
{
std::string AsText(const TSharedPtr<TArray<uint8>>& Bytes)
{
    if (!Bytes.IsValid())
    {
        return std::string();
    }
    // The explicit length keeps embedded NUL bytes, which real art files hold.
    return std::string(reinterpret_cast<const char*>(Bytes->GetData()), static_cast<size_t>(Bytes->Num()));
}
} // namespace

std::string UQVTestANSIFileRenderer::Shown() const
{
    return AsText(CurrentFileData);
}

std::string UQVTestANSIFileRenderer::Cached(const FString& Key) const
{
    const TSharedPtr<TArray<uint8>>* Entry = ANSIFileCache.Find(Key);
    return Entry != nullptr ? AsText(*Entry) : std::string();
}

void UQVTestANSIFileRenderer::OnDispatchVTEmulatorPayload(TSharedRef<FQVVTEmulatorPayload> Payload)
{
    // Only what goes on to the cell buffer: with dispatching off the payload is dropped next.
    if (bCanDispatchPayloadsToCellBuffer)
    {
        Dispatched.Add(QVTerminalEmulatorTest::Describe(&Payload.Get()));
        DispatchedOperations += Payload->Operations.Num();
    }
}
