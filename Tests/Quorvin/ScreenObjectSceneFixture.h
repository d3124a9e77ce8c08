#pragma once

// A scene: a root screen with a real screen worker in step mode, hosted by the fixture's widget,
// with a tree of recording objects below it. Frame() runs one frame as the root screen will: the
// tick walk over the terminal, the render walk with an occlusion tree, the frame submitted and one
// worker iteration. Screen() reads back what the worker's cell buffer holds.

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CellBuffer/QVCellBufferDump.h"
#include "Debug/QVDebugStats.h"
#include "QuadTree/QVIntRectQuadTree.h"
#include "Rendering/QVRenderData.h"
#include "ScreenObjectTestFixture.h"
#include "Support/QVTestRootScreen.h"
#include "Support/ScreenWorkerTestSupport.h"

/**
 * Reads the cell buffer on the worker thread: a payload aimed at a layer that does not exist, which
 * the worker therefore hands the whole buffer instead of a layer. Read it after the step.
 */
class FQVBufferProbe : public FQVCellBufferPayload
{
public:
    FQVBufferProbe(int32 RootID)
    {
        this->RootID = FQuorvinID(RootID);
        LayerKeyChain = FQVLayerKeyChain(FQVLayerKeyLink(RootID, RootID, FQVLayerKey(0)));
        LayerKeyChain.AddKey(FQVLayerKeyLink(RootID, -2, FQVLayerKey(-7777)));
        bCreateLayer = false;
        bAllowClear = false;
        bDiscardIfLate = false;
    }

    virtual void OnLayerMissing(FQuorvinCellBuffer& Buffer) override
    {
        bRan = true;
        Flattened = QVCellBufferDump::ToPlainText(Buffer);
        TopCells.Empty();
        for (int32 Y = 0; Y < Buffer.GetHeight(); ++Y)
        {
            for (int32 X = 0; X < Buffer.GetWidth(); ++X)
            {
                TopCells.Add(Buffer.GetTopCell(FIntPoint(X, Y), {}));
            }
        }
        Width = Buffer.GetWidth();
    }

    bool bRan = false;
    /** The flattened picture, one text row per cell row. */
    FString Flattened;
    /** The top cell of every position, row-major. */
    TArray<FQuorvinCell> TopCells;
    int32 Width = 0;
};

class FQVSceneTest : public FQVScreenObjectTest
{
protected:
    virtual void SetUp() override
    {
        FQVScreenObjectTest::SetUp();
        Screen = NewObject<UQVTestRootScreen>();
        Screen->AddToRoot();
        Rooted.Add(Screen);
        Stats = MakeShared<FQVDebugStats>();
        Screen->ScreenObjectInit(Widget);
        // After the initialisation, which gives the screen statistics of its own.
        Screen->DebugStats = Stats;
        Worker = FQVScreenWorker::Create(Screen->GetID(), Stats, FQVScreenWorker::ERunMode::Stepped);
        NextFrame();
        Worker->SetTermTheme(QVScreenWorkerTest::MakeTheme(), 1.0f);
        ASSERT_TRUE(Worker->Step());
        Screen->UseWorker(Worker);
    }

    virtual void TearDown() override
    {
        Screen->UseWorker(nullptr);
        Worker.Reset();
        FQVScreenObjectTest::TearDown();
    }

    FQVIntRect TermRect() const { return FQVIntRect(0, 0, Columns, Rows); }
    /** The occlusion tree's area: one cell larger, so that it takes rectangles reaching the terminal's edges. */
    FQVIntRect OcclusionArea() const { return FQVIntRect(0, 0, Columns + 1, Rows + 1); }

    /** The tick walk and the render walk of one new engine frame, without the worker. */
    void Walk(bool bForceRender = false)
    {
        NextFrame();
        Screen->ScreenObjectTick(1.0f / 60.0f, TermRect());
        FQVIntRectQuadTree Occlusion(OcclusionArea());
        Screen->Render(bForceRender, Occlusion);
    }

    /** Submits what was dispatched and runs one worker iteration; the frame result, null when nothing was flattened. */
    TSharedPtr<FQVRenderData> Submit()
    {
        Worker->SubmitFrame(QVScreenWorkerTest::Metrics(Worker->GetCellSize(), FIntPoint(Columns, Rows)));
        EXPECT_TRUE(Worker->Step());
        TSharedPtr<FQVRenderData> Result;
        Worker->GetFrameResult(Result);
        return Result;
    }

    /** One whole frame: walks, submit, one worker iteration. */
    TSharedPtr<FQVRenderData> Frame(bool bForceRender = false)
    {
        Walk(bForceRender);
        return Submit();
    }

    /** What the worker's cell buffer holds now, read in a frame of its own in which nothing is drawn. */
    TSharedRef<FQVBufferProbe> Probe()
    {
        NextFrame();
        TSharedRef<FQVBufferProbe> Probe = MakeShared<FQVBufferProbe>(Screen->GetID().GetID());
        Worker->EnqueuePayload(Probe);
        Submit();
        EXPECT_TRUE(Probe->bRan);
        return Probe;
    }

    /**
     * The top cells of the first W columns of the first H rows: '.' where nothing is, '#' for a cell
     * without glyph, else the glyph; rows end with '|'.
     */
    FString Grid(int32 W = 8, int32 H = 1)
    {
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        FString Text;
        for (int32 Y = 0; Y < H; ++Y)
        {
            for (int32 X = 0; X < W; ++X)
            {
                const FQuorvinCell& Cell = Cells->TopCells[Y * Cells->Width + X];
                Text.AppendChar(Cell.bEmpty ? TEXT('.') : Cell.Glyph == 0 ? TEXT('#') : static_cast<TCHAR>(Cell.Glyph));
            }
            Text.AppendChar(TEXT('|'));
        }
        return Text;
    }

    /** A recording child of Parent that, when it renders, sets Glyph at each of Cells (relative). */
    UQVRecordingScreenObject* AddPainter(UQuorvinScreenObject* Parent, const FString& Label, int32 Glyph,
                                         TArray<FIntPoint> Cells, int32 SubLayer = 0)
    {
        UQVRecordingScreenObject* Object = AddChild(Parent, Label, SubLayer);
        Object->bRecordFrames = true;
        Object->Draw = [Glyph, Cells](UQVRecordingScreenObject& Self) {
            FQuorvinStringStyle Style;
            Style.bUseCustomColors = true;
            Style.BackgroundColor = FLinearColor::Red;
            for (const FIntPoint& Cell : Cells)
            {
                Self.SetCell(Glyph, Style, FQVCoord(Cell), 0, false);
            }
        };
        return Object;
    }

    /** Fixed size and offset inside the parent's child bounds, top-left aligned. */
    static void Place(UQuorvinScreenObject* Object, int32 X, int32 Y, int32 W, int32 H) { QVPlaceObject(Object, X, Y, W, H); }

    /** Makes Object opaque: it occludes what renders after it. */
    static void MakeOpaque(UQuorvinScreenObject* Object)
    {
        Object->SetBackgroundColor(FLinearColor::Blue);
    }

    /** The events whose text contains Hook, in order. */
    TArray<FString> EventsWith(const FString& Hook) const { return Log.EventsWith(Hook); }

    UQVTestRootScreen* Screen = nullptr;
    TSharedPtr<FQVScreenWorker> Worker;
    TSharedPtr<FQVDebugStats> Stats;
};
