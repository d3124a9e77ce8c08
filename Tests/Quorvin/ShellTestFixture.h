#pragma once

// A shell in a terminal widget of a game world: the widget's root screen (stepped worker) holds
// one shell of class T with the focus. Lines are typed through the focused object, as the widget
// sends them, and the output is read back from the shell's output lines.

#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "ShellTestObjects.h"
#include "WidgetTestFixture.h"

template <typename TShell>
class TQVShellTest : public FQVWidgetTest
{
protected:
    void SetUp() override
    {
        FQVWidgetTest::SetUp();
        QVShellTest::Record().Reset();
        Frame();
        ASSERT_NE(Widget->GetRootScreen(), nullptr);
        Shell = NewObject<TShell>(GetTransientPackage());
        ASSERT_TRUE(Widget->GetRootScreen()->AddScreenObject(Shell, 0, true));
        Frame();
        ASSERT_NE(Shell->InputElem, nullptr);
    }

    /** Sends Event to the focused object, which bubbles it up; whether anything handled it. */
    bool Press(const FQVKeyEvent& Event)
    {
        UQuorvinScreenObject* Focused = Widget->GetFocusedScreenObject();
        return Focused != nullptr && Focused->ReceiveKeyDown(Event, nullptr);
    }

    static FQVKeyEvent Char(TCHAR Character)
    {
        return FQVKeyEvent(Character, false, FQVModifierKeys());
    }

    static FQVKeyEvent Key(const FKey& InKey, bool bCtrl = false, bool bAlt = false)
    {
        FQVModifierKeys Modifiers;
        Modifiers.bLeftCtrl = bCtrl;
        Modifiers.bLeftAlt = bAlt;
        return FQVKeyEvent(InKey, 0, 0, false, Modifiers);
    }

    /** Types Text character by character, then Enter (the carriage-return character). */
    void Enter(const FString& Text)
    {
        for (const TCHAR Character : Text)
        {
            Press(Char(Character));
        }
        Press(Char(TCHAR(13)));
    }

    /** The output lines below the input line's prompt, oldest first. */
    TArray<FString> Output() const
    {
        TArray<FString> Lines;
        if (Shell->VertElem == nullptr)
        {
            return Lines;
        }
        // Highest layer key first; the lines take rising keys in the order they were added.
        const TArray<UQVTextElement*> Elements = Shell->VertElem->template GetChildScreenObjectsOfClass<UQVTextElement>(false);
        for (int32 Index = Elements.Num() - 1; Index >= 0; --Index)
        {
            Lines.Add(Elements[Index]->GetTextAsString());
        }
        return Lines;
    }

    /** The output lines added since the line count was Mark. */
    TArray<FString> OutputSince(int32 Mark) const
    {
        const TArray<FString> Lines = Output();
        TArray<FString> Recent;
        for (int32 Index = Mark; Index < Lines.Num(); ++Index)
        {
            Recent.Add(Lines[Index]);
        }
        return Recent;
    }

    /** Resolves Line (without echo) and returns what it printed. */
    TArray<FString> Run(const FString& Line)
    {
        const int32 Mark = Output().Num();
        Shell->RunLine(Line);
        return OutputSince(Mark);
    }

    static FString Join(const TArray<FString>& Lines) { return FString::Join(Lines, TEXT("|")); }

    TShell* Shell = nullptr;
};
