// The ANSICat applet: its dialog, the swap to the picture and back, the options read from the
// dialog's fields, the failure text, its keys and its arguments.

#include "ANSI/ANSIFileRendererFixture.h"
#include "CoreGlobals.h"
#include "Gadgets/QVFadeOpacityGadget.h"
#include "QuadTree/QVIntRectQuadTree.h"
#include "ScreenObjects/Apps/QVANSICatApp.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVCheckBox.h"
#include "ScreenObjects/Elements/QVDrawBlocksElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextField.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"

namespace
{
// Builds on the renderer fixture's rooted widget and root screen object, and adds an ANSI cat app
// to that root. Adding it must succeed before any test runs.
class FQVANSICatAppTest : public FQVANSIRendererTest
{
protected:
    void SetUp() override
    {
        FQVANSIRendererTest::SetUp();
        App = NewObject<UQVANSICatApp>();
        ASSERT_TRUE(Root->AddScreenObject(App, 1, true));
    }

    // Sends a character key with no modifiers and returns whether the app consumed it.
    bool Type(TCHAR Character) { return App->ReceiveKeyDown(FQVKeyEvent(Character, false, FQVModifierKeys()), nullptr); }

    /** The texts of the text elements under Object, joined by "|". */
    static FString Texts(UQuorvinScreenObject* Object)
    {
        FString Joined;
        for (UQVTextElement* Text : Object->GetChildScreenObjectsOfClass<UQVTextElement>(true))
        {
            // The separator goes only between texts, so one text has no bars and no texts give an
            // empty string.
            Joined += (Joined.IsEmpty() ? TEXT("") : TEXT("|")) + Text->GetTextAsString();
        }
        return Joined;
    }

    UQVANSICatApp* App = nullptr;
};
} // namespace

TEST_F(FQVANSICatAppTest, DialogOffersThePathAndTheDrawingOptions)
{
    EXPECT_EQ(App->GetCmdName(), FName(TEXT("ANSICat")));
    EXPECT_EQ(App->GetAppName(), FString(TEXT("ANSI Cat")));
    ASSERT_NE(App->GetRootBox(), nullptr);
    EXPECT_FALSE(App->GetRootBox()->IsHidden());
    EXPECT_EQ(App->GetRootBox()->GetChildScreenObjectsOfClass<UQVDrawBlocksElement>(true).Num(), 1);
    const FString Shown = Texts(App);
    EXPECT_TRUE(Shown.Contains(TEXT("Enter file path or URL of ANSI file:")));
    EXPECT_TRUE(Shown.Contains(TEXT("o: Open File | r: Redraw | h: Hide/Show Info | q: Quit")));
    EXPECT_TRUE(App->GetLimitBaudRateCheckBox()->IsChecked());
    EXPECT_EQ(App->GetBaudRateLimitTextField()->GetFieldText(), FString(TEXT("57600")));
    EXPECT_EQ(App->GetWidthTextField()->GetFieldText(), FString(TEXT("80")));
    EXPECT_EQ(App->GetHeightTextField()->GetFieldText(), FString(TEXT("25")));
    // While the dialog shows, the path input is the app's alternate focus target.
    EXPECT_EQ(App->GetAltFocusTarget(), App->GetFilePathInput());
    // The renderer waits outside the tree until a file is open.
    ASSERT_NE(App->GetRenderer(), nullptr);
    // The renderer is created up front but has no parent until a load succeeds.
    EXPECT_EQ(App->GetRenderer()->GetParentScreenObject(), nullptr);

    // Tab walks the dialog's fields and wraps around.
    App->GetFilePathInput()->Focus();
    const UQuorvinScreenObject* Order[] = {App->GetLimitBaudRateCheckBox(), App->GetBaudRateLimitTextField(),
                                           App->GetWidthTextField(), App->GetHeightTextField(), App->GetFilePathInput()};
    for (const UQuorvinScreenObject* Next : Order)
    {
        // Every Tab must be consumed, and five presses bring focus back to the path input.
        ASSERT_TRUE(App->ReceiveKeyDown(FQVKeyEvent(EKeys::Tab, 0, 0, false, FQVModifierKeys()), nullptr));
        // A field counts as focused when it or any of its descendants holds focus.
        EXPECT_TRUE(Next->IsFocused() || Next->GetChildScreenObjects(true).ContainsByPredicate(
                                             [](const UQuorvinScreenObject* Child) { return Child->IsFocused(); }));
    }
}

