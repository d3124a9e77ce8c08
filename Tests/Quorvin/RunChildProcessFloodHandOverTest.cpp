// A flood of a program's output is handed to the screen worker in pieces of about
// MaxEditsPerPayload edits, and the worker's backlog rule counts the pieces of one intake as that
// frame's drawing.

#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "Support/QVOutputCopyingRunApp.h"
#include "TerminalEmulatorFixture.h"
#include "Utils/QVOutputBacklogRule.h"
#include "Utils/QVTimedOutputIntake.h"

#include <string>
#include <vector>

TEST_F(FQVTerminalEmulatorTest, AFloodReachesTheWorkerInPiecesOfTheBoundedSize)
{
    UQVOutputCopyingRunApp* App = NewObject<UQVOutputCopyingRunApp>();
    App->AddToRoot();
    App->TermEmu = Emulator;
    Emulator->bKeepDispatched = true;

    // Lines of numbers as `seq` writes them, in the intake's slices.
    std::string Output;
    for (int32 Number = 1; Output.size() < 30 * static_cast<size_t>(FQVTimedOutputIntake::SliceBytes); ++Number)
    {
        Output += std::to_string(Number) + "\r\n";
    }
    int32 MostPerSlice = 0;
    for (size_t Start = 0; Start < Output.size(); Start += FQVTimedOutputIntake::SliceBytes)
    {
        const int32 Before = Emulator->GetPendingVTEmuPayload().IsValid() ? Emulator->GetPendingVTEmuPayload()->Operations.Num() : 0;
        App->FeedOutput(Output.substr(Start, FQVTimedOutputIntake::SliceBytes));
        const TSharedPtr<FQVVTEmulatorPayload>& Pending = Emulator->GetPendingVTEmuPayload();
        ASSERT_TRUE(!Pending.IsValid() || Pending->Operations.Num() <= UQVRunChildProcessApp::MaxEditsPerPayload);
        if (Pending.IsValid())
        {
            MostPerSlice = FMath::Max(MostPerSlice, Pending->Operations.Num() - Before);
        }
    }
    const int32 NumPieces = Emulator->KeptDispatched.Num();
    EXPECT_EQ(App->GetPayloadsHandedEarlyThisTick(), NumPieces);
    EXPECT_GE(NumPieces, 3);
    for (const TSharedPtr<FQVVTEmulatorPayload>& Piece : Emulator->KeptDispatched)
    {
        EXPECT_GT(Piece->Operations.Num(), UQVRunChildProcessApp::MaxEditsPerPayload);
        EXPECT_LE(Piece->Operations.Num(), UQVRunChildProcessApp::MaxEditsPerPayload + MostPerSlice);
    }
    App->TermEmu = nullptr;
    App->RemoveFromRoot();
}

// Output waits while the worker has more than MaxAwaiting payloads left, plus the pieces the last
// intake handed over early: a frame's drawing is its own payload and those pieces.
TEST(OutputBacklogRule, TheLastIntakesPiecesCountAsOneFramesDrawing)
{
    struct FTick
    {
        int64 Queued;
        bool bMayTake;
        /** The pieces this tick's intake hands over early, when it takes output. */
        int64 HandedEarly;
    };
    const std::vector<FTick> Ticks = {
        {2, true, 0},   // within the bound
        {3, false, 0},  // beyond it, nothing handed over early before
        {1, true, 10},  // a flood: ten pieces handed over early
        {12, true, 10}, // the last frame's ten pieces, its payload and one more
        {13, false, 0}, // more than a frame behind
        {21, false, 0}, // two intakes' pieces waiting: the bound is the last intake's, not their sum
        {12, true, 0},  // the worker took the older frame; this intake hands nothing over early
        {3, false, 0},  // so the bound is MaxAwaiting again
        {2, true, 0},
    };
    FQVOutputBacklogRule Rule(2);
    for (size_t Index = 0; Index < Ticks.size(); ++Index)
    {
        EXPECT_EQ(Rule.MayTake(Ticks[Index].Queued), Ticks[Index].bMayTake) << "tick " << Index;
        if (Ticks[Index].bMayTake)
        {
            Rule.NoteTaken(Ticks[Index].HandedEarly);
        }
    }
}
