// The text input element in a scene: its key table, the length limit, pasting, where its cursor
// sits for every input length, and the cursor's blink on its frame time.

#include "ElementTextTestFixture.h"
#include "HAL/PlatformApplicationMisc.h"
#include "HAL/PlatformTime.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"

namespace
{
class FTextInputTest : public FQVElementTextTest
{
protected:
    UQVTextInputElement* MakeInput(int32 Width)
    {
        UQVTextInputElement* Input = AddElement<UQVTextInputElement>();
        SizeTo(Input, Width);
        return Input;
    }

    static FQVKeyEvent Char(TCHAR Character, bool bCtrl = false, bool bAlt = false)
    {
        FQVModifierKeys Modifiers;
        Modifiers.bLeftCtrl = bCtrl;
        Modifiers.bLeftAlt = bAlt;
        return FQVKeyEvent(Character, false, Modifiers);
    }

    static FQVKeyEvent Key(const FKey& InKey)
    {
        return FQVKeyEvent(InKey, 0, 0, false, FQVModifierKeys());
    }
};
}

TEST_F(FTextInputTest, EditsItsBufferThroughTheKeyTable)
{
    UQVTextInputElement* Input = MakeInput(10);
    struct FStep
    {
        const TCHAR* Name;
        FQVKeyEvent Event;
        bool bHandled;
        const TCHAR* Buffer;
        int32 Index;
    };
    const FStep Steps[] = {
        {TEXT("a"), Char('a'), true, TEXT("a"), 1},
        {TEXT("b"), Char('b'), true, TEXT("ab"), 2},
        {TEXT("c"), Char('c'), true, TEXT("abc"), 3},
        {TEXT("Left"), Key(EKeys::Left), true, TEXT("abc"), 2},
        {TEXT("X"), Char('X'), true, TEXT("abXc"), 3},
        {TEXT("Home"), Key(EKeys::Home), true, TEXT("abXc"), 0},
        {TEXT("Backspace at 0"), Key(EKeys::BackSpace), true, TEXT("abXc"), 0},
        {TEXT("Left at 0"), Key(EKeys::Left), true, TEXT("abXc"), 0},
        {TEXT("typing at 0 inserts first"), Char('_'), true, TEXT("_abXc"), 1},
        {TEXT("Delete"), Key(EKeys::Delete), true, TEXT("_bXc"), 1},
        {TEXT("End"), Key(EKeys::End), true, TEXT("_bXc"), 4},
        {TEXT("Delete at the end"), Key(EKeys::Delete), true, TEXT("_bXc"), 4},
        {TEXT("Right at the end"), Key(EKeys::Right), true, TEXT("_bXc"), 4},
        {TEXT("Backspace"), Key(EKeys::BackSpace), true, TEXT("_bX"), 3},
        {TEXT("Space key waits for its character"), Key(EKeys::SpaceBar), true, TEXT("_bX"), 3},
        {TEXT("space character"), Char(' '), true, TEXT("_bX "), 4},
        {TEXT("Enter key"), Key(EKeys::Enter), true, TEXT("_bX "), 4},
        {TEXT("Ctrl+A"), Char('a', true), false, TEXT("_bX "), 4},
        {TEXT("Alt+X"), Char('x', false, true), false, TEXT("_bX "), 4},
        {TEXT("Ctrl+Left"), FQVKeyEvent(EKeys::Left, 0, 0, false, FQVModifierKeys{true}), false, TEXT("_bX "), 4},
        {TEXT("control character"), Char(TCHAR(9)), false, TEXT("_bX "), 4},
        {TEXT("NUL character"), Char(TCHAR(0)), false, TEXT("_bX "), 4},
        {TEXT("delete character"), Char(TCHAR(127)), false, TEXT("_bX "), 4},
        {TEXT("F1"), Key(EKeys::F1), false, TEXT("_bX "), 4},
        {TEXT("Left again"), Key(EKeys::Left), true, TEXT("_bX "), 3},
        {TEXT("Backspace in the middle"), Key(EKeys::BackSpace), true, TEXT("_b "), 2},
    };
    for (const FStep& Step : Steps)
    {
        EXPECT_EQ(Input->ReceiveKeyDown(Step.Event, nullptr), Step.bHandled) << FString(Step.Name).ToUTF8();
        EXPECT_EQ(Input->GetInputBuffer(), FString(Step.Buffer)) << FString(Step.Name).ToUTF8();
        EXPECT_EQ(Input->GetCursorIndex(), Step.Index) << FString(Step.Name).ToUTF8();
    }
}

TEST_F(FTextInputTest, UnhandledKeysReachTheAncestors)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVTextInputElement* Input = AddElement<UQVTextInputElement>(Parent);
    Parent->bHandlesKeys = true;
    EXPECT_TRUE(Input->ReceiveKeyDown(Char('a', true), nullptr));
    EXPECT_EQ(EventsWith(TEXT("OnKeyDown")).Num(), 1);
    EXPECT_TRUE(Input->ReceiveKeyDown(Char('a'), nullptr));
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("a"));
}

TEST_F(FTextInputTest, EnterFiresBothCallbacksAndKeepsTheBuffer)
{
    UQVTextInputElement* Input = MakeInput(10);
    UQVRecordingScreenObject* Listener = AddChild(Screen, TEXT("L"));
    TArray<FString> Calls;
    Input->_EnterKeyDelegate.BindDynamic(Listener, &UQVRecordingScreenObject::OnDelegate);
    Input->NativeEnterKeyDelegate.BindLambda([&Calls, Input] { Calls.Add(Input->GetInputBuffer()); });
    Input->SetBuf(TEXT("ls"));
    EXPECT_TRUE(Input->ReceiveKeyDown(Char(TCHAR(13)), nullptr));
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("ls")}));
    EXPECT_EQ(EventsWith(TEXT("Delegate")).Num(), 1);
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("ls"));
}

