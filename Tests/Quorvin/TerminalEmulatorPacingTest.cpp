// Pacing: characters handed over at once are parsed at the baud rate, as many whole characters a
// tick as the time earned pays for (a long frame earning a second at most), and each one (a NUL
// among them) exactly as without pacing.

#include "TerminalEmulatorFixture.h"

#include <functional>
#include <vector>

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

TEST_F(FQVTerminalEmulatorTest, PacingParsesEveryWholeCharacterThatIsDue)
{
    struct FCase
    {
        int32 BitsPerSecond;
        std::vector<float> Ticks;
        int32 Parsed;
    };
    const FCase Cases[] = {
        {80, {1.0f}, 10},
        {80, {0.7f}, 7},
        {80, {0.05f}, 0},
        {80, {0.05f, 0.05f}, 1},
        {80, std::vector<float>(10, 0.1f), 10},
        {80, {0.3f, 0.3f, 0.4f}, 10},
        {300, {0.3f}, 11},
        {9600, {1.0f}, 1200},
        {57600, std::vector<float>(60, 1.0f / 60.0f), 7200},
        {100000, {0.5f, 0.5f}, 12500},
        // Below 8 bits per second the rate is raised to 8.
        {4, {1.0f}, 1},
        // A tick of no time or of negative time earns nothing.
        {80, {0.0f, -1.0f}, 0},
        // A long frame earns one second at most, and the time after it is earned as usual.
        {80, {3600.0f}, 10},
        {80, {30.0f, 0.5f}, 15},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.BitsPerSecond << " bit/s, " << Case.Ticks.size() << " ticks");
        Emulator->ResetEmulator();
        Emulator->LimitBaudRate(Case.BitsPerSecond);
        Emulator->Parse(FString::ChrN(20000, 'x'));
        for (const float Tick : Case.Ticks)
        {
            Emulator->Tick(Tick);
        }
        EXPECT_EQ(Emulator->BaudParseIndex, Case.Parsed);
    }
}
