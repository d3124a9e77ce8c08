#pragma once

// The host's demonstration terminal: a root screen with three framed boxes the keyboard focus moves
// between (Tab and Shift+Tab, the arrow keys), a title line and a status line. The focused box
// draws a heavy bright frame and a highlighted title; typed characters appear in it (Enter starts a
// new line, Backspace removes the last character). Everything is drawn with the screen objects'
// drawing primitives, on the default theme with the cathode-ray effects (glow, scan lines, barrel
// distortion) switched on.

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "HostTerminalScene.generated.h"

class UQuorvinHostTerminalScreen;

/** A framed box with a title, a few fixed lines and the text typed into it while it has the focus. */
UCLASS()
class UQuorvinHostTerminalBox : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQuorvinHostTerminalBox();

    void Setup(const FString& InTitle, const TArray<FString>& InLines, const FLinearColor& InAccent);
    const FString& GetTitle() const { return Title; }
    const FString& GetTypedText() const { return TypedText; }

    /** The most characters a box keeps; what is typed beyond it is refused. */
    static constexpr int32 MaxTypedCharacters = 2000;

protected:
    void OnRender_Implementation() override;
    bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    void OnFocusChanged_Implementation() override;

private:
    FString Title;
    TArray<FString> Lines;
    FString TypedText;
    FLinearColor Accent = FLinearColor::White;
};

/** One full-width line of text on a coloured band (the title line and the status line). */
UCLASS()
class UQuorvinHostTerminalBar : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    void SetText(const FString& InLeft, const FString& InRight);
    FLinearColor Band = FLinearColor(0.0f, 0.25f, 0.12f, 1.0f);
    FLinearColor Ink = FLinearColor(0.6f, 1.0f, 0.7f, 1.0f);

protected:
    void OnRender_Implementation() override;

private:
    FString Left;
    FString Right;
};

/** The demonstration terminal's root screen: lays its objects out and moves the focus between the boxes. */
UCLASS()
class UQuorvinHostTerminalScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    static constexpr int32 NumBoxes = 3;

    /** Adds the title line, the boxes and the status line, switches the effects on and focuses the first box. */
    void BuildScene();

    UQuorvinHostTerminalBox* GetBox(int32 Index) const;
    /** The index of the focused box, or -1. */
    int32 GetFocusedBoxIndex() const;
    /** Focuses box Index (wrapping around). */
    void FocusBox(int32 Index);
    /** The cell rectangle box Index takes in a terminal of TermSize cells (what the layout gives it). */
    static FQVIntRect BoxRect(int32 Index, const FIntPoint& TermSize);

protected:
    bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    void ExtraOnTermResize_Implementation() override;
    void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                             UQuorvinScreenObject* FocusedChildObject) override;

private:
    void LayOut();
    void UpdateStatusLine();

    UPROPERTY(Transient)
    TArray<UQuorvinHostTerminalBox*> Boxes;

    UPROPERTY(Transient)
    UQuorvinHostTerminalBar* TitleLine = nullptr;

    UPROPERTY(Transient)
    UQuorvinHostTerminalBar* StatusLine = nullptr;
};
