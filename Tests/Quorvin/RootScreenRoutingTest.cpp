// Payloads dispatched below a root screen reach its worker and are drawn; the root screen's own
// payloads go straight to the worker; without a root screen nothing is queued.

#include "CoreGlobals.h"
#include "ScreenObjectSceneFixture.h"

#include <gtest/gtest.h>

namespace
{
// Before each test, sizes the scene's root screen to the worker test grid, so a cell dispatched at
// (X, 0) lands in row 0 of the result.
class RootScreenRouting : public FQVSceneTest
{
protected:
    virtual void SetUp() override
    {
        FQVSceneTest::SetUp();
        Screen->UpdateScreenRect(FQVIntRect(0, 0, QVScreenWorkerTest::Columns, QVScreenWorkerTest::Rows), true);
    }

    /** Paints (X, 0) through Object's own dispatch. */
    static void PaintThrough(UQuorvinScreenObject* Object, int32 X)
    {
        // Builds one non-empty red 'A' cell; a painted cell reads as '#' in the row string.
        TSharedRef<FQVSetCellsPayload> Payload = Object->MakePayload<FQVSetCellsPayload>(0, true);
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.Glyph = 'A';
        Cell.BGColor = FLinearColor::Red;
        Cell.FGColor = FLinearColor::White;
        Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, 0), Cell));
        Object->DispatchPayload(Payload);
    }

    /** Submits the frame, runs one worker iteration and returns row 0 of its result. */
    std::string RowAfterStep()
    {
        // Submits metrics built from the worker's own cell size so the frame matches the worker's
        // layout, then runs one step. If the worker published nothing, the helper returns "no
        // result".
        Worker->SubmitFrame(QVScreenWorkerTest::Metrics(Worker->GetCellSize()));
        EXPECT_TRUE(Worker->Step());
        TSharedPtr<FQVRenderData> Result;
        Worker->GetFrameResult(Result);
        return Result.IsValid() ? QVScreenWorkerTest::Row(*Result) : std::string("no result");
    }
};
} // namespace

TEST_F(RootScreenRouting, ChildPayloadsReachTheRootScreensWorker)
{
    UQVRecordingScreenObject* Child = AddChild(Screen, TEXT("C"));
    UQVRecordingScreenObject* Grandchild = AddChild(Child, TEXT("G"));
    EXPECT_EQ(Child->GetScreenWorker(), Worker.Get());
    EXPECT_EQ(Grandchild->GetScreenWorker(), Worker.Get());
    EXPECT_EQ(Screen->GetScreenWorker(), nullptr) << "a root screen does not find itself";

    QVScreenWorkerTest::NextFrame();
    PaintThrough(Child, 1);
    PaintThrough(Grandchild, 3);
    EXPECT_EQ(RowAfterStep(), ".#.#....");
    // Counts the logged records whose Type is not "Operation", that is, the cell payloads that
    // passed through the dispatch hooks.
    int32 NumCellPayloads = 0;
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        NumCellPayloads += Record.Type != TEXT("Operation") ? 1 : 0;
    }
    EXPECT_EQ(NumCellPayloads, 2) << "both went through the objects' own dispatch hook";
}

TEST_F(RootScreenRouting, RootScreensOwnPayloadsSkipTheHooksAndStillArrive)
{
    QVScreenWorkerTest::NextFrame();
    PaintThrough(Screen, 2);
    EXPECT_EQ(RowAfterStep(), "..#.....");
}

TEST_F(RootScreenRouting, WithoutARootScreenOrWorkerNothingIsQueued)
{
    // Made outside any tree, so no worker is found for it.
    UQVRecordingScreenObject* Orphan = Make(TEXT("O"));
    EXPECT_EQ(Orphan->GetScreenWorker(), nullptr);
    QVScreenWorkerTest::NextFrame();
    PaintThrough(Orphan, 0);
    // This child of Root is not routed to the worker, as the empty result below shows.
    PaintThrough(AddChild(Root, TEXT("U")), 4);
    EXPECT_EQ(RowAfterStep(), "no result") << "the worker saw no payload";

    // With the worker detached, payloads dispatched in the meantime are dropped; attaching the
    // worker again at the end does not deliver them.
    Screen->UseWorker(nullptr);
    UQVRecordingScreenObject* Child = AddChild(Screen, TEXT("C"));
    EXPECT_EQ(Child->GetScreenWorker(), nullptr);
    PaintThrough(Child, 5);
    PaintThrough(Screen, 6);
    Screen->UseWorker(Worker);
    EXPECT_EQ(RowAfterStep(), "no result") << "payloads dispatched while the screen had no worker were released";
}
