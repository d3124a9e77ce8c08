#pragma once

// The terminal widget the host shows: the plugin's terminal widget, which by default opens its
// start-up applet list (the command shell) on a plain root screen, or shows the host's
// demonstration scene as its root screen. It ticks, draws and takes input like any terminal widget;
// it only remembers the engine frame of the newest key, so the host knows which image shows it,
// and shows images and videos behind the terminal (the shell's openbg) through the media player.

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

    /** Before the widget is constructed: the demonstration scene as root screen, no start-up applets. */
    void ShowDemonstrationScene();
    bool IsShowingDemonstrationScene() const { return bDemonstrationScene; }
    /** The root screen class the terminal is made with (before it initialises). */
    void SetRootScreenClass(TSubclassOf<UQuorvinScreen> InClass) { ScreenClass = InClass; }
    UClass* GetRootScreenClass() const { return ScreenClass; }

    /** The engine frame of the newest key or character the widget received; 0 before one. */
    uint64 GetLastInputFrame() const { return LastInputFrame; }

    /**
     * The entry times (FPlatformTime::Seconds) of the handled keys and characters that entered by
     * engine frame DataFrame; they leave the list. An image drawn from the data of DataFrame or later
     * holds their effect.
     */
    TArray<double> TakeKeysEnteredBy(uint64 DataFrame);

protected:
    /**
     * The demonstration has no applets: a root screen without children gets the scene (again);
     * otherwise the start-up applets open again.
     */
    void OnAllAppsClosed_Implementation() override;
    /** Shows the image file behind the terminal (HostBackgroundMedia); false when it cannot be read. */
    bool DisplayImageInBackground_Implementation(const FString& ImagePath) override;
    /** Plays the video file behind the terminal, looping; false when it cannot be played. */
    bool PlayVideoInBackground_Implementation(const FString& VideoPath) override;

private:
    /** Puts a media widget playing Path behind the terminal in place of the previous one. */
    bool ShowMediaInBackground(const FString& Path, bool bLoop);

    /** Notes a handled key's frame and time for TakeKeysEnteredBy. */
    FReply NoteKey(FReply Reply, double EntrySeconds);

    uint64 LastInputFrame = 0;
    /** Handled keys no image has shown yet: engine frame and time of entry. */
    TArray<TPair<uint64, double>> PendingKeys;
    bool bDemonstrationScene = false;
};
