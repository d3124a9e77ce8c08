#pragma once

// A small tree whose recursive walks are guarded by stack gates, as the screen-object walks are.

#include "CoreMinimal.h"
#include "Utils/QVStackGate.h"

#include <atomic>
#include <functional>

struct FQVGatedNode
{
    TArray<FQVGatedNode*> Children;
    /** Runs inside CountVisits after the node has counted itself (a hook calling back in). */
    std::function<void(FQVGatedNode&)> OnVisit;
    std::atomic<int32> Visits{0};

    /** Visits this node and its subtree; returns how many entries were made (0 when refused). */
    int32 CountVisits()
    {
        QV_STACK_GATE(0);
        ++Visits;
        if (OnVisit)
        {
            OnVisit(*this);
        }
        int32 Count = 1;
        for (FQVGatedNode* Child : Children)
        {
            Count += Child->CountVisits();
        }
        return Count;
    }

    /** A second guarded walk with a table of its own. */
    bool AnyChildren()
    {
        QV_STACK_GATE(false);
        if (OnVisit)
        {
            OnVisit(*this);
        }
        return Children.Num() > 0;
    }
};
