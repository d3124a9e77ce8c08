#pragma once

// A terminal of the host's level: the plugin's terminal actor with a body (the case, stand or
// cabinet around the screen) and a screen mesh in front of it whose "Screen" slot shows the
// terminal. The screen faces the actor's -X side.

#include "CoreMinimal.h"
#include "Actors/QuorvinActor.h"
#include "Components/StaticMeshComponent.h"
#include "HostWorldTerminal.generated.h"

UCLASS()
class AQuorvinHostWorldTerminal : public AQuorvinActor
{
    GENERATED_BODY()

public:
    AQuorvinHostWorldTerminal();

    UPROPERTY()
    TObjectPtr<UStaticMeshComponent> Body;

    UPROPERTY()
    TObjectPtr<UStaticMeshComponent> Screen;

    /** The terminal's widget (null before AddTerminalToMesh). */
    UQuorvinWidget* GetTerminal() const { return GetQuorvinWidget(); }
    bool IsInUse() const { return bTerminalInUse; }
};
