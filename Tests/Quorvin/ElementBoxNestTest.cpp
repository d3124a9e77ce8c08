// Nests of boxes sized Auto, Fill and Fixed: a deep nest is laid out with a number of measures
// that grows with the square of its depth, and shallow trees lay out as they always did.

#include "ElementBoxTestFixture.h"
#include "ElementNestTestObjects.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/QVMeasureCache.h"

#include <optional>
#include <random>
#include <vector>

namespace
{
constexpr EQuorvinSizingMode Auto = EQuorvinSizingMode::Auto;
constexpr EQuorvinSizingMode Fill = EQuorvinSizingMode::Fill;
constexpr EQuorvinChildLayoutMode Horizontal = EQuorvinChildLayoutMode::Horizontal;
constexpr EQuorvinChildLayoutMode Vertical = EQuorvinChildLayoutMode::Vertical;

/** One object of a tree: a box, a Fixed leaf box (Mode NoChildren) or a text element (Text set). */
struct FNestNode
{
    EQuorvinChildLayoutMode Mode = EQuorvinChildLayoutMode::NoChildren;
    EQuorvinSizingMode Width = Auto;
    EQuorvinSizingMode Height = Auto;
    bool bBorder = false;
    FIntPoint Fixed = FIntPoint(0, 0);
    const TCHAR* Text = nullptr;
    std::vector<FNestNode> Children;
};

FNestNode Box(EQuorvinChildLayoutMode Mode, EQuorvinSizingMode Width, EQuorvinSizingMode Height,
              std::vector<FNestNode> Children, bool bBorder = false)
{
    return FNestNode{Mode, Width, Height, bBorder, FIntPoint(0, 0), nullptr, std::move(Children)};
}

FNestNode Leaf(int32 W, int32 H)
{
    return FNestNode{EQuorvinChildLayoutMode::NoChildren, EQuorvinSizingMode::Fixed, EQuorvinSizingMode::Fixed, false,
                     FIntPoint(W, H), nullptr, {}};
}

FNestNode Text(const TCHAR* InText)
{
    return FNestNode{EQuorvinChildLayoutMode::NoChildren, Auto, Auto, false, FIntPoint(0, 0), InText, {}};
}

class FRandomTreeRun;

class FBoxNestTest : public FQVElementTest
{
    friend class FRandomTreeRun;

protected:
    virtual void TearDown() override
    {
        UQVCountingBox::NumMeasures = 0;
        UQVCountingBox::Budget = MAX_int64;
        FQVElementTest::TearDown();
    }

    /** Node built below Parent (children in layout order); every object made is appended to Made. */
    UQuorvinScreenObject* Build(UQuorvinScreenObject* Parent, const FNestNode& Node, TArray<UQuorvinScreenObject*>& Made)
    {
        const int32 SubLayer = Parent->GetNumChildScreenObjects();
        if (Node.Text != nullptr)
        {
            UQVTextElement* Element = AddElement<UQVTextElement>(Parent, SubLayer);
            Element->SetHorizontalSizingMode(Node.Width);
            Element->SetVerticalSizingMode(Node.Height);
            Element->AddText(Node.Text);
            Made.Add(Element);
            return Element;
        }
        UQVBoxElement* Element = AddElement<UQVBoxElement>(Parent, SubLayer);
        Element->SetChildLayoutMode(Node.Mode);
        Element->SetHorizontalSizingMode(Node.Width);
        Element->SetVerticalSizingMode(Node.Height);
        Element->SetFixedSize(Node.Fixed);
        if (Node.bBorder)
        {
            Element->SetBoxStyle(EQuorvinBoxStyle::SingleLineLight);
        }
        Made.Add(Element);
        for (const FNestNode& Child : Node.Children)
        {
            Build(Element, Child, Made);
        }
        return Element;
    }
};

FString RectText(const FQVIntRect& R)
{
    return FString::Printf(TEXT("%d,%d,%d,%d"), R.X0, R.Y0, R.X1, R.Y1);
}
} // namespace

