#pragma once

// A box that counts how often it measures its children, and stops a layout that measures far too
// often instead of letting it run on.

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVBoxElement.h"

#include <stdexcept>

#include "ElementNestTestObjects.generated.h"

/** Thrown by a counting box once the measures counted reach the budget. */
struct FQVMeasureBudgetSpent : std::runtime_error
{
    FQVMeasureBudgetSpent() : std::runtime_error("measure budget spent") {}
};

UCLASS()
class UQVCountingBox : public UQVBoxElement
{
    GENERATED_BODY()

public:
    /** Measures of their children by all counting boxes, both axes counted. */
    static inline int64 NumMeasures = 0;
    static inline int64 Budget = MAX_int64;

    virtual int32 GetGreatestChildScreenObjectWidth() const override
    {
        Count();
        return Super::GetGreatestChildScreenObjectWidth();
    }
    virtual int32 GetGreatestChildScreenObjectHeight() const override
    {
        Count();
        return Super::GetGreatestChildScreenObjectHeight();
    }

private:
    static void Count()
    {
        if (++NumMeasures >= Budget)
        {
            throw FQVMeasureBudgetSpent();
        }
    }
};
