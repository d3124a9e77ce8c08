#pragma once

// SWidget: the base of every Slate widget. A widget knows how big it wants to be, where its
// children go inside the space it is given, how it paints, and how it answers input. Widgets are
// held by shared references; a parent holds its children, a window holds its content.

#include "CoreMinimal.h"
#include "GenericPlatform/ICursor.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/ArrangedWidget.h"
#include "Layout/Geometry.h"
#include "Layout/Margin.h"
#include "Layout/Visibility.h"
#include "Rendering/DrawElements.h"
#include "Types/SlateEnums.h"
#include "Widgets/DeclarativeSyntaxSupport.h"

class SLATECORE_API SWidget : public TSharedFromThis<SWidget>
{
public:
    SWidget() = default;
    virtual ~SWidget() = default;
    SWidget(const SWidget&) = delete;
    SWidget& operator=(const SWidget&) = delete;

    /** The widget's class name, for diagnostics. */
    virtual FName GetType() const { return FName(TEXT("SWidget")); }
    /** True for windows, the roots of widget paths. */
    virtual bool Advanced_IsWindow() const { return false; }

    // Layout -------------------------------------------------------------------------------------

    /** Computes desired sizes bottom-up over the whole subtree (children first). */
    void SlatePrepass(float LayoutScaleMultiplier = 1.0f);
    /** The size computed by the last prepass; zero when collapsed. */
    FVector2D GetDesiredSize() const { return DesiredSize; }
    /** The children that take space, each with its geometry inside AllottedGeometry, back to front. */
    void ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const;
    /** Every child, whatever its visibility, back to front. */
    virtual TArray<TSharedRef<SWidget>> GetChildWidgets() const { return {}; }

    // Painting and ticking -----------------------------------------------------------------------

    /** Paints the widget and its children unless it is not visible; returns the highest layer used. */
    int32 Paint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                float InheritedOpacity) const;
    virtual void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) {}

    /** The geometry the widget had at its last tick or paint. */
    const FGeometry& GetCachedGeometry() const { return CachedGeometry; }
    const FGeometry& GetTickSpaceGeometry() const { return CachedGeometry; }
    void SetCachedGeometry(const FGeometry& Geometry) { CachedGeometry = Geometry; }

    // State --------------------------------------------------------------------------------------

    EVisibility GetVisibility() const { return Visibility; }
    void SetVisibility(EVisibility InVisibility);
    float GetRenderOpacity() const { return RenderOpacity; }
    void SetRenderOpacity(float InOpacity);
    /** The cursor shown over this widget; false when the widget leaves it to its parents. */
    virtual bool GetCursor(EMouseCursor::Type& OutCursor) const;
    void SetCursor(EMouseCursor::Type InCursor);
    void ClearCursor() { bHasCursor = false; }

    /** Asks for the widget to be laid out or drawn again. */
    void Invalidate(EInvalidateWidgetReason Reason);
    /** How many times the widget asked to be drawn again. */
    int32 GetInvalidationCount() const { return InvalidationCount; }

    // Focus --------------------------------------------------------------------------------------

    virtual bool SupportsKeyboardFocus() const { return false; }
    bool HasKeyboardFocus() const;
    /** A widget below this one has the keyboard focus. */
    bool HasFocusedDescendants() const;
    bool HasAnyUserFocus() const { return HasKeyboardFocus(); }

    // Input: each handler answers whether it handled the event; unhandled events bubble to the parent.

    virtual FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) {}
    virtual void OnMouseLeave(const FPointerEvent& MouseEvent) {}
    virtual FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
    virtual void OnFocusLost(const FFocusEvent& InFocusEvent) {}
    /** Told to every widget on the old and the new focus path before the focus moves. */
    virtual void OnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                                 const FFocusEvent& InFocusEvent)
    {
    }

protected:
    virtual FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const { return FVector2D(0.0, 0.0); }
    /** Puts every child (visible or not) into ArrangedChildren with its geometry. */
    virtual void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const {}
    /** Paints the widget itself, then its children; the default paints only the children. */
    virtual int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                          float InheritedOpacity) const;
    /** Paints the arranged children one above the other, starting above LayerId. */
    int32 PaintArrangedChildren(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                                float InheritedOpacity) const;

private:
    FVector2D DesiredSize = FVector2D(0.0, 0.0);
    mutable FGeometry CachedGeometry;
    EVisibility Visibility = EVisibility::Visible;
    float RenderOpacity = 1.0f;
    EMouseCursor::Type Cursor = EMouseCursor::Default;
    bool bHasCursor = false;
    int32 InvalidationCount = 0;
};

/** The place a child goes inside a rectangle: alignment and padding. Fill takes the whole space;
 *  other alignments use the child's desired size (at most the space). */
SLATECORE_API void AlignChild(const FVector2D& SpaceSize, const FVector2D& ChildDesiredSize, EHorizontalAlignment HAlign,
                              EVerticalAlignment VAlign, const FMargin& Padding, FVector2D& OutOffset, FVector2D& OutSize);