TEST_F(FBoxNestTest, ADeepNestOfAutoBoxesIsMeasuredAFewTimesPerLevelBelowEachLevel)
{
    // 40 boxes sized Auto both ways, alternately Vertical and Horizontal, around one 3 x 2 box, in
    // a Vertical box of 20 x 10. Each level measures the levels below it a bounded number of times;
    // measuring each level twice per level above it, as the old layout did, never ends.
    constexpr int32 Depth = 40;
    const int64 Bound = 40 * Depth * Depth;
    UQVCountingBox::Budget = Bound;

    UQVCountingBox* Top = AddElement<UQVCountingBox>(Screen);
    Place(Top, 0, 0, 20, 10);
    Top->SetChildLayoutMode(Vertical);
    TArray<UQVCountingBox*> Nest;
    UQuorvinScreenObject* Parent = Top;
    const auto Measured = [](const char* Step)
    {
        SCOPED_TRACE(Step);
        EXPECT_LT(UQVCountingBox::NumMeasures, UQVCountingBox::Budget);
        UQVCountingBox::NumMeasures = 0;
    };
    try
    {
        for (int32 Level = 0; Level < Depth; ++Level)
        {
            UQVCountingBox* Box = AddElement<UQVCountingBox>(Parent);
            Box->SetChildLayoutMode(Level % 2 == 0 ? Vertical : Horizontal);
            Box->SetHorizontalSizingMode(Auto);
            Box->SetVerticalSizingMode(Auto);
            Nest.Add(Box);
            Parent = Box;
        }
        UQVBoxElement* Core = AddElement<UQVBoxElement>(Parent);
        QVPlaceObject(Core, 0, 0, 3, 2);
        Measured("building");
        Walk();
        Measured("first frame");
        Walk();
        Measured("frame without change");
        Place(Top, 0, 0, 19, 9);
        Walk();
        Measured("resized");

        // The outer level is given the column's width and centres its content; every level
        // inside it wraps the core.
        EXPECT_EQ(RectText(Nest[0]->GetScreenRect()), TEXT("0,0,19,2"));
        EXPECT_EQ(RectText(Nest[0]->GetDrawRect()), TEXT("8,0,11,2"));
        EXPECT_EQ(RectText(Nest[1]->GetScreenRect()), TEXT("8,0,11,2"));
        EXPECT_EQ(RectText(Nest.Last()->GetScreenRect()), TEXT("8,0,11,2"));
        EXPECT_EQ(RectText(Core->GetDrawRect()), TEXT("8,0,11,2"));
    }
    catch (const FQVMeasureBudgetSpent&)
    {
        ADD_FAILURE() << "the nest took more than " << Bound << " measures at one step";
    }
}

