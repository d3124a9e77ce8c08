#pragma once

#include "CoreMinimal.h"
#include "Math/IntVector.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "QuorvinScreen3DWorkspace.generated.h"

class UQVTabBox;
class UQVWorkspaceGrid2D;

/**
 * A root screen holding many screens at terminal addresses (x, y, z): its children are workspace
 * grids keyed by z, and each grid holds a tab box at (x, y) with the applets opened there. Ctrl+Alt
 * with the arrow, page, Home and End keys moves between addresses; the address arrived at shows
 * for a moment in a fading note in the bottom-left corner; an address without a terminal offers a
 * floating shell, which becomes that address's first terminal once it takes a key.
 *
 * The two highest layer keys belong to the floating shell and the corner note, so no grid is ever
 * made there.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "QUORVIN SCREEN 3D WORKSPACE"))
class QUORVIN_API UQuorvinScreen3DWorkspace : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    UQuorvinScreen3DWorkspace();

    /** The command name of the applet offered as the floating shell. */
    static const FName ShellCmdName;
    /** The workspace's own layer keys: the floating shell's and, above it, the corner note's. */
    static const int32 FloatingShellLayer;
    static const int32 CornerNoteLayer;

protected:
    /** The address shown. */
    FIntVector TerminalAddress = FIntVector(0, 0, 0);
    /** The address shown before it. */
    FIntVector PreviousTerminalAddress = FIntVector(0, 0, 0);

    /** The shell offered on an empty address. */
    UPROPERTY(Transient)
    UQuorvinApp* FloatingShell = nullptr;

    /** The address note. */
    UPROPERTY(Transient)
    UQVTextElement* CornerNote = nullptr;

    /** The next address note is not shown. */
    bool bSkipNextAddressNote = false;

public:
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    const FIntVector& GetTerminalAddress() const { return TerminalAddress; }
    const FIntVector& GetPreviousTerminalAddress() const { return PreviousTerminalAddress; }
    UQuorvinApp* GetFloatingShell() const { return FloatingShell; }
    UQVTextElement* GetCornerNote() const { return CornerNote; }

    /** Shows the terminal at OpenAddress; false, changing nothing, when the address has none. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    bool OpenTerminalAddress(FIntVector OpenAddress);

    /** Opens an applet of AppClass with AppArgs at OpenAddress (see OpenAppAtTerminalAddress). */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    UQuorvinApp* OpenTerminalAddress_(FIntVector OpenAddress, TSubclassOf<UQuorvinApp> AppClass, FString AppArgs,
                                      bool bCreateIfEmpty = true);

    /**
     * Puts App in a new tab of the tab box at OpenAddress and shows it, making the layer and the
     * tab box when they are missing and bCreateIfEmpty allows it. App, or null when it was not
     * placed (null App, nothing there without bCreateIfEmpty, a layer key kept for the workspace).
     */
    UQuorvinApp* OpenAppAtTerminalAddress(FIntVector OpenAddress, UQuorvinApp* App, bool bCreateIfEmpty);
    /** Opens the applet the command line names in the widget's registry, then as OpenAppAtTerminalAddress. */
    UQuorvinApp* OpenCmdAtTerminalAddress(FIntVector OpenAddress, const FString& CommandLine, bool bCreateIfEmpty);

    /** One line per terminal: its address padded to 12 characters, its tab name, and a mark at the current one. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    FString TerminalAddressesToString() const;

    /** Opens the applet at the current address, in a new tab. */
    virtual UQuorvinApp* OpenApplet(TSubclassOf<UQuorvinApp> AppClass, FString AppArgs) override;
    virtual UQuorvinApp* OpenAppletCmd(const FString& CommandLine) override;
    /** False while a floating shell exists, else whether no layer is left. */
    virtual bool ScreenIsEmpty() const override;

protected:
    /** Moves to Address (keeping the one left as the previous address) and shows its note. */
    void SetTerminalAddress(const FIntVector& Address);
    /** Shows the current address in the corner note, unless this note is to be skipped. */
    void CreateTermAddressNote();
    /** Replaces the corner note with Text, drawn inverted, fading out after StartDelay over FadeTime seconds. */
    void SetCornerNote(const FString& Text, float FadeTime, float StartDelay);
    /** Hides every layer; the corner note and the floating shell stay. */
    void HideAllLayers();
    /** Hides the layers and shows and focuses the floating shell, opening one when there is none. */
    void CreateFloatingShell();
    /** Makes the floating shell the first terminal of the current address. */
    void CommitFloatingShell();
    void DestroyFloatingShell();

    virtual void OnTryFocus_Implementation() override;
    virtual void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                     UQuorvinScreenObject* FocusedChildObject) override;
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;
    /** The navigation keys. */
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    /** A key taken by anything but a tab box or a grid commits the floating shell. */
    virtual void OnChildHandledKeyDown_Implementation(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler) override;

private:
    /** The grid at layer key Z, or null. */
    UQVWorkspaceGrid2D* GetLayer(int32 Z) const;
    /** The tab box at Address, or null. */
    UQVTabBox* GetTabBoxAt(const FIntVector& Address) const;
    /**
     * The grid at Address's layer, made (in place of whatever else holds that key) when missing
     * and bCreateIfEmpty; null otherwise.
     */
    UQVWorkspaceGrid2D* FindOrAddLayer(int32 Z, bool bCreateIfEmpty);
    /** Shows TabBox and its layer while they are in this workspace. */
    void ShowTabBoxLayer(UQVTabBox* TabBox);
    /**
     * Whether KeyEvent is a navigation key; for one, OutTarget is its target and bOutReachable
     * false when the move would leave the range of addresses or enter a layer kept for the
     * workspace's own objects.
     */
    bool GetNavigationTarget(const FQVKeyEvent& KeyEvent, FIntVector& OutTarget, bool& bOutReachable) const;
    /** No grid may be made at layer key Z: it is kept for the floating shell or the corner note. */
    static bool IsReservedLayer(int32 Z) { return Z >= FloatingShellLayer; }
};
