// The output streams of the emulator benchmark, each fed to the emulator in frames and
// replayed into a cell buffer as the worker replays it (glyph runs, the payload's own replay), and
// fed to a twin one character at a time whose edits are replayed cell by cell through the layer's
// plain filtered store: after every frame both layers hold the same cells at the same positions,
// the scrolled-off history included, under the same offset, the layer shows what the emulator's
// kept screen holds, and both emulators stand at the same cursor with the same scroll.

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinMultiLayer.h"
#include "Support/QVCellByCellEmulatorPayload.h"
#include "Support/QVTestCellBufferOwner.h"
#include "Support/TerminalOutputStreams.h"
#include "TerminalEmulatorFixture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
constexpr int32 StreamRootID = 7;
/** Enough for every stream to scroll its history past the layer's off-screen bound several times. */
constexpr size_t StreamBytes = 320 * 1024;
constexpr size_t FrameBytes = 16 * 1024;

/** A cell buffer of the emulator's size with the emulator's layer in it. */
struct FReplayTarget
{
    FReplayTarget() : Owner(StreamRootID), Buffer(&Owner, nullptr)
    {
        Chain = FQVLayerKeyChain(FQVLayerKeyLink(StreamRootID, StreamRootID, 0));
        Chain.AddKey(FQVLayerKeyLink(StreamRootID, 11, 0));
    }

    void Deploy(const TSharedPtr<FQVVTEmulatorPayload>& Payload)
    {
        Payload->RootID = FQuorvinID(StreamRootID);
        Payload->LayerKeyChain = Chain;
        Payload->Deploy(Buffer);
    }

    FQVCellBufMultiLayer* Layer()
    {
        return Buffer.GetRootLayer() ? static_cast<FQVCellBufMultiLayer*>(Buffer.GetRootLayer()->GetLayer(Chain)) : nullptr;
    }

    FQVTestCellBufferOwner Owner;
    FQuorvinCellBuffer Buffer;
    FQVLayerKeyChain Chain;
};

bool SameCell(const FQuorvinCell& A, const FQuorvinCell& B)
{
    return A.bEmpty == B.bEmpty && A.Glyph == B.Glyph && A.CellStyle == B.CellStyle && A.FontName == B.FontName &&
           std::memcmp(&A.BGColor, &B.BGColor, sizeof(FLinearColor)) == 0 &&
           std::memcmp(&A.FGColor, &B.FGColor, sizeof(FLinearColor)) == 0 && A.Brightness == B.Brightness &&
           A.ZIndex == B.ZIndex && A.ScreenObjectID == B.ScreenObjectID;
}
} // namespace

class FQVTerminalEmulatorStreamReplayTest : public FQVTerminalEmulatorTest
{
protected:
    virtual void SetUp() override
    {
        FQVTerminalEmulatorTest::SetUp();
        Twin = AddTwin(true);
        ASSERT_NE(Twin, nullptr);
    }

    /** Both layers hold the same positions with the same cells under the same offset. */
    void ExpectSameLayers(FReplayTarget& Fast, FReplayTarget& Plain)
    {
        FQVCellBufMultiLayer* FastLayer = Fast.Layer();
        FQVCellBufMultiLayer* PlainLayer = Plain.Layer();
        ASSERT_TRUE(FastLayer != nullptr && PlainLayer != nullptr);
        ASSERT_EQ(FastLayer->GetOffset(), PlainLayer->GetOffset());
        const TSet<FIntPoint> Positions = FastLayer->GetOccupiedPositions();
        ASSERT_EQ(Positions.Num(), PlainLayer->GetOccupiedPositions().Num());
        for (const FIntPoint& P : Positions)
        {
            const FIntPoint Shown = P + FastLayer->GetOffset();
            const FQuorvinCell* A = FastLayer->GetCell(Shown, false);
            const FQuorvinCell* B = PlainLayer->GetCell(Shown, false);
            ASSERT_TRUE(A != nullptr && B != nullptr) << "at " << Shown.X << "," << Shown.Y;
            ASSERT_TRUE(SameCell(*A, *B)) << "at " << Shown.X << "," << Shown.Y << ": glyph " << A->Glyph << " against "
                                          << B->Glyph;
        }
        // And the buffers show the same terminal.
        for (int32 Y = 0; Y < Rows; ++Y)
        {
            for (int32 X = 0; X < Columns; ++X)
            {
                const FQuorvinCell* A = Fast.Buffer.GetCell(FIntPoint(X, Y), Fast.Chain, false);
                const FQuorvinCell* B = Plain.Buffer.GetCell(FIntPoint(X, Y), Plain.Chain, false);
                ASSERT_EQ(A == nullptr, B == nullptr) << "at " << X << "," << Y;
                ASSERT_TRUE(A == nullptr || SameCell(*A, *B)) << "at " << X << "," << Y;
            }
        }
    }

