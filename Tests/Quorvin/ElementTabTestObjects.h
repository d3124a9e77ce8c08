#pragma once

// Contents for tab boxes in tests: a focusable object with a name that paints one glyph over its
// whole draw rectangle.

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "ElementTabTestObjects.generated.h"

UCLASS()
class UQVTabTestContent : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVTabTestContent() { bCanReceiveFocus = true; }

    FString Name = TEXT("content");
    int32 Glyph = '?';

    void SetFocusable(bool bCan) { bCanReceiveFocus = bCan; }
    virtual FString GetWindowTitle() const override { return Name; }

protected:
    void OnRender_Implementation() override
    {
        const FIntPoint Size = GetDrawSize();
        for (int32 Y = 0; Y < Size.Y; ++Y)
        {
            for (int32 X = 0; X < Size.X; ++X)
            {
                SetCell(Glyph, FQuorvinStringStyle(), FQVCoord(X, Y), 0, false);
            }
        }
    }
};