TEST_F(FTextInputTest, TheLengthLimitSwallowsFurtherCharacters)
{
    UQVTextInputElement* Input = MakeInput(10);
    Input->SetMaxCharacters(3);
    for (const TCHAR Character : FString(TEXT("abcd")))
    {
        EXPECT_TRUE(Input->ReceiveKeyDown(Char(Character), nullptr));
    }
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("abc"));
    Input->SetBuf(TEXT("wxyz"));
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("wxy"));
    // A lower limit does not shorten the buffer.
    Input->SetMaxCharacters(1);
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("wxy"));
    Input->SetMaxCharacters(0);
    EXPECT_TRUE(Input->AddChar('!'));
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("wxy!"));
}

TEST_F(FTextInputTest, PastingInsertsThePrintableCharactersAtTheCursor)
{
    UQVTextInputElement* Input = MakeInput(20);
    Input->SetBuf(TEXT("<>"));
    Input->MoveCursorBackward();
    FPlatformApplicationMisc::ClipboardCopy(TEXT("ab\r\ncd\tef"));
    Input->PasteFromSystemClipboard();
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("<abcdef>"));
    EXPECT_EQ(Input->GetCursorIndex(), 7);

    Input->SetMaxCharacters(10);
    Input->ReceiveSystemClipboardPaste(TEXT("123456"));
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("<abcdef12>"));
}

TEST_F(FTextInputTest, TheCursorStaysInsideTheMeasuredHeightForEveryLength)
{
    for (const int32 Width : {2, 3, 4})
    {
        UQVTextInputElement* Input = MakeInput(Width);
        Input->SetHeader(TEXT("$ "));
        for (int32 Length = 0; Length <= 3 * Width + 1; ++Length)
        {
            Input->SetBuf(FString::ChrN(Length, TEXT('x')));
            Walk();
            const FQVCoord Cursor = Input->GetCursor()->GetCursorPosition();
            const int32 Position = 2 + Length;
            EXPECT_EQ(Cursor.X, Position % Width) << Width << " " << Length;
            EXPECT_EQ(Cursor.Y, Position / Width) << Width << " " << Length;
            EXPECT_LT(Cursor.Y, Input->GetAbsoluteSize().Y) << Width << " " << Length;
            // One extra row only while the cursor needs it.
            const int32 TextRows = FMath::Max(1, (Position + Width - 1) / Width);
            EXPECT_EQ(Input->GetAbsoluteSize().Y, TextRows + (Cursor.Y >= TextRows ? 1 : 0)) << Width << " " << Length;
        }
        Input->MakeOrphan();
    }
}

TEST_F(FTextInputTest, DrawsHeaderInputAndFooterWithTheCursorWhenFocused)
{
    UQVTextInputElement* Input = MakeInput(6);
    Input->SetHeader(TEXT("> "));
    Input->SetFooter(TEXT("<"));
    Input->SetBuf(TEXT("abcdef"));
    Input->MoveCursorToBeginning();
    Frame();
    EXPECT_EQ(Grid(7, 2), TEXT("> abcd.|ef<   .|"));
    EXPECT_TRUE(Input->GetCursor()->IsHidden());

    Input->ReceiveFocus();
    Frame();
    EXPECT_FALSE(Input->GetCursor()->IsHidden());
    const FQuorvinCell Under = CellAt(2, 0);
    EXPECT_EQ(Under.BGColor.R, 1.0f);
    EXPECT_LT(Under.BGColor.A, 1.0f);

    Input->LoseFocus();
    EXPECT_TRUE(Input->GetCursor()->IsHidden());
}

// The blink runs on the frame time the cursor is ticked with; the wall clock (moved here by a test
// clock) does not move it, so frames in which no time passes leave it where it is.
TEST_F(FTextInputTest, TheCursorBlinksWithItsFrameTimeUnlessTurnedOff)
{
    double Now = 100.0;
    FScopedTestClock Clock([&Now] { return Now; });
    UQVTextInputElement* Input = MakeInput(6);
    Input->ReceiveFocus();
    UQVCursor* Cursor = Input->GetCursor();
    Cursor->SetBlinkRate(0.5f);
    Cursor->SetShouldBlink(true);
    Cursor->ResetCursorBlink();
    struct FStep
    {
        const char* Name;
        float FrameTime;
        double WallTime;
        bool bBlinkedOut;
    };
    const FStep Steps[] = {
        {"a frame without time", 0.0f, 0.0, false},
        {"half the rate", 0.25f, 0.0, false},
        {"the rate", 0.25f, 0.0, true},
        {"the wall clock alone", 0.0f, 10.0, true},
        {"the rate again", 0.5f, 0.0, false},
        {"and again", 0.5f, 0.0, true},
    };
    for (const FStep& Step : Steps)
    {
        Now += Step.WallTime;
        Tick(Step.FrameTime);
        EXPECT_EQ(Cursor->bBlinkedOut, Step.bBlinkedOut) << Step.Name;
    }

    // Typing restarts the blink in its visible half.
    Input->AddChar('a');
    EXPECT_FALSE(Cursor->bBlinkedOut);

    Cursor->SetShouldBlink(false);
    Tick(5.0f);
    EXPECT_FALSE(Cursor->bBlinkedOut);
}