TEST_F(FQVANSICatAppTest, PictureReplacesTheDialogWithTheFieldsOptions)
{
    // An escape sequence followed by text, written to a temporary file.
    const FString Path = WriteTempFile("\x1b[32mcat");
    App->LoadFile(Path);
    UQVANSIFileRenderer* Picture = App->GetRenderer();
    EXPECT_TRUE(App->GetRootBox()->IsHidden());
    EXPECT_EQ(Picture->GetParentScreenObject(), App);
    // The default width and height fields, 80 and 25, become the picture's fixed size.
    EXPECT_EQ(Picture->GetFixedSize(), FIntPoint(80, 25));
    EXPECT_TRUE(Picture->bLimitBaudRate);
    EXPECT_EQ(Picture->BaudRateLimit, 57600);
    // While the picture shows, there is no alternate focus target.
    EXPECT_EQ(App->GetAltFocusTarget(), nullptr);

    // "o" brings the dialog back; fields that are not numbers fall back.
    EXPECT_TRUE(Type('o'));
    EXPECT_FALSE(App->GetRootBox()->IsHidden());
    // The same renderer object is detached again, not replaced.
    EXPECT_EQ(Picture->GetParentScreenObject(), nullptr);
    EXPECT_EQ(App->GetAltFocusTarget(), App->GetFilePathInput());
    App->GetBaudRateLimitTextField()->SetFieldText(TEXT("fast"));
    App->GetWidthTextField()->SetFieldText(TEXT("abc"));
    App->GetHeightTextField()->SetFieldText(TEXT("40"));
    App->LoadFile(Path);
    // The baud field holds "fast", not a number, so limiting is off even though the checkbox is
    // still checked. Width "abc" falls back to 80, while height 40 is taken as given.
    EXPECT_FALSE(Picture->bLimitBaudRate);
    EXPECT_EQ(Picture->GetFixedSize(), FIntPoint(80, 40));

    // h hides and shows the info bar; every character is taken, listed or not.
    EXPECT_TRUE(Type('h'));
    EXPECT_TRUE(App->GetInfoBox()->IsHidden());
    // The uppercase letter toggles the info bar too.
    EXPECT_TRUE(Type('H'));
    EXPECT_FALSE(App->GetInfoBox()->IsHidden());
    // A character with no binding is still consumed, but a non-character key like F5 is not.
    EXPECT_TRUE(Type('z'));
    EXPECT_FALSE(App->ReceiveKeyDown(FQVKeyEvent(EKeys::F5, 0, 0, false, FQVModifierKeys()), nullptr));
    EXPECT_TRUE(Type('q'));
    // Quitting marks the app dead.
    EXPECT_TRUE(App->IsDead());
}

TEST_F(FQVANSICatAppTest, FailedLoadKeepsTheDialogAndSaysWhy)
{
    App->LoadFile(TEXT("/no/such/art.ans"));
    EXPECT_FALSE(App->GetRootBox()->IsHidden());
    EXPECT_EQ(App->GetRenderer()->GetParentScreenObject(), nullptr);
    EXPECT_EQ(App->GetAltFocusTarget(), App->GetFilePathInput());
    UQVTextElement* Message = nullptr;
    // Ends holding the last text element the query returns; the failure message is expected to be
    // that one.
    for (UQVTextElement* Text : App->GetRootBox()->GetChildScreenObjectsOfClass<UQVTextElement>(false))
    {
        Message = Text;
    }
    ASSERT_NE(Message, nullptr);
    // The message is the fixed heading, a blank line, then the path exactly as given.
    EXPECT_EQ(Message->GetTextAsString(), FString(TEXT("COULD NOT OPEN FILE:\n\n/no/such/art.ans")));
    ASSERT_EQ(Message->GetGadgets().Num(), 1);
    const UQVFadeOpacityGadget* Fade = Cast<UQVFadeOpacityGadget>(Message->GetGadgets()[0]);
    ASSERT_NE(Fade, nullptr);
    EXPECT_EQ(Fade->FadeTime, 3.0f);
    // The message waits 1 second before a 3-second fade.
    EXPECT_EQ(Fade->StartDelay, 1.0f);
}

TEST_F(FQVANSICatAppTest, ArgumentsAreOnePathEvenWithALeadingNumber)
{
    // The whole argument string, leading number included, becomes the file path, so the failure
    // text names "12 art.ans".
    UQuorvinApp* Opened = UQuorvinApp::Open(Widget, TSubclassOf<UQuorvinApp>(UQVANSICatApp::StaticClass()), TEXT("12 art.ans"));
    ASSERT_NE(Opened, nullptr);
    ASSERT_TRUE(Root->AddScreenObject(Opened, 2, true));
    const FString Shown = Texts(Cast<UQVANSICatApp>(Opened)->GetRootBox());
    EXPECT_TRUE(Shown.Contains(TEXT("COULD NOT OPEN FILE:\n\n12 art.ans"))) << TCHAR_TO_UTF8(*Shown);
}

// ANSI cat paces every picture, and real art often holds NUL bytes: such a file is drawn whole.
TEST_F(FQVANSICatAppTest, APictureHoldingNulBytesIsDrawn)
{
    // The explicit length of 5 keeps the NUL bytes, which a plain string literal would cut at the
    // first one.
    App->LoadFile(WriteTempFile(std::string("A\0B\0\0", 5)));
    UQVANSIFileRenderer* Picture = App->GetRenderer();
    ASSERT_EQ(Picture->GetParentScreenObject(), App);
    ASSERT_TRUE(Picture->bLimitBaudRate);
    // The first frame draws the picture into the pacing queue, the next ones parse it.
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        // Each frame advances the global frame counter, ticks one second, and renders into a fresh
        // occlusion tree.
        GFrameCounter.fetch_add(1);
        Root->ScreenObjectTick(1.0f, Root->GetScreenRect());
        FQVIntRectQuadTree Occlusion(FQVIntRect(0, 0, 81, 25));
        Root->Render(false, Occlusion);
    }
    // After three frames the pacing queue must be empty, which shows the NUL bytes did not stall
    // parsing.
    EXPECT_FALSE(Picture->HasPendingPacedOutput());
    EXPECT_EQ(Picture->GetCursorPos(), FQVCoord(6, 1));
}
