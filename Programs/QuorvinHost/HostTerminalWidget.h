#pragma once

// The terminal widget the host shows: the plugin's terminal widget with the host's demonstration
// scene as its root screen. It ticks, draws and takes input like any terminal widget; it only
// remembers the engine frame of the newest key, so the host knows which image shows it.

#include "CoreMinimal.h"
#include "UserWidgets/QuorvinWidget.h"
#include "HostTerminalWidget.generated.h"

UCLASS()
class UQuorvinHostTerminalWidget : public UQuorvinWidget
{
    GENERATED_BODY()

public:
    UQuorvinHostTerminalWidget();

    FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent) override;

    /** The root screen class the terminal is made with (before it initialises). */
    void SetRootScreenClass(TSubclassOf<UQuorvinScreen> InClass) { ScreenClass = InClass; }
    UClass* GetRootScreenClass() const { return ScreenClass; }

    /** The engine frame of the newest key or character the widget received; 0 before one. */
    uint64 GetLastInputFrame() const { return LastInputFrame; }

protected:
    /** The demonstration has no applets: a root screen without children gets the scene (again). */
    void OnAllAppsClosed_Implementation() override;

private:
    uint64 LastInputFrame = 0;
};
