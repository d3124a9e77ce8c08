#pragma once

// The screen objects of the root-tick benchmark: a root screen with a stepped worker, and an object
// that asks to redraw on every tick and paints one cell of its own when it renders.

#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "RootTickBenchmarkTypes.generated.h"

UCLASS()
class UQVRootTickBenchScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    UQVRootTickBenchScreen() { WorkerRunMode = FQVScreenWorker::ERunMode::Stepped; }
};

UCLASS()
class UQVRootTickBenchObject : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    /** Where the cell goes, relative to the object's draw rectangle. */
    FQVCoord Cell = FQVCoord(0, 0);
    /** Dirty again on every tick. */
    bool bAlwaysDirty = true;

protected:
    bool OnTickStart_Implementation(float DeltaTime) override { return bAlwaysDirty; }
    void OnRender_Implementation() override
    {
        TSharedRef<FQVSetCellsPayload> Payload = MakePayload<FQVSetCellsPayload>(0, false);
        FQuorvinCell Value;
        Value.bEmpty = false;
        Value.Glyph = 'A' + (Cell.X % 26);
        Value.BGColor = FLinearColor(0.1f, 0.2f, 0.3f, 1.0f);
        Value.FGColor = FLinearColor::White;
        Payload->Cells.Add(FQVSetCellsEntry(Cell, Value));
        DispatchPayload(Payload);
    }
};
