#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "ScreenObjects/Elements/QVBoxScrollRequest.h"
#include "Structs/QuorvinBoxElementOptions.h"
#include "QVBoxElement.generated.h"

/**
 * The layout container of the terminal's user interface: a rectangle with an optional border and
 * background that places its children in one of five layouts (one or all over the whole bounds,
 * side by side, stacked, or not at all), scrolls them along the layout axis and shows a one-column
 * scroll bar.
 *
 * Scroll operations are queued and applied together, newest first, by the layout pass that runs at
 * the start of every tick of the box, when a child comes or goes and when the box's rectangle
 * changes. The layout code is in QVBoxElement_Layout.cpp, the scrolling in QVBoxElement_Scroll.cpp,
 * drawing and input in QVBoxElement.cpp.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "BOX ELEMENT"))
class QUORVIN_API UQVBoxElement : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVBoxElement();

protected:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Element|BoxElement", meta = (ExposeOnSpawn = "true"))
    FQuorvinBoxElementOptions BoxOptions;

    /** Top-left cell of each child in Horizontal and Vertical layout; rebuilt by every layout pass. */
    TMap<const UQuorvinScreenObject*, FIntPoint> ChildOffsets;
    /** Size of each child in Horizontal and Vertical layout; rebuilt by every layout pass. */
    TMap<const UQuorvinScreenObject*, FIntPoint> ChildSizes;

    /** Draw the bar even when everything fits. */
    bool bAlwaysShowScrollBar = false;
    /** The bar reserves one column of padding on the right. */
    bool bScrollBarTakesUpSpace = true;
    /** What ShouldShowScrollBar answered at the last layout pass. */
    bool bScrollBarVisible = false;
    /** Scroll to the bottom on every layout pass. */
    bool bPinScrollToBottom = false;
    /** The glyph of the bar's handle (right half block by default). */
    uint32 ScrollBarChar = 0x2590;
    bool bUseCustomScrollBarBackgroundColor = false;
    bool bUseCustomScrollBarForegroundColor = false;
    FLinearColor CustomScrollBarBackgroundColor = FLinearColor::Transparent;
    FLinearColor CustomScrollBarForegroundColor = FLinearColor::White;
    /** Cells scrolled along the layout axis, in [0, 2147483646]. */
    int32 ScrollOffset = 0;
    /** Waiting for the next layout pass, oldest first. */
    UPROPERTY(Transient)
    TArray<FQVBoxScrollRequest> ScrollRequests;
    bool bReverseChildOrder = false;

public:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement", meta = (ToolTip = "Returns true if the mode changed"))
    virtual bool SetChildLayoutMode(EQuorvinChildLayoutMode ChildLayoutMode);

    /** Scrolling is on, there is a child, and the layout is Horizontal or Vertical. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    bool CanScroll() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    EQuorvinChildLayoutMode GetChildLayoutMode() const { return BoxOptions.ChildLayoutMode; }
    /** The sum of the children's heights (without Fill children while this box sizes itself Auto). */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    int32 GetHeightOfChildren() const;
    /** The sum of the children's widths (without Fill children while this box sizes itself Auto). */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    int32 GetWidthOfChildren() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    int32 GetScrollOffset() const { return ScrollOffset; }
    /** Content extent minus the offset in Horizontal and Vertical layout, else 0. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    int32 GetScrollOffsetFromBottom() const;
    /** The view shows the content's end: the content fits, or the offset is at its largest. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|BoxElement")
    bool IsScrolledToBottom() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void PinScrollToBottom(bool bPin) { bPinScrollToBottom = bPin; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void ScrollFromBottom(int32 Dist);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void ScrollToChild(UQuorvinScreenObject* ScrollingChild, bool bDirection);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void SetBoxOptions(FQuorvinBoxElementOptions _BoxOptions);
    const FQuorvinBoxElementOptions& GetBoxOptions() const { return BoxOptions; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement", meta = (ToolTip = "Returns true if the style changed"))
    bool SetBoxStyle(EQuorvinBoxStyle _BoxStyle);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void SetReverseChildOrder(bool bReverse);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void SetScrollBarOptions(bool AlwaysShowScrollBar = false, bool ScrollBarTakesUpSpace = true,
                             const FString& _ScrollBarChar = TEXT(""), bool UseCustomBackgroundColor = false,
                             FLinearColor CustomBackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f),
                             bool UseCustomForegroundColor = false,
                             FLinearColor CustomForegroundColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void SetScrollEnabled(bool CanScroll, bool ShowScrollBar);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|BoxElement")
    void SetScrollOffset(int32 _ScrollOffset);

    /** Sets the offset at once (clamped), without waiting for the next layout pass. */
    void SetScrollOffset_Immediate(int32 Offset) { SetScroll_Internal(Offset); }
    bool ShouldShowScrollBar() const;
    bool IsScrollBarVisible() const { return bScrollBarVisible; }
    uint32 GetScrollBarChar() const { return ScrollBarChar; }
    FLinearColor GetScrollBarBackgroundColor() const;
    FLinearColor GetScrollBarForegroundColor() const;

    // Screen-object operations.
    virtual FQVIntMargin GetPadding() const override;
    /** Custom background for the box and its options; descendants keep theirs. */
    virtual void SetBackgroundColor(FLinearColor Color, bool bRecursive = false) override;
    virtual bool GetOffsetForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutOffset) const override;
    virtual bool GetSizeForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutSize) const override;
    virtual FQVIntRect GetScreenRectForChildScreenObject(UQuorvinScreenObject* Child) override;
    virtual void Scroll(int32 ScrollDistance) override;
    virtual void ScrollUp() override;
    virtual void ScrollDown() override;
    virtual void ScrollToTop() override;
    virtual void ScrollToBottom() override;
    virtual int32 GetGreatestChildScreenObjectWidth() const override;
    virtual int32 GetGreatestChildScreenObjectHeight() const override;

protected:
    virtual void OnAddScreenObject_Implementation(UQuorvinScreenObject* AddingObject) override;
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;
    /** The layout pass: scroll bar visibility, pinning, the queued scroll requests, the child layout. */
    virtual void ExtraRecalcLayoutMetrics_Implementation() override;
    virtual void OnScreenRectChanged_Implementation() override;
    virtual void OnRender_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual bool OnMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent) override;

    void ProcessScrollRequests();
    void RecalcChildOffsetsAndSizes();
    FQVIntRect GetScrollBarRect() const;
    void ScrollToChild_Internal(UQuorvinScreenObject* Child, bool bDirection);
    void Scroll_Internal(int32 Delta);
    void ScrollFromBottom_Internal(int32 Dist);
    /** Clamps Offset to [0, 2147483646] and, in Horizontal and Vertical layout, to the scrollable range. */
    void SetScroll_Internal(int64 Offset);
    FQVIntRect GetDrawRect_WithoutScrollBarPadding() const;

    bool IsAxisLayout() const;
    bool IsHorizontal() const { return BoxOptions.ChildLayoutMode == EQuorvinChildLayoutMode::Horizontal; }
    /** The child bounds' width in Horizontal layout, their height otherwise. */
    int32 GetViewportExtent() const;
    /** The children's width in Horizontal layout, their height otherwise. */
    int32 GetContentExtent() const;
    /** The children in layout order: ascending layer key, or descending with bReverseChildOrder. */
    TArray<UQuorvinScreenObject*> GetChildrenInLayoutOrder() const;
    /** The child's absolute size along the layout axis. */
    int32 GetExtentAlongAxis(const UQuorvinScreenObject* Child) const;

private:
    /** Lays the children out along the layout axis and fills the two maps. */
    void LayOutAlongAxis();
    /** Gives every child of the array order the key collected from the array's other end. */
    void ReverseChildLayerKeys();
    void QueueScrollRequest(const FQVBoxScrollRequest& Request);
    void DrawScrollBar();
    /** The sum of the children's sizes along one axis, leaving out Fill children while this box is Auto along it. */
    int32 SumOfChildren(bool bHorizontal) const;
};
