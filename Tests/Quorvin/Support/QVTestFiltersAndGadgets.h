#pragma once

// Filters and gadgets for the screen-object tests: a filter whose snapshots stamp cells with its
// tag, an abstract filter, and a gadget that counts its ticks and renders.

#include "CoreMinimal.h"
#include "Filters/QuorvinFilter.h"
#include "Gadgets/QuorvinGadget.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVTestFiltersAndGadgets.generated.h"

/** Appends its tag as a decimal digit to every glyph it filters; counts the cells it saw clipped. */
struct FQVTagFilterPayload : public FQVFilterPayload
{
    int32 Tag = 0;
    /** Which snapshot of its filter this is (0 for the first). */
    int32 Serial = 0;

    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Cell.Glyph = Cell.Glyph * 10 + Tag;
    }
};

UCLASS()
class UQVTagFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVTagFilter()
    {
        ParamName = FName(TEXT("TagFilter"));
    }

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override
    {
        TSharedPtr<FQVTagFilterPayload> Payload = MakeShared<FQVTagFilterPayload>();
        Payload->Tag = Tag;
        Payload->Serial = Snapshots++;
        return Payload;
    }

    UQuorvinScreenObject* GetOwnerForTest() const { return ParentScreenObject.Get(); }

    virtual void OnTermResize() override { ++Resizes; }

    int32 Tag = 1;
    bool bReportChange = false;
    int32 Ticks = 0;
    int32 Inits = 0;
    int32 Resizes = 0;
    mutable int32 Snapshots = 0;

protected:
    virtual void ExtraInit() override { ++Inits; }
    virtual bool OnTick(float DeltaTime) override
    {
        ++Ticks;
        return bReportChange;
    }
};

/** A filter that makes no snapshot: the base class's null payload. */
UCLASS()
class UQVNullPayloadFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVNullPayloadFilter()
    {
        ParamName = FName(TEXT("NullFilter"));
    }
};

UCLASS(Abstract)
class UQVAbstractTestFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVAbstractTestFilter()
    {
        ParamName = FName(TEXT("AbstractFilter"));
    }
};

UCLASS()
class UQVCountingGadget : public UQuorvinGadget
{
    GENERATED_BODY()

public:
    int32 Ticks = 0;
    int32 Renders = 0;
    int32 Inits = 0;
    bool bReportChange = true;

    void Finish() { OnDone(); }

protected:
    virtual void ExtraInit_Implementation() override { ++Inits; }
    virtual bool OnTick_Implementation(float DeltaTime) override
    {
        ++Ticks;
        return bReportChange;
    }
    virtual void OnRender_Implementation() override { ++Renders; }
};

UCLASS(Abstract)
class UQVAbstractTestGadget : public UQuorvinGadget
{
    GENERATED_BODY()
};
