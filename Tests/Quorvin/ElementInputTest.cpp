// The text input element in a scene: its key table, the length limit, pasting, where its cursor
// sits for every input length, and the cursor's blink on its frame time.

#include "ElementTextTestFixture.h"
#include "HAL/PlatformApplicationMisc.h"
#include "HAL/PlatformTime.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"

namespace
{
// Adds helpers that make an input element of a given width and build the two kinds of event the
// element receives: a typed character and a named key.
class FTextInputTest : public FQVElementTextTest
{
protected:
    UQVTextInputElement* MakeInput(int32 Width)
    {
        UQVTextInputElement* Input = AddElement<UQVTextInputElement>();
        SizeTo(Input, Width);
        return Input;
    }

    // Ctrl and Alt set only the left-hand modifier flags; the input leaves such characters
    // unhandled, so they can pass to an ancestor.
    static FQVKeyEvent Char(TCHAR Character, bool bCtrl = false, bool bAlt = false)
    {
        FQVModifierKeys Modifiers;
        Modifiers.bLeftCtrl = bCtrl;
        Modifiers.bLeftAlt = bAlt;
        return FQVKeyEvent(Character, false, Modifiers);
    }

    // A bare key press: zero codes and no modifiers.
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
    // The steps run in order on one buffer, and each expects the handled flag, the buffer and the
    // cursor index after it. After "abc" the cursor is at 3, Left moves it to 2, and X is inserted
    // before c, giving abXc with the cursor at 3. Backspace or Left at 0 and Delete or Right at
    // the end are still handled but change nothing. SpaceBar is handled but adds nothing, because
    // the space arrives as its own character event. Modified keys, tab, NUL, 127 and F1 return
    // false.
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
    // The parent records events and claims keys. Ctrl+A, which the input leaves alone, is still
    // reported handled because the parent takes it, and it is recorded once as OnKeyDown. A plain
    // 'a' stays with the input.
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
    // Both the dynamic and the native delegate are bound, and Enter must fire each once. The
    // native callback reads the buffer when it is called, which shows that Enter leaves the buffer
    // in place.
    Input->_EnterKeyDelegate.BindDynamic(Listener, &UQVRecordingScreenObject::OnDelegate);
    Input->NativeEnterKeyDelegate.BindLambda([&Calls, Input] { Calls.Add(Input->GetInputBuffer()); });
    Input->SetBuf(TEXT("ls"));
    // Enter arrives here as character 13 rather than as the Enter key, which the key table handles
    // without firing anything.
    EXPECT_TRUE(Input->ReceiveKeyDown(Char(TCHAR(13)), nullptr));
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("ls")}));
    EXPECT_EQ(EventsWith(TEXT("Delegate")).Num(), 1);
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("ls"));
}

TEST_F(FTextInputTest, TheLengthLimitSwallowsFurtherCharacters)
{
    UQVTextInputElement* Input = MakeInput(10);
    // With a limit of 3, the fourth character is still reported handled but is dropped, and SetBuf
    // cuts "wxyz" to "wxy".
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
    // A limit of 0 lifts the limit, so AddChar appends past the earlier maximum.
    Input->SetMaxCharacters(0);
    EXPECT_TRUE(Input->AddChar('!'));
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("wxy!"));
}

TEST_F(FTextInputTest, PastingInsertsThePrintableCharactersAtTheCursor)
{
    UQVTextInputElement* Input = MakeInput(20);
    Input->SetBuf(TEXT("<>"));
    // The cursor now sits between the brackets, at index 1.
    Input->MoveCursorBackward();
    // The clipboard text contains CR, LF and a tab. Only printable characters are inserted, so
    // "abcdef" lands at the cursor and the cursor ends at 1 + 6 = 7.
    FPlatformApplicationMisc::ClipboardCopy(TEXT("ab\r\ncd\tef"));
    Input->PasteFromSystemClipboard();
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("<abcdef>"));
    EXPECT_EQ(Input->GetCursorIndex(), 7);

    // Eight characters are present under a limit of 10, so only two of the six pasted characters
    // fit: "12".
    Input->SetMaxCharacters(10);
    Input->ReceiveSystemClipboardPaste(TEXT("123456"));
    EXPECT_EQ(Input->GetInputBuffer(), TEXT("<abcdef12>"));
}

