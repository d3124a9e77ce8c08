// The text field in a scene: the label and the input side by side, the label taken away and put
// back, focus passed to the input, Enter reported, and the field text read as a number.

#include "ElementTextTestFixture.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextField.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
class FTextFieldTest : public FQVElementTextTest
{
protected:
    // Sets the label and text before the field joins the screen; the first test's grid shows both
    // are still there after the add, so the add must keep them.
    UQVTextField* MakeField(const FString& Label, const FString& Text)
    {
        UQVTextField* Field = NewObject<UQVTextField>();
        Field->SetLabel(Label);
        Field->SetFieldText(Text);
        EXPECT_TRUE(Screen->AddScreenObject(Field));
        return Field;
    }
};
}

TEST_F(FTextFieldTest, LabelAndInputSideBySide)
{
    UQVTextField* Field = MakeField(TEXT("Name:"), TEXT("bob"));
    Frame();
    EXPECT_EQ(Grid(12, 2), TEXT("Name:.bob   |............|")) << "the label, one free column, then the input's blanks";
    EXPECT_EQ(Backgrounds(12, 1), TEXT("......######|")) << "the input fills the rest of the row in blue";
    EXPECT_EQ(CellAt(6, 0).BGColor, FLinearColor::Blue);

    // An empty label takes the label text out of the tree, so the input starts at column 0 with no
    // free column before it.
    Field->SetLabel(TEXT(""));
    Frame();
    EXPECT_EQ(Field->GetLabelText()->GetParentScreenObject(), nullptr);
    EXPECT_EQ(Grid(6, 1), TEXT("bob   |"));

    // A new label puts the text back under the root box; 'Who' is three cells, so after one free
    // column the input starts at column 4.
    Field->SetLabel(TEXT("Who"));
    Frame();
    EXPECT_EQ(Field->GetLabelText()->GetParentScreenObject(), Field->GetRootBox());
    EXPECT_EQ(Grid(8, 1), TEXT("Who.bob |"));
}

TEST_F(FTextFieldTest, FocusGoesToTheInputAndEnterIsReported)
{
    UQVTextField* Field = MakeField(TEXT("Cmd"), TEXT(""));
    // A recording child of the screen turns each call of the dynamic delegate into a Delegate
    // event.
    UQVRecordingScreenObject* Listener = AddChild(Screen, TEXT("L"), -1);
    TArray<FString> Order;
    // The native delegate records how many Delegate events it had seen when it ran, so 'native 0'
    // below shows it ran before the dynamic one.
    Field->NativeEnterKeyDelegate.BindLambda([&] { Order.Add(FString::Printf(TEXT("native %d"), EventsWith(TEXT("Delegate")).Num())); });
    Field->_EnterKeyDelegate.BindDynamic(Listener, &UQVRecordingScreenObject::OnDelegate);

    ASSERT_TRUE(Field->Focus());
    UQuorvinScreenObject* Focused = Widget->GetFocusedScreenObject();
    // Focusing the field hands the focus on to its input text, and that object receives the keys.
    ASSERT_EQ(Focused, Field->GetInputText());
    for (const TCHAR Character : FString(TEXT("ls")))
    {
        EXPECT_TRUE(Focused->ReceiveKeyDown(FQVKeyEvent(Character, false, FQVModifierKeys()), nullptr));
    }
    // Character 13 is carriage return, which the input takes as Enter.
    EXPECT_TRUE(Focused->ReceiveKeyDown(FQVKeyEvent(TCHAR(13), false, FQVModifierKeys()), nullptr));
    EXPECT_EQ(Order, (TArray<FString>{TEXT("native 0")})) << "native first, once";
    EXPECT_EQ(EventsWith(TEXT("Delegate")).Num(), 1);
    EXPECT_EQ(Field->GetFieldText(), TEXT("ls"));
}

// The field's text keeps a character beyond 16 bits whole, shown in one cell, typed or set.
TEST_F(FTextFieldTest, ACharacterBeyondSixteenBitsIsOneCharacterOfTheField)
{
    UQVTextField* Field = MakeField(TEXT("F"), TEXT("\U0001F600x"));
    ASSERT_TRUE(Field->Focus());
    UQuorvinScreenObject* Focused = Widget->GetFocusedScreenObject();
    ASSERT_EQ(Focused, Field->GetInputText());
    // Each TCHAR unit of the character is sent as its own key; where TCHAR is 16 bits that is a
    // surrogate pair the input has to join.
    for (const TCHAR Unit : FString(TEXT("\U00010437")))
    {
        EXPECT_TRUE(Focused->ReceiveKeyDown(FQVKeyEvent(Unit, false, FQVModifierKeys()), nullptr));
    }
    Frame();
    EXPECT_EQ(Grid(6, 1), FString(TEXT("F.\uFFFDx\uFFFD#|"))) << "one cell each, the cursor ('#') right after them";
    EXPECT_EQ(Field->GetFieldText(), FString(TEXT("\U0001F600x\U00010437")));
    // One BackSpace removes the whole typed character, leaving the set text as it was.
    EXPECT_TRUE(Focused->ReceiveKeyDown(FQVKeyEvent(EKeys::BackSpace, 0, 0, false, FQVModifierKeys()), nullptr));
    EXPECT_EQ(Field->GetFieldText(), FString(TEXT("\U0001F600x")));
}

TEST_F(FTextFieldTest, NumericConversions)
{
    struct FCase
    {
        const TCHAR* Text;
        bool bNumeric;
        int32 Value;
    };
    // 12.5 is numeric but reads as 12, and a value beyond int32 reads as MAX_int32; letters, two
    // points or a lone point make text non-numeric, which reads as 0.
    const FCase Cases[] = {
        {TEXT("42"), true, 42},
        {TEXT("12.5"), true, 12},
        {TEXT("-7"), true, -7},
        {TEXT("+3"), true, 3},
        {TEXT("12a"), false, 0},
        {TEXT(""), false, 0},
        {TEXT("1.2.3"), false, 0},
        {TEXT("."), false, 0},
        {TEXT("99999999999"), true, MAX_int32},
    };
    UQVTextField* Field = MakeField(TEXT("N"), TEXT(""));
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Text));
        Field->SetFieldText(Case.Text);
        EXPECT_EQ(Field->GetFieldText(), Case.Text);
        EXPECT_EQ(Field->IsFieldTextNumeric(), Case.bNumeric);
        EXPECT_EQ(Field->GetFieldText_AsInt(), Case.Value);
    }

    // With at most two characters allowed, the set text is cut to 12 before it is read.
    Field->SetMaxCharacters(2);
    Field->SetFieldText(TEXT("12345"));
    EXPECT_EQ(Field->GetFieldText_AsInt(), 12);

    // Before it is initialised a field has no input: empty, 0, not numeric.
    UQVTextField* Loose = NewObject<UQVTextField>();
    Loose->SetFieldText(TEXT("5"));
    EXPECT_EQ(Loose->GetFieldText(), TEXT(""));
    EXPECT_FALSE(Loose->IsFieldTextNumeric());
    EXPECT_EQ(Loose->GetFieldText_AsInt(), 0);
}
