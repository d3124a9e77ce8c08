// Pacing: characters handed over at once are parsed at the baud rate, as many whole characters a
// tick as the time earned pays for, and each one (a NUL among them) exactly as without pacing.

#include "TerminalEmulatorFixture.h"

#include <functional>

TEST_F(FQVTerminalEmulatorTest, PacedInputIsParsedAsUnpacedInputEvenWithNulBytes)
{
    // Real output and ANSI art hold NUL bytes; each prints a cell whatever the entry point.
    const std::string Bytes("A\0B\x1b[31m\0\0C", 11);
    const std::function<void()> Entries[] = {
        [this, &Bytes] { Feed(Bytes); },
        [this, &Bytes] { Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size())); },
        // Program output is decoded from UTF-8 into a string, which then holds the NUL too.
        [this, &Bytes] { Emulator->Parse(FString::FromUTF8(std::string_view(Bytes))); },
    };
    for (const std::function<void()>& FeedBytes : Entries)
    {
        Emulator->LimitBaudRate(0);
        Emulator->ResetEmulator();
        Forget();
        FeedBytes();
        const std::string Unpaced = Operations();
        const FQVCoord UnpacedCursor = Emulator->CursorPos;
        EXPECT_EQ(UnpacedCursor, FQVCoord(7, 1));

        Emulator->ResetEmulator();
        Forget();
        Emulator->LimitBaudRate(9600);
        FeedBytes();
        EXPECT_EQ(Operations(), "");
        Emulator->Tick(1.0f);
        EXPECT_EQ(Operations(), Unpaced);
        EXPECT_EQ(Emulator->CursorPos, UnpacedCursor);
    }
    EXPECT_EQ(Emulator->NumDrawCompletes, 3);
}
