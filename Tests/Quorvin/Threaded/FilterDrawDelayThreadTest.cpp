// The draw-delay and random-colour filters against a free-running screen worker: the game thread
// dispatches two payloads of one owner each frame while the worker applies the frames before, so
// the reveals and the random draws run on the worker while new ones are made on the game thread.

#include "CellBuffer/QVPixelBuffer.h"
#include "Debug/QVDebugStats.h"
#include "Filters/QVDrawDelayFilter.h"
#include "Filters/QVRandomColorInGradientFilter.h"
#include "ScreenObjectTestFixture.h"
#include "Support/QVTestRootScreen.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

TEST_F(FQVScreenObjectTest, DrawDelayRevealsPerPayloadWhileTheWorkerRuns)
{
    UQVTestRootScreen* Screen = NewObject<UQVTestRootScreen>();
    Screen->AddToRoot();
    Screen->ScreenObjectInit(Widget);
    Screen->UpdateScreenRect(FQVIntRect(0, 0, QVScreenWorkerTest::Columns, QVScreenWorkerTest::Rows), true);
    TSharedPtr<FQVScreenWorker> Worker = FQVScreenWorker::Create(Screen->GetID(), MakeShared<FQVDebugStats>());
    Worker->SetTermTheme(QVScreenWorkerTest::MakeTheme(), 1.0f, 1);
    ASSERT_TRUE(QVWaitFor([&Worker] { return Worker->GetAppliedThemeSequence() == 1; }));
    Screen->UseWorker(Worker);

    UQVRecordingScreenObject* Typed = AddChild(Screen, TEXT("T"), 1);
    UQVDrawDelayFilter* Delay = Typed->AddNewFilter<UQVDrawDelayFilter>();
    Delay->CellsPerSecond = 40;
    UQVRecordingScreenObject* Noisy = AddChild(Screen, TEXT("N"), 2);
    Noisy->AddNewFilter<UQVRandomColorInGradientFilter>()->ContinuousRate = 0.0f;

    auto Paint = [](UQuorvinScreenObject* Object, int32 Y) {
        TSharedRef<FQVSetCellsPayload> Payload = Object->MakePayload<FQVSetCellsPayload>(0, false);
        for (int32 X = 0; X < QVScreenWorkerTest::Columns; ++X)
        {
            FQuorvinCell Cell;
            Cell.bEmpty = false;
            Cell.Glyph = 'A';
            Cell.BGColor = FLinearColor::White;
            Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, Y), Cell));
        }
        Object->DispatchPayload(Payload);
    };

    // The cell size settles once the theme is applied; until then the worker drops frames laid out
    // with an older size. A frame that comes back as a result shows it has settled.
    ASSERT_TRUE(QVWaitFor([&] {
        QVScreenWorkerTest::NextFrame();
        Paint(Typed, 5);
        Worker->SubmitFrame(QVScreenWorkerTest::Metrics(Worker->GetCellSize()));
        TSharedPtr<FQVRenderData> Taken;
        Worker->GetFrameResult(Taken);
        return Taken.IsValid();
    }, 60.0));
    Log.Payloads.Empty();

    uint64 LastFrame = 0;
    constexpr int32 Frames = 120;
    for (int32 Index = 0; Index < Frames; ++Index)
    {
        LastFrame = QVScreenWorkerTest::NextFrame();
        for (UQuorvinFilter* Filter : {static_cast<UQuorvinFilter*>(Delay), Noisy->GetFilters()[0]})
        {
            if (Filter->FilterTick(1.0f / 60.0f))
            {
                static_cast<UQVRecordingScreenObject*>(Filter->GetOuter())->RebuildFilterStack();
            }
        }
        Paint(Typed, 0);
        Paint(Typed, 1);
        Paint(Noisy, 3);
        Log.Payloads.Empty();
        Worker->SubmitFrame(QVScreenWorkerTest::Metrics(Worker->GetCellSize()));
    }

    TSharedPtr<FQVRenderData> Result;
    ASSERT_TRUE(QVWaitFor([&] {
        TSharedPtr<FQVRenderData> Taken;
        Worker->GetFrameResult(Taken);
        if (Taken.IsValid())
        {
            Result = Taken;
        }
        return Result.IsValid() && Result->Frame == LastFrame;
    }, 60.0));

    // Two seconds at 40 cells per second: all 20 cells of each row, the last one the cursor.
    const std::string Full(QVScreenWorkerTest::Columns, '#');
    EXPECT_EQ(QVScreenWorkerTest::Row(*Result, 0, QVScreenWorkerTest::Columns), Full);
    EXPECT_EQ(QVScreenWorkerTest::Row(*Result, 1, QVScreenWorkerTest::Columns), Full);
    EXPECT_EQ(QVScreenWorkerTest::Row(*Result, 3, QVScreenWorkerTest::Columns), Full);
    EXPECT_EQ(QVCellBufferTest::ColorAt(*Result->BackgroundColors, 19, 0), QVCellBufferTest::ColorAt(*Result->BackgroundColors, 19, 1));

    Screen->UseWorker(nullptr);
    Worker.Reset();
    Screen->RemoveFromRoot();
}
