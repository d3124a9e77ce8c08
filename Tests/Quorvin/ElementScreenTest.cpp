// One screen built from boxes as a user would: a bordered list with a scroll bar, a window with its
// title and a bordered box, flattened by the worker and read back as text.

#include "ElementBoxTestFixture.h"
#include "ScreenObjects/Elements/QVWindowElement.h"

#include <cstdio>

TEST_F(FQVElementTest, AScreenOfBoxesAsText)
{
    FQuorvinBoxElementOptions Framed;
    Framed.BoxStyle = EQuorvinBoxStyle::SingleLineLight;

    UQVBoxElement* List = AddScrollingList(8, 6, 12);
    List->SetBoxOptions(Framed);
    List->SetChildLayoutMode(EQuorvinChildLayoutMode::Vertical);
    List->SetScrollEnabled(true, true);
    List->SetScrollOffset(8);

    UQVWindowElement* Window = AddElement<UQVWindowElement>(Screen);
    Window->SetBoxOptions(Framed);
    Window->WindowTitle = TEXT("LOG");
    Place(Window, 9, 1, 11, 5);
    UQVBoxElement* Row = AddElement<UQVBoxElement>(Window);
    Row->SetChildLayoutMode(EQuorvinChildLayoutMode::Horizontal);
    for (const TCHAR Glyph : {TEXT('x'), TEXT('y'), TEXT('z')})
    {
        AddLine(Row, true, EQuorvinSizingMode::Fill, 0, Glyph);
    }

    UQVBoxElement* Plain = AddBox(EQuorvinChildLayoutMode::Overlay, 2, 7, 16, 3);
    Plain->SetBoxStyle(EQuorvinBoxStyle::SingleLineLight);

    Frame();
    const FString Picture = Probe()->Flattened;
    std::printf("%s", TCHAR_TO_UTF8(*Picture));

    TArray<FString> Lines;
    Picture.ParseIntoArray(Lines, TEXT("\n"), false);
    ASSERT_GE(Lines.Num(), 10);
    // The list shows rows I to L (offset 8 of 12 rows in 4) with the handle at the bottom.
    EXPECT_EQ(Lines[1].Mid(1, 6), TEXT("IIIII "));
    EXPECT_EQ(Lines[4].Mid(1, 6), TEXT("LLLLL\u2590"));
    // The window's title sits in the middle of its top border; its row splits 9 columns 3 ways.
    EXPECT_EQ(Lines[1].Mid(13, 3), TEXT("LOG"));
    EXPECT_EQ(Lines[2].Mid(10, 9), TEXT("xxxyyyzzz"));
}