// A keyboard types a character beyond 16 bits as two character events, one UTF-16 half each
// (here U+1F600 and U+10437): the buffer keeps it as one character that every key takes whole.
TEST_F(FTextInputTest, ACharacterBeyondSixteenBitsIsOneCharacterForEveryKey)
{
    UQVTextInputElement* Input = MakeInput(10);
    struct FStep
    {
        const TCHAR* Name;
        FQVKeyEvent Event;
        const TCHAR* Buffer;
        int32 Index;
    };
    // Each UTF-16 half arrives as its own event. A first half is reported handled but changes
    // nothing until its partner comes. The cursor index counts characters, so the completed pair
    // moves the cursor from 2 to 3, not to 4.
    const FStep Steps[] = {
        {TEXT("a"), Char('a'), TEXT("a"), 1},
        {TEXT("b"), Char('b'), TEXT("ab"), 2},
        {TEXT("first half waits"), Char(TCHAR(0xD83D)), TEXT("ab"), 2},
        {TEXT("second half completes it"), Char(TCHAR(0xDE00)), TEXT("ab\U0001F600"), 3},
        {TEXT("Left steps over it"), Key(EKeys::Left), TEXT("ab\U0001F600"), 2},
        {TEXT("Right steps over it"), Key(EKeys::Right), TEXT("ab\U0001F600"), 3},
        {TEXT("Backspace removes it whole"), Key(EKeys::BackSpace), TEXT("ab"), 2},
        {TEXT("c"), Char('c'), TEXT("abc"), 3},
        {TEXT("Home"), Key(EKeys::Home), TEXT("abc"), 0},
        {TEXT("first half at 0"), Char(TCHAR(0xD801)), TEXT("abc"), 0},
        {TEXT("second half at 0"), Char(TCHAR(0xDC37)), TEXT("\U00010437abc"), 1},
        {TEXT("Left to 0"), Key(EKeys::Left), TEXT("\U00010437abc"), 0},
        {TEXT("Delete removes it whole"), Key(EKeys::Delete), TEXT("abc"), 0},
        {TEXT("End"), Key(EKeys::End), TEXT("abc"), 3},
    };
    for (const FStep& Step : Steps)
    {
        EXPECT_TRUE(Input->ReceiveKeyDown(Step.Event, nullptr)) << FString(Step.Name).ToUTF8();
        EXPECT_EQ(Input->GetInputBuffer(), FString(Step.Buffer)) << FString(Step.Name).ToUTF8();
        EXPECT_EQ(Input->GetCursorIndex(), Step.Index) << FString(Step.Name).ToUTF8();
    }

    // The limit counts characters: a pair is one.
    Input->SetMaxCharacters(3);
    // "a", the pair and "b" already make three characters, so only "c" is cut.
    Input->SetBuf(TEXT("a\U0001F600bc"));
    EXPECT_EQ(Input->GetInputBuffer(), FString(TEXT("a\U0001F600b")));
}

// A half that comes without its partner never stays in the line as a half: it is one U+FFFD, put
// where it was typed, and a key pressed after a first half finds it there.
TEST_F(FTextInputTest, AHalfWithoutItsPartnerBecomesOneReplacementCharacter)
{
    const TCHAR High = 0xD83D, Low = 0xDE00;
    struct FCase
    {
        const TCHAR* Name;
        TArray<FQVKeyEvent> Events;
        const TCHAR* Buffer;
        int32 Index;
    };
    // Each case runs on a fresh input. A lone half becomes U+FFFD at the place it was typed.
    // Backspace after a first half removes that U+FFFD. In the Left case the half becomes U+FFFD
    // at index 1 before Left moves the cursor to 1, and x is then inserted in front of it. A tab
    // after a first half leaves only the U+FFFD.
    const FCase Cases[] = {
        {TEXT("a second half alone"), {Char('a'), Char(Low), Char('b')}, TEXT("a\uFFFDb"), 3},
        {TEXT("a first half before a letter"), {Char(High), Char('x')}, TEXT("\uFFFDx"), 2},
        {TEXT("a first half before another pair"), {Char(High), Char(High), Char(Low)}, TEXT("\uFFFD\U0001F600"), 2},
        {TEXT("a first half, then Backspace"), {Char('a'), Char(High), Key(EKeys::BackSpace)}, TEXT("a"), 1},
        {TEXT("a first half, then Left and a letter"), {Char('a'), Char(High), Key(EKeys::Left), Char('x')}, TEXT("ax\uFFFD"), 2},
        {TEXT("a first half, then a control character"), {Char(High), Char(TCHAR(9))}, TEXT("\uFFFD"), 1},
    };
    for (const FCase& Case : Cases)
    {
        UQVTextInputElement* Input = MakeInput(10);
        for (const FQVKeyEvent& Event : Case.Events)
        {
            Input->ReceiveKeyDown(Event, nullptr);
        }
        EXPECT_EQ(Input->GetInputBuffer(), FString(Case.Buffer)) << FString(Case.Name).ToUTF8();
        EXPECT_EQ(Input->GetCursorIndex(), Case.Index) << FString(Case.Name).ToUTF8();
        Input->MakeOrphan();
    }

    // Enter hands on a waiting first half as U+FFFD, not as a half.
    UQVTextInputElement* Input = MakeInput(10);
    FString Handed;
    Input->NativeEnterKeyDelegate.BindLambda([&Handed, Input] { Handed = Input->GetInputBuffer(); });
    Input->ReceiveKeyDown(Char('a'), nullptr);
    Input->ReceiveKeyDown(Char(High), nullptr);
    Input->ReceiveKeyDown(Char(TCHAR(13)), nullptr);
    EXPECT_EQ(Handed, FString(TEXT("a\uFFFD")));

    // Pasted and set texts: a pair is one character, a half at the end one U+FFFD.
    Input->SetBuf(TEXT("x"));
    // The pasted pair counts as one character and the trailing lone first half becomes U+FFFD. The
    // buffer is "x" plus three characters, so the cursor ends at 4.
    Input->ReceiveSystemClipboardPaste(FString(TEXT("\U0001F600y")) + FString::Chr(High));
    EXPECT_EQ(Input->GetInputBuffer(), FString(TEXT("x\U0001F600y\uFFFD")));
    EXPECT_EQ(Input->GetCursorIndex(), 4);

    // A whole code point after a first half comes after the half's U+FFFD; an emptied buffer
    // forgets a waiting half.
    Input->Reset();
    // AddChar also takes a whole code point. 0x10437 after a waiting first half lands after the
    // U+FFFD that the half becomes.
    EXPECT_TRUE(Input->AddChar(High));
    EXPECT_TRUE(Input->AddChar(0x10437));
    EXPECT_EQ(Input->GetInputBuffer(), FString(TEXT("\uFFFD\U00010437")));
    EXPECT_TRUE(Input->AddChar(High));
    // Reset drops the waiting half, so only 'x' remains afterwards.
    Input->Reset();
    EXPECT_TRUE(Input->AddChar('x'));
    EXPECT_EQ(Input->GetInputBuffer(), FString(TEXT("x")));
}