TEST_F(FBoxNestTest, ShallowTreesLayOutAsBefore)
{
    // Every object's screen rect, depth first, in a Vertical or Horizontal box of 20 x 10.
    struct FCase
    {
        const char* Name;
        FNestNode Tree;
        const TCHAR* Rects;
    };
    const FCase Cases[] = {
        {"an Auto row over a Fill box in a column",
         Box(Vertical, Fill, Fill, {Box(Horizontal, Auto, Auto, {Leaf(3, 2), Leaf(4, 1)}), Box(Vertical, Fill, Fill, {})}),
         TEXT("0,0,20,10 0,0,20,2 6,0,9,2 9,0,13,2 0,2,20,10")},
        {"a bordered Auto column between a Fill box and a leaf in a row",
         Box(Horizontal, Fill, Fill,
             {Box(Vertical, Fill, Fill, {}),
              Box(Vertical, Auto, Auto, {Leaf(2, 3), Box(Horizontal, Auto, Auto, {Leaf(1, 1), Leaf(2, 2)})}, true),
              Leaf(1, 1)}),
         TEXT("0,0,20,10 0,0,14,10 14,0,19,10 15,2,18,5 15,5,18,7 15,5,16,7 16,5,18,7 19,0,20,10")},
        {"Auto boxes three deep beside a leaf",
         Box(Vertical, Fill, Fill,
             {Box(Horizontal, Auto, Auto,
                  {Box(Vertical, Auto, Auto, {Box(Horizontal, Auto, Auto, {Leaf(2, 1), Leaf(2, 2)})}), Leaf(5, 1)}),
              Leaf(20, 1)}),
         TEXT("0,0,20,10 0,0,20,2 5,0,9,2 5,0,9,2 5,0,7,2 7,0,9,2 9,0,14,2 0,2,20,3")},
        {"text in Auto boxes, one of them Fill across",
         Box(Vertical, Fill, Fill,
             {Box(Vertical, Fill, Auto, {Text(TEXT("two words")), Box(Horizontal, Auto, Auto, {Text(TEXT("abc")), Leaf(1, 3)})})}),
         TEXT("0,0,20,10 0,0,20,4 0,0,20,1 0,1,20,4 8,1,11,4 11,1,12,4")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVBoxElement* Holder = AddBox(Vertical, 0, 0, 20, 10);
        TArray<UQuorvinScreenObject*> Made;
        Build(Holder, Case.Tree, Made);
        Walk();
        Walk();
        TArray<FString> Rects;
        for (const UQuorvinScreenObject* Object : Made)
        {
            Rects.Add(RectText(Object->GetScreenRect()));
        }
        EXPECT_EQ(FString::Join(Rects, TEXT(" ")), Case.Rects);
        Holder->MakeOrphan();
    }
}

namespace
{
/** Lays random trees out and changes them step by step, logging every object's rectangles and the cells drawn. */
class FRandomTreeRun
{
public:
    FRandomTreeRun(FBoxNestTest& InTest, UQVBoxElement& InHolder, uint32 Seed) : Test(InTest), Holder(InHolder), Random(Seed) {}

    /** The log of a tree built from the seed and changed Steps times, one entry per frame. */
    TArray<FString> Run(int32 Steps)
    {
        AddRandom(&Holder, 0);
        TArray<FString> Log;
        Log.Add(Frame());
        for (int32 Step = 0; Step < Steps; ++Step)
        {
            Log.Add(Change() + TEXT(": ") + Frame());
        }
        return Log;
    }

private:
    FBoxNestTest& Test;
    UQVBoxElement& Holder;
    std::mt19937 Random;
    TArray<UQuorvinScreenObject*> Made;
    TArray<UQVBoxElement*> Boxes;
    TArray<UQVTextElement*> Texts;

    int32 Pick(int32 Count) { return static_cast<int32>(Random() % static_cast<uint32>(Count)); }
    EQuorvinSizingMode Sizing() { return static_cast<EQuorvinSizingMode>(Pick(3)); }
    FString Words()
    {
        static const TCHAR* const Pool[] = {TEXT("a"), TEXT("bc"), TEXT("def"), TEXT("ghij"), TEXT("klmnopq"), TEXT("\n")};
        FString Text;
        for (int32 Count = Pick(6); Count >= 0; --Count)
        {
            Text += Pool[Pick(6)];
            Text += TEXT(" ");
        }
        return Text;
    }

    void AddRandom(UQuorvinScreenObject* Parent, int32 Depth)
    {
        const int32 SubLayer = Parent->GetNumChildScreenObjects();
        const int32 Kind = Depth >= 4 ? 1 + Pick(2) : Pick(4);
        UQuorvinScreenObject* Object = nullptr;
        if (Kind == 1)
        {
            UQVTextElement* Text = Test.AddElement<UQVTextElement>(Parent, SubLayer);
            Text->SetWrapMode(static_cast<EQuorvinTextWrapMode>(Pick(3)));
            Text->AddText(Words());
            Texts.Add(Text);
            Object = Text;
        }
        else if (Kind == 2)
        {
            UQVBoxElement* Leaf = Test.AddElement<UQVBoxElement>(Parent, SubLayer);
            Leaf->SetChildLayoutMode(EQuorvinChildLayoutMode::NoChildren);
            Leaf->SetBackgroundColor(FLinearColor::Blue);
            Object = Leaf;
        }
        else
        {
            UQVBoxElement* Box = Test.AddElement<UQVBoxElement>(Parent, SubLayer);
            Box->SetChildLayoutMode(static_cast<EQuorvinChildLayoutMode>(Pick(4)));
            if (Pick(3) == 0)
            {
                Box->SetBoxStyle(EQuorvinBoxStyle::SingleLineLight);
            }
            Box->SetPadding(FQVIntMargin(Pick(2), 0, Pick(2), 0));
            Boxes.Add(Box);
            Object = Box;
            for (int32 Count = Pick(4); Count > 0; --Count)
            {
                AddRandom(Box, Depth + 1);
            }
        }
        Object->SetHorizontalSizingMode(Sizing());
        Object->SetVerticalSizingMode(Sizing());
        Object->SetFixedSize(FIntPoint(Pick(7), Pick(5)));
        Object->SetMargin(FQVIntMargin(Pick(2), Pick(2), 0, 0));
        Object->SetOverflowMode(static_cast<EQuorvinOverflowMode>(Pick(3)));
        Made.Add(Object);
    }

    /** Makes one random change; what it was. */
    FString Change()
    {
        switch (Pick(6))
        {
        case 0:
        {
            const int32 W = 1 + Pick(20);
            const int32 H = 1 + Pick(10);
            QVPlaceObject(&Holder, 0, 0, W, H);
            return FString::Printf(TEXT("holder %d x %d"), W, H);
        }
        case 1:
            if (Texts.Num() > 0)
            {
                UQVTextElement* Text = Texts[Pick(Texts.Num())];
                Text->SetText(Words());
                return TEXT("text set");
            }
            return TEXT("no text");
        case 2:
            if (Boxes.Num() > 0)
            {
                AddRandom(Boxes[Pick(Boxes.Num())], 3);
                return TEXT("child added");
            }
            return TEXT("no box");
        case 3:
        {
            // The orphan stays in the log: its rectangles no longer change.
            UQuorvinScreenObject* Object = Made[Pick(Made.Num())];
            Object->MakeOrphan();
            return TEXT("object removed");
        }
        case 4:
        {
            UQuorvinScreenObject* Object = Made[Pick(Made.Num())];
            Object->SetHorizontalSizingMode(Sizing());
            Object->SetVerticalSizingMode(Sizing());
            Object->SetFixedSize(FIntPoint(Pick(7), Pick(5)));
            return TEXT("sizing changed");
        }
        default:
            if (Boxes.Num() > 0)
            {
                Boxes[Pick(Boxes.Num())]->SetChildLayoutMode(static_cast<EQuorvinChildLayoutMode>(Pick(4)));
                return TEXT("layout mode changed");
            }
            return TEXT("no box");
        }
    }

    /** Every object's screen, draw and clipped rects, its overflow clips and whether it is off screen after a frame, then the cells. */
    FString Frame()
    {
        Test.Walk();
        FString Text;
        for (const UQuorvinScreenObject* Object : Made)
        {
            Text += RectText(Object->GetScreenRect()) + TEXT("/") + RectText(Object->GetDrawRect()) + TEXT("/") +
                    RectText(Object->GetClippedDrawRect());
            bool bClipToDrawRect = false;
            for (const FQVDrawOverflowData& Level : Object->GetDrawOverflowData(bClipToDrawRect))
            {
                Text += TEXT("/") + RectText(Level.Rect);
            }
            Text += Object->IsOffScreen() ? TEXT("/off") : TEXT("/on");
            Text += TEXT(" ");
        }
        return Text + Test.Grid(20, 10);
    }
};
} // namespace

TEST_F(FBoxNestTest, RandomTreesLayOutAndDrawAsWhenEverySizeIsMeasuredAfresh)
{
    // Each tree is built, laid out and changed twice from one seed: once measuring every size
    // afresh each time it is asked, once remembering sizes within each measurement.
    for (uint32 Seed = 1; Seed <= 120; ++Seed)
    {
        SCOPED_TRACE(Seed);
        TArray<FString> Logs[2];
        for (int32 Pass = 0; Pass < 2; ++Pass)
        {
            std::optional<FQVMeasureCache::FBypass> Afresh;
            if (Pass == 0)
            {
                Afresh.emplace();
            }
            UQVBoxElement* Holder = AddBox(EQuorvinChildLayoutMode::Vertical, 0, 0, 20, 10);
            Logs[Pass] = FRandomTreeRun(*this, *Holder, Seed).Run(8);
            Holder->MakeOrphan();
            Walk();
        }
        ASSERT_EQ(Logs[0].Num(), Logs[1].Num());
        for (int32 Index = 0; Index < Logs[0].Num(); ++Index)
        {
            ASSERT_EQ(Logs[1][Index], Logs[0][Index]) << "frame " << Index;
        }
    }
}