    /** The layer shows every cell of the emulator's kept screen as it is kept, and nothing where it keeps none. */
    void ExpectLayerShowsKeptScreen(FReplayTarget& Target)
    {
        for (int32 Y = 0; Y < Rows; ++Y)
        {
            for (int32 X = 0; X < Columns; ++X)
            {
                const FQVVTScreenCells::FCell Kept = Emulator->ScreenCells.Get(X, Y);
                const FQuorvinCell* Shown = Target.Buffer.GetCell(FIntPoint(X, Y), Target.Chain, false);
                ASSERT_EQ(Kept.bSet, Shown != nullptr) << "at " << X << "," << Y;
                if (Shown != nullptr)
                {
                    ASSERT_EQ(Shown->Glyph, Kept.Glyph) << "at " << X << "," << Y;
                    ASSERT_EQ(Shown->FGColor, Kept.Foreground) << "at " << X << "," << Y;
                    ASSERT_EQ(Shown->BGColor, Kept.Background) << "at " << X << "," << Y;
                }
            }
        }
    }

    void ExpectStreamsReplayAlike(TFunctionRef<void(UQVTestTerminalEmulator&, const std::string&)> FeedFrame);

    UQVTestTerminalEmulator* Twin = nullptr;
    /** Payloads the emulator handed over before the end of their frame, over every stream. */
    int32 NumHandedEarly = 0;
};

/**
 * Every stream fed to the emulator frame by frame with FeedFrame, and to the twin one character at
 * a time, both replayed and compared after every frame.
 */
