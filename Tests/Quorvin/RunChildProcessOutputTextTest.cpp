// The run applet feeds its emulator from the program's bytes, once, and raises its output handler
// with their text: whatever an overriding handler hands its parent never reaches the emulator.

#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "Support/QVOutputCopyingRunApp.h"
#include "TerminalEmulatorFixture.h"

#include <string>
#include <vector>

TEST_F(FQVTerminalEmulatorTest, TheEmulatorTakesTheProgramsBytesOnceWhateverTheHandlerHandsItsParent)
{
    // Slices as the intake hands them over: a byte that is not UTF-8, a character split between
    // two slices, colours, and a character the output ends inside of.
    const std::vector<std::string> Slices = {"one\r\n", "a\xFF" "b\xE2\x82", "\xAC:done\r\n", "\x1b[31mred\x1b[0m \xE2"};
    const struct
    {
        const char* Name;
        const TCHAR* ParentPrefix;
    } Cases[] = {
        {"the parent gets a copy of the text", TEXT("")},
        {"the parent gets other text", TEXT("<handler>")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVTestTerminalEmulator* Shown = AddTwin(true);
        UQVTestTerminalEmulator* Reference = AddTwin(true);
        ASSERT_TRUE(Shown != nullptr && Reference != nullptr);
        UQVOutputCopyingRunApp* App = NewObject<UQVOutputCopyingRunApp>();
        App->AddToRoot();
        App->TermEmu = Shown;
        App->ParentPrefix = Case.ParentPrefix;
        for (const std::string& Slice : Slices)
        {
            App->FeedOutput(Slice);
            Reference->ParseUTF8(reinterpret_cast<const uint8*>(Slice.data()), static_cast<int32>(Slice.size()));
        }
        // The emulator recorded exactly what the bytes fed to it straight make it record.
        const FQVVTEmulatorPayload* Got = Shown->GetPendingVTEmuPayload().Get();
        const FQVVTEmulatorPayload* Expected = Reference->GetPendingVTEmuPayload().Get();
        EXPECT_EQ(QVTerminalEmulatorTest::Describe(Got), QVTerminalEmulatorTest::Describe(Expected));
        const auto Glyphs = [](const FQVVTEmulatorPayload* Payload)
        {
            FString Text;
            for (const FQuorvinCell& Cell : QVTerminalEmulatorTest::SetCells(Payload))
            {
                Text.AppendChar(static_cast<TCHAR>(Cell.Glyph));
            }
            return Text;
        };
        EXPECT_TRUE(Glyphs(Got) == Glyphs(Expected)) << Glyphs(Got).ToUTF8() << " | " << Glyphs(Expected).ToUTF8();
        EXPECT_EQ(Shown->CursorPos, Reference->CursorPos);
        // The handler got the text: U+FFFD for what is not UTF-8, the split character whole.
        EXPECT_EQ(App->Read, FString(TEXT("one\r\na\uFFFDb\u20AC:done\r\n\x1b[31mred\x1b[0m ")));
        App->EndOutput();
        EXPECT_EQ(App->Read.Right(2), FString(TEXT(" \uFFFD")));
        EXPECT_TRUE(App->IsProcessEnded());
        App->TermEmu = nullptr;
        App->RemoveFromRoot();
    }
}

// Only an override can read the text, so only a subclass's output is decoded.
TEST_F(FQVTerminalEmulatorTest, OnlyASubclassesOutputIsDecodedForTheHandler)
{
    UQVRunChildProcessApp* Plain = NewObject<UQVRunChildProcessApp>();
    UQVRunChildProcessApp* Subclass = NewObject<UQVOutputCopyingRunApp>();
    EXPECT_FALSE(Plain->HandlesOutputText());
    EXPECT_TRUE(Subclass->HandlesOutputText());
}

// A slice holding only the first bytes of a character has no text yet: the handler is not raised
// for it, and is raised once with the character when the slice holding its last byte comes.
TEST_F(FQVTerminalEmulatorTest, ASliceWithOnlyTheStartOfACharacterRaisesNoOutputEvent)
{
    UQVOutputCopyingRunApp* App = NewObject<UQVOutputCopyingRunApp>();
    App->AddToRoot();
    App->TermEmu = Emulator;
    App->FeedOutput("\xE2");
    App->FeedOutput("\x82");
    EXPECT_EQ(App->NumReads, 0);
    App->FeedOutput("\xAC");
    EXPECT_EQ(App->NumReads, 1);
    EXPECT_EQ(App->Read, FString(TEXT("\u20AC")));
    // The same at the end of a slice with text before it: the text comes, the start waits.
    App->FeedOutput("ok\xF0\x9F");
    App->FeedOutput("\x98");
    EXPECT_EQ(App->NumReads, 2);
    EXPECT_EQ(App->Read, FString(TEXT("\u20ACok")));
    App->TermEmu = nullptr;
    App->RemoveFromRoot();
}
