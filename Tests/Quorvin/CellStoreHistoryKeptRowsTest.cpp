// Which scrolled-off lines a store keeps while a flood of lines of different lengths scrolls
// through its window and the store is trimmed as a layer trims it (whenever the off-screen bound is
// met): compared, line by line, with the rule itself, kept as plain rows here. Sparse lines whose
// rows pass through the map before the trim and denser ones whose rows never do must keep the
// same lines, and so must a window scrolled back over the whole history and down again.

#include "CellBuffer/QVCellStore.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace QVCellBufferTest;

namespace
{
// As wide as the host's terminal: its numbered lines are the short rows of a long history.
constexpr int32 Width = 116;
constexpr int32 Height = 10;

int32 GlyphOf(int32 Line, int32 X) { return Line * 128 + X; }

/**
 * The rule: every line scrolled above the window is kept, until the lines off screen hold the
 * store's whole off-screen bound; then the oldest lines go, whole, until at most half of it is
 * left. Lines are keyed by number and hold Length cells from column 0.
 */
class FKeptLinesRule
{
public:
    explicit FKeptLinesRule(int64 InMaxOffScreen) : MaxOffScreen(InMaxOffScreen) {}

    void AddLine(int32 Line, int32 Length)
    {
        if (Length > 0)
        {
            Lengths[Line] = Length;
        }
    }

    /**
     * After the window moved on: lines below FirstOnScreen have left it (never to come back
     * during the flood). True when the off-screen lines met the bound and were trimmed.
     */
    bool Trim(int32 FirstOnScreen)
    {
        for (; CountedBelow < FirstOnScreen; ++CountedBelow)
        {
            const auto Found = Lengths.find(CountedBelow);
            OffScreen += Found == Lengths.end() ? 0 : Found->second;
        }
        if (OffScreen < MaxOffScreen)
        {
            return false;
        }
        while (OffScreen > MaxOffScreen / 2)
        {
            OffScreen -= Lengths.begin()->second;
            Lengths.erase(Lengths.begin());
        }
        return true;
    }

    std::map<int32, int32> Lengths;
    int64 MaxOffScreen;
    /** Cells of the lines below CountedBelow that are still kept. */
    int64 OffScreen = 0;
    int32 CountedBelow = 0;
};

/** Every line 0 .. NumLines - 1 reads back whole where the rule keeps it and not at all elsewhere. */
void ExpectSameLines(const FQVCellStore& Store, const FKeptLinesRule& Rule, int32 NumLines, int32 FirstLine, const char* When)
{
    int64 Positions = 0;
    for (int32 Line = FirstLine; Line < NumLines; ++Line)
    {
        const auto Found = Rule.Lengths.find(Line);
        const int32 Length = Found == Rule.Lengths.end() ? 0 : Found->second;
        Positions += Length;
        for (int32 X = 0; X <= Length && X < Width; ++X)
        {
            const int32 Head = Store.FindHead(FIntPoint(X, Line + Height - 1));
            if (X == Length)
            {
                ASSERT_EQ(Head, INDEX_NONE) << When << ": line " << Line << " column " << X;
                continue;
            }
            ASSERT_NE(Head, INDEX_NONE) << When << ": line " << Line << " column " << X;
            ASSERT_EQ(Store.GetSlot(Head).Cell.Glyph, GlyphOf(Line, X)) << When << ": line " << Line << " column " << X;
        }
    }
    if (FirstLine == 0)
    {
        EXPECT_EQ(Store.NumPositions(), Positions) << When;
    }
}
} // namespace

TEST(CellStoreHistoryKeptRows, AFloodOfLinesKeepsTheLinesTheTrimRuleKeeps)
{
    struct FCase
    {
        const char* Name;
        int32 NumLines;
        std::function<int32(int32)> Length;
    };
    const FCase Cases[] = {
        // One cell a line: the rows pass the history's row bound long before the position bound.
        {"lines of one cell", 150000, [](int32) { return 1; }},
        // Six cells a line on this width: the position bound is met near the history's row bound.
        {"lines of six cells", 40000, [](int32) { return 6; }},
        // The lengths of numbered lines, with an empty line now and then.
        {"numbered lines", 60000, [](int32 Line) { return Line % 97 == 0 ? 0 : static_cast<int32>(FString::FromInt(Line).Len()); }},
        {"long lines", 4000, [](int32 Line) { return 60 + Line % 50; }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQVCellStore Store;
        Store.SetWindowSize(Width, Height);
        FKeptLinesRule Rule(Store.GetMaxOuterPositions());
        int32 NumTrims = 0;
        for (int32 Line = 0; Line < Case.NumLines; ++Line)
        {
            const int32 Length = Case.Length(Line);
            for (int32 X = 0; X < Length; ++X)
            {
                Store.Store(FIntPoint(X, Line + Height - 1), MakeCell(GlyphOf(Line, X), FLinearColor::Red, FLinearColor::White, 0));
            }
            Rule.AddLine(Line, Length);
            Store.SetWindowOrigin(FIntPoint(0, Line + 1));
            const bool bStoreTrims = !Store.HasRoomFor(FIntPoint(MIN_int32, MIN_int32));
            if (bStoreTrims)
            {
                const FIntPoint Origin = Store.GetWindowOrigin();
                Store.TrimOuterPositions(Origin, Origin + FIntPoint(Width, Height));
            }
            // Line L is drawn on window row Height - 1 and leaves the window once it starts below that.
            ASSERT_EQ(Rule.Trim(Line + 1 - (Height - 1)), bStoreTrims) << "line " << Line;
            if (bStoreTrims)
            {
                // Right after each trim: the lines around the cut, and the newest ones.
                ++NumTrims;
                const int32 FirstKept = Rule.Lengths.empty() ? Line : Rule.Lengths.begin()->first;
                ExpectSameLines(Store, Rule, Line + 1, FMath::Max(FirstKept - 200, 0), "after a trim");
            }
        }
        EXPECT_GE(NumTrims, 2) << "the flood is trimmed again and again";
        ExpectSameLines(Store, Rule, Case.NumLines, 0, "at the end");

        // Scrolled back above every kept line at once, and down again row by row: nothing is lost
        // or made up.
        const FIntPoint Bottom = Store.GetWindowOrigin();
        const int32 Top = Rule.Lengths.begin()->first - 2 * Height;
        Store.SetWindowOrigin(FIntPoint(0, Top));
        ExpectSameLines(Store, Rule, Case.NumLines, 0, "scrolled to the top");
        for (int32 Y = Top; Y < Bottom.Y; Y += Height - 1)
        {
            Store.SetWindowOrigin(FIntPoint(0, Y));
        }
        Store.SetWindowOrigin(Bottom);
        ExpectSameLines(Store, Rule, Case.NumLines, 0, "scrolled back down");
    }
}