void FQVTerminalEmulatorStreamReplayTest::ExpectStreamsReplayAlike(
    TFunctionRef<void(UQVTestTerminalEmulator&, const std::string&)> FeedFrame)
{
    using namespace QVTerminalOutputStreams;
    for (int32 Kind = 0; Kind < NumStreams; ++Kind)
    {
        SCOPED_TRACE(GetStreamName(static_cast<EStream>(Kind)));
        Emulator->ResetEmulator();
        Twin->ResetEmulator();
        // A reset leaves the cells; the buffers below start empty, and so does what is kept.
        Emulator->ScreenCells.Clear();
        Twin->ScreenCells.Clear();
        const std::string Stream = MakeStream(static_cast<EStream>(Kind), StreamBytes, Columns, Rows);
        FReplayTarget Fast;
        FReplayTarget Plain;
        Fast.Buffer.Resize(Columns, Rows);
        Plain.Buffer.Resize(Columns, Rows);
        int32 NumFrames = 0;
        for (size_t Start = 0, End = 0; Start < Stream.size(); Start = End)
        {
            // Frames end on a character's first byte, so that each decodes on its own for the twin.
            End = FMath::Min(Start + FrameBytes, Stream.size());
            while (End < Stream.size() && (static_cast<uint8>(Stream[End]) & 0xC0) == 0x80)
            {
                ++End;
            }
            const std::string Frame = Stream.substr(Start, End - Start);
            FeedFrame(*Emulator, Frame);
            for (const TCHAR Character : FString(UTF8_TO_TCHAR(Frame.c_str())))
            {
                Twin->ParseChar(Character);
            }
            const TSharedPtr<FQVVTEmulatorPayload> Recorded = Emulator->GetPendingVTEmuPayload();
            const TSharedPtr<FQVVTEmulatorPayload> TwinRecorded = Twin->GetPendingVTEmuPayload();
            ASSERT_TRUE((Recorded.IsValid() || !Emulator->KeptDispatched.IsEmpty()) && TwinRecorded.IsValid());
            Emulator->ResetForTest();
            Twin->ResetForTest();
            // Edits handed over early in the frame go first, as the worker takes them.
            NumHandedEarly += Emulator->KeptDispatched.Num();
            for (const TSharedPtr<FQVVTEmulatorPayload>& Early : Emulator->KeptDispatched)
            {
                Fast.Deploy(Early);
            }
            Emulator->KeptDispatched.Reset();
            if (Recorded.IsValid())
            {
                Fast.Deploy(Recorded);
            }
            Plain.Deploy(MakeShared<FQVCellByCellEmulatorPayload>(*TwinRecorded));

            ExpectSameLayers(Fast, Plain);
            ASSERT_FALSE(HasFailure()) << "frame " << NumFrames;
            ExpectLayerShowsKeptScreen(Fast);
            ASSERT_FALSE(HasFailure()) << "frame " << NumFrames;
            ASSERT_EQ(Emulator->CursorPos, Twin->CursorPos) << "frame " << NumFrames;
            ASSERT_EQ(Emulator->Cursor->GetCursorPosition(), Twin->Cursor->GetCursorPosition());
            ASSERT_EQ(Emulator->NaturalScroll, Twin->NaturalScroll);
            ++NumFrames;
        }
        // The streams that scroll the whole screen went far, and their history stayed within the
        // layer's bound.
        const EStream Scrolling[] = {EStream::PlainText, EStream::DenseColour, EStream::BoxDrawing, EStream::ScrollHeavy,
                                     EStream::BlueScreen};
        if (std::find(std::begin(Scrolling), std::end(Scrolling), static_cast<EStream>(Kind)) != std::end(Scrolling))
        {
            EXPECT_GT(-Fast.Layer()->GetOffset().Y, 600);
        }
        EXPECT_LE(Fast.Layer()->GetNumCells(), (1 << 16) + Columns * Rows);
    }
}

// The bytes as a host program writes them: whole control sequences and runs of glyphs (ASCII and
// beyond) in one buffer.
TEST_F(FQVTerminalEmulatorStreamReplayTest, EveryStreamReplaysAsItsCellByCellReplay)
{
    ExpectStreamsReplayAlike([](UQVTestTerminalEmulator& Target, const std::string& Frame)
                             { Target.ParseUTF8(reinterpret_cast<const uint8*>(Frame.data()), static_cast<int32>(Frame.size())); });
}

// The same streams handed over as text (as the applets that run programs hand them over).
TEST_F(FQVTerminalEmulatorStreamReplayTest, EveryStreamParsedAsTextReplaysAsItsCellByCellReplay)
{
    ExpectStreamsReplayAlike([](UQVTestTerminalEmulator& Target, const std::string& Frame)
                             { Target.Parse(FString(UTF8_TO_TCHAR(Frame.c_str()))); });
}

// The same streams handed over as the applet that runs programs hands a flood over: in slices, the
// edits going to the worker whenever more than a bound of them are recorded, mid-frame.
TEST_F(FQVTerminalEmulatorStreamReplayTest, EveryStreamHandedOverInPiecesReplaysAsItsCellByCellReplay)
{
    Emulator->bKeepDispatched = true;
    ExpectStreamsReplayAlike(
        [](UQVTestTerminalEmulator& Target, const std::string& Frame)
        {
            constexpr size_t SliceBytes = 1500;
            constexpr int32 MaxEdits = 700;
            for (size_t Start = 0, End = 0; Start < Frame.size(); Start = End)
            {
                End = FMath::Min(Start + SliceBytes, Frame.size());
                while (End < Frame.size() && (static_cast<uint8>(Frame[End]) & 0xC0) == 0x80)
                {
                    ++End;
                }
                Target.ParseUTF8(reinterpret_cast<const uint8*>(Frame.data() + Start), static_cast<int32>(End - Start));
                Target.DispatchEditsBeyond(MaxEdits);
            }
        });
    EXPECT_GT(NumHandedEarly, 100);
}