TEST_F(FTextInputTest, TheCursorStaysInsideTheMeasuredHeightForEveryLength)
{
    // The header "$ " takes two cells, so the cursor's cell is 2 + Length, wrapped by the width.
    // For example, width 3 and length 4 give position 6: column 0, row 2. Lengths run one cell
    // past three full rows.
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
    // Cursor index 0 is the cell right after the two-cell header.
    Input->MoveCursorToBeginning();
    Frame();
    // Each row is 7 cells followed by '|'. The header and "abcd" fill row 0 of the 6-wide input,
    // and "ef" with the footer wraps to row 1. The cursor stays hidden until the input has focus.
    EXPECT_EQ(Grid(7, 2), TEXT("> abcd.|ef<   .|"));
    EXPECT_TRUE(Input->GetCursor()->IsHidden());

    Input->ReceiveFocus();
    Frame();
    EXPECT_FALSE(Input->GetCursor()->IsHidden());
    // The cell under the cursor, column 2, gets full red with a translucent alpha.
    const FQuorvinCell Under = CellAt(2, 0);
    EXPECT_EQ(Under.BGColor.R, 1.0f);
    EXPECT_LT(Under.BGColor.A, 1.0f);

    Input->LoseFocus();
    EXPECT_TRUE(Input->GetCursor()->IsHidden());
}

// A character beyond 16 bits takes one cell, showing U+FFFD as the emulator shows it; the text
// read back keeps it whole.
TEST_F(FTextInputTest, DrawsACharacterBeyondSixteenBitsInOneCell)
{
    UQVTextInputElement* Input = MakeInput(7);
    Input->SetHeader(TEXT("\U0001F600>"));
    // Iterating the FString yields UTF-16 units, so the emoji arrives as two character events.
    for (const TCHAR Unit : FString(TEXT("a\U0001F600b")))
    {
        Input->ReceiveKeyDown(Char(Unit), nullptr);
    }
    Frame();
    EXPECT_EQ(Grid(7, 1), FString(TEXT("\uFFFD>a\uFFFDb  |")));
    // The header's two cells plus three typed characters put the cursor at column 5.
    EXPECT_EQ(Input->GetCursor()->GetCursorPosition(), FQVCoord(5, 0)) << "after the fifth cell";
    EXPECT_EQ(Input->GetTextAsString(), FString(TEXT("\U0001F600>a\U0001F600b")));
    // There is one glyph per cell, and the characters beyond 16 bits are drawn as 0xFFFD.
    EXPECT_EQ(Input->ToGlyphString().Glyphs, (TArray<int32>{0xFFFD, '>', 'a', 0xFFFD, 'b'}));
}

// The blink runs on the frame time the cursor is ticked with; the wall clock (moved here by a test
// clock) does not move it, so frames in which no time passes leave it where it is.
TEST_F(FTextInputTest, TheCursorBlinksWithItsFrameTimeUnlessTurnedOff)
{
    // Now starts at 100 and is moved only by each step's WallTime.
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
    // With a rate of 0.5, frame time accumulates: 0.25 is half the rate, and a second 0.25 reaches
    // it, so the cursor blinks out. Ten wall-clock seconds with no frame time change nothing. Each
    // later 0.5 flips the state once.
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
        // The wall clock is advanced before the tick, so any wall-clock effect would already show
        // in this step.
        Tick(Step.FrameTime);
        EXPECT_EQ(Cursor->bBlinkedOut, Step.bBlinkedOut) << Step.Name;
    }

    // Typing restarts the blink in its visible half.
    Input->AddChar('a');
    EXPECT_FALSE(Cursor->bBlinkedOut);

    // With blinking off, even five seconds of frame time leave the cursor visible.
    Cursor->SetShouldBlink(false);
    Tick(5.0f);
    EXPECT_FALSE(Cursor->bBlinkedOut);
}
