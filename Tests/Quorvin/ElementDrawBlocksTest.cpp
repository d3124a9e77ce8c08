// The draw blocks element in a scene: splitting its string (line feeds and carriage returns),
// measuring like text, drawing blocks where the string is not blank, and redraws on change.

#include "ElementTextTestFixture.h"
#include "ScreenObjects/Elements/QVDrawBlocksElement.h"

namespace
{
using FDrawBlocksTest = FQVElementTextTest;
}

// Each case is split into lines and measured; the height counts blank lines and wrapped rows as
// one row each.
TEST_F(FDrawBlocksTest, MeasuresItsLinesLikeText)
{
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* Blocks;
        EQuorvinTextWrapMode Mode;
        int32 Width;
        int32 Longest;
        int32 Height;
    };
    // Longest is the longest line after dropping carriage returns, and Height the rows laid out.
    // For example, "#####\r\n#" at width 4 in Character mode wraps its first line into rows of 4
    // and 1, plus a row for "#", giving 3.
    const FCase Cases[] = {
        {TEXT("empty"), TEXT(""), EQuorvinTextWrapMode::None, 0, 0, 1},
        {TEXT("line feeds"), TEXT("## #\n#\n\n###"), EQuorvinTextWrapMode::None, 0, 4, 4},
        {TEXT("carriage returns dropped"), TEXT("## #\r\n#\r\n\r\n###"), EQuorvinTextWrapMode::None, 0, 4, 4},
        {TEXT("a line of exactly the width is one row"), TEXT("####\n#"), EQuorvinTextWrapMode::Character, 4, 4, 2},
        {TEXT("longer lines wrap"), TEXT("#####\r\n#"), EQuorvinTextWrapMode::Character, 4, 5, 3},
        {TEXT("word mode measures one row"), TEXT("#\n#\n#"), EQuorvinTextWrapMode::Word, 0, 1, 1},
    };
    for (const FCase& Case : Cases)
    {
        UQVDrawBlocksElement* Blocks = AddElement<UQVDrawBlocksElement>();
        SizeTo(Blocks, Case.Width);
        Blocks->SetWrapMode(Case.Mode);
        Blocks->SetBlocksString(Case.Blocks);
        Walk();
        EXPECT_EQ(Blocks->GetLongestLineLen(), Case.Longest) << FString(Case.Name).ToUTF8();
        EXPECT_EQ(Blocks->GetAbsoluteSize().Y, Case.Height) << FString(Case.Name).ToUTF8();
        // Orphaning each element keeps the cases from sharing the scene.
        Blocks->MakeOrphan();
    }
}

TEST_F(FDrawBlocksTest, DrawsBlocksWhereTheStringIsNotBlank)
{
    UQVDrawBlocksElement* Blocks = AddElement<UQVDrawBlocksElement>();
    SizeTo(Blocks, 0);
    // The margin adds one column and one row, so the 3 x 4 string measures 4 x 5 and its blocks
    // start at (1, 1).
    Blocks->SetMargin(FQVIntMargin(1, 1, 0, 0));
    Blocks->SetBlockColor(FLinearColor::Red);
    // The empty line between the two "\r\n" pairs becomes a blank row, and 'x' counts as not
    // blank.
    Blocks->SetBlocksString(TEXT("# #\r\n ##\r\n\r\nx"));
    Frame();
    EXPECT_EQ(Backgrounds(5, 6), TEXT(".....|.#.#.|..##.|.....|.#...|.....|"));
    EXPECT_EQ(CellAt(1, 1).BGColor, FLinearColor::Red);
    EXPECT_EQ(Blocks->GetAbsoluteSize(), FIntPoint(4, 5));
}

TEST_F(FDrawBlocksTest, RedrawsOnlyForAChange)
{
    UQVDrawBlocksElement* Blocks = AddElement<UQVDrawBlocksElement>();
    SizeTo(Blocks, 0);
    Blocks->SetBlocksString(TEXT("##"));
    Frame();
    EXPECT_FALSE(Blocks->IsRenderDirty());
    // The element already draws in White here, so setting White again does not mark it for a
    // redraw.
    Blocks->SetBlockColor(FLinearColor::White);
    EXPECT_FALSE(Blocks->IsRenderDirty());
    Blocks->SetBlockColor(FLinearColor::Blue);
    EXPECT_TRUE(Blocks->IsRenderDirty());
    Frame();
    EXPECT_EQ(CellAt(0, 0).BGColor, FLinearColor::Blue);
    // Alpha alone is a change too.
    Blocks->SetBlockColor(FLinearColor(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_TRUE(Blocks->IsRenderDirty());
    Frame();
    // The shorter string must also clear the second cell painted before.
    Blocks->SetBlocksString(TEXT("#"));
    Frame();
    EXPECT_EQ(Backgrounds(3, 1), TEXT("#..|"));
}

TEST_F(FDrawBlocksTest, WrappedRowsKeepToTheMeasuredWidth)
{
    // Blocks to the right of a 3-column element must not reach column 3; a line of exactly the
    // width takes one row, a longer one wraps.
    UQVDrawBlocksElement* Blocks = AddElement<UQVDrawBlocksElement>();
    SizeTo(Blocks, 3);
    Blocks->SetWrapMode(EQuorvinTextWrapMode::Character);
    // At width 3, "###" takes one row, "####" wraps to "###" and "#", and "# ##" wraps to "# #"
    // and "#", giving 5 rows.
    Blocks->SetBlocksString(TEXT("###\r\n####\n# ##"));
    Frame();
    EXPECT_EQ(Blocks->GetAbsoluteSize(), FIntPoint(3, 5));
    EXPECT_EQ(Backgrounds(5, 6), TEXT("###..|###..|#....|#.#..|#....|.....|"));
}
