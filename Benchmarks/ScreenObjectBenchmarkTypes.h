#pragma once

// The screen objects of the screen-object benchmark: a root screen that takes a stepped worker, and
// an object that draws a framed panel or a labelled tile.

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjectBenchmarkTypes.generated.h"

UCLASS()
class UQVBenchRootScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    void UseWorker(TSharedPtr<FQVScreenWorker> InWorker) { Worker = MoveTemp(InWorker); }
};

UCLASS()
class UQVBenchScreenObject : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    /** A panel draws its frame; a tile fills its rectangle and writes its label on it. */
    bool bPanel = false;
    FString Label;

protected:
    virtual void OnRender_Implementation() override
    {
        const FQVIntRect Local(0, 0, GetDrawSize().X, GetDrawSize().Y);
        if (bPanel)
        {
            FQuorvinBoxElementOptions Box;
            Box.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
            Box.BorderColor = FLinearColor::White;
            Box.BackgroundColor = FLinearColor(0.0f, 0.0f, 0.3f, 1.0f);
            DrawBox(Local, Box, FLinearColor::White, Box.BackgroundColor, 0, false);
            return;
        }
        DrawRectangle_FAST(Local, FLinearColor::White, FLinearColor(0.2f, 0.2f, 0.2f, 1.0f), 0, false);
        FQuorvinString Text;
        Text.String = Label;
        DrawText(Text, FQVCoord(0, 0), EQuorvinTextWrapMode::None, 1, false);
    }
};
