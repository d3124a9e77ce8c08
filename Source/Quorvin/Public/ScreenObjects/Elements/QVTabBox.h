#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVTabContentsOverlay.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "QVTabBox.generated.h"

/**
 * Several screen objects, one per tab, shown one at a time in a content area (the overlay) under a
 * one-row bar of numbered labels that is present only while there are two tabs or more. A tab is
 * the pair (TabsContent[i], TabsText[i]): the content is a child of the overlay, the label a child
 * of the bar. Ctrl+Alt keys open a new shell tab and switch, move and close tabs.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Arranges ScreenObjects by tabs in a box."))
class QUORVIN_API UQVTabBox : public UQVBoxElement
{
    GENERATED_BODY()

public:
    UQVTabBox();

    /** The command name of the applet the new-tab key opens. */
    static const FName ShellCmdName;

    /** Remove the tab box from its parent once it has no tab left. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Element|TabBox", meta = (ExposeOnSpawn = "true"))
    bool bMakeOrphanWhenEmpty = false;

protected:
    /** Index of the tab shown. */
    int32 FocusedTab = 0;
    /** Labels are cut to this many characters before their trailing space. */
    int32 MaxTabTextLength = 16;

    UPROPERTY(Transient)
    UQVBoxElement* TabsBar = nullptr;
    UPROPERTY(Transient)
    UQVTabContentsOverlay* ContentOverlay = nullptr;
    /** One label per tab, in the order of TabsContent. */
    UPROPERTY(Transient)
    TArray<UQVTextElement*> TabsText;
    /** The tabs' contents, in tab order. */
    UPROPERTY(Transient)
    TArray<UQuorvinScreenObject*> TabsContent;

    /** How the bar scrolls the focused label into view: false, near edge at its start; true, far edge at its end. */
    bool bScrollTabsBarLeft = false;

public:
    /** Adds Content right of the focused tab; false before initialisation or for a null content. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    bool AddTab(UQuorvinScreenObject* Content, bool bSwitchTo = true);
    /** Closes a tab in range while there are two tabs or more; the last tab cannot be closed. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void CloseTab(int32 TabNum);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void CloseFocusedTab() { CloseTab(FocusedTab); }
    /** Shows tab TabNum (clamped), focusing its content when bFocus. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void SwitchToTab(int32 TabNum, bool bFocus = true);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void SwitchToNextTab();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void SwitchToPreviousTab();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void MoveFocusedTabLeft();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|TabBox")
    void MoveFocusedTabRight();

    /** Called by the overlay when a content leaves it. */
    void OnTabRemoved(UQuorvinScreenObject* Content);
    /** Called by a content whose tab name changed: rewrites the labels. */
    void OnContentTabNameChanged() { RefreshTabsBar(); }

    int32 GetFocusedTab() const { return FocusedTab; }
    int32 GetNumTabs() const { return TabsContent.Num(); }
    const TArray<UQuorvinScreenObject*>& GetTabsContent() const { return TabsContent; }
    const TArray<UQVTextElement*>& GetTabsText() const { return TabsText; }
    UQVBoxElement* GetTabsBar() const { return TabsBar; }
    UQVTabContentsOverlay* GetContentOverlay() const { return ContentOverlay; }

    virtual FString GetWindowTitle() const override;
    virtual FString GetTabName() const override;

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnTryFocus_Implementation() override;
    virtual void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                     UQuorvinScreenObject* FocusedChildObject) override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

    void RebuildTabsBar();
    void RefreshTabsBar();
    UQVTextElement* CreateTabText(const FString& Name, int32 TabNum);
    void SetTabText(UQVTextElement* Text, const FString& Name, int32 TabNum);
    void AddToTabsBar(const FString& Name);

private:
    /** Shows the focused tab's content and hides every other one, so only that content is drawn. */
    void ShowOnlyFocusedContent();
    /** Queues a request on the bar to scroll the focused label into view. */
    void ScrollFocusedLabelIntoView();
    /** The tab box is set to leave its parent when empty and its overlay has no child left. */
    bool ShouldOrphanWhenEmpty() const;
    /** Opens the applet registered as the shell in a new tab, or logs why it cannot. */
    void AddShellTab();
};
