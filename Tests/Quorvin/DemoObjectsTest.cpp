// The demonstration screen objects: the colour bouncer's geometry, tail and colour cycle, the fast
// gradient's strips, the sweeper crossing several lines in one frame and the twinkling stars, each
// drawn through the real worker and cell buffer of a root screen.

#include "Filters/QVFilterMath.h"
#include "RootScreenTestFixture.h"
#include "ScreenObjects/QVColorBouncer.h"
#include "ScreenObjects/QVFadingLineSweeper.h"
#include "ScreenObjects/QVFastGradient.h"
#include "ScreenObjects/QVTwinklingStars.h"
#include "Support/CellBufferTestSupport.h"
#include "Utils/QVRandom.h"

namespace
{
// Sets only the fields the tests vary; every other bouncer field, such as BaseOpacity, keeps the
// value FQVBouncer gives it.
FQVBouncer MakeBlock(FIntPoint Location, FIntPoint Velocity, FIntPoint Size, int32 TailLen, int32 NumColors)
{
    FQVBouncer Block;
    Block.Location = Location;
    Block.Velocity = Velocity;
    Block.Size = Size;
    Block.TailLen = TailLen;
    Block.NumColors = NumColors;
    return Block;
}

/** The fast rectangles of a frame result: corners and background colour. */
struct FResultRect
{
    FQVIntRect Rect;
    FColor Color;
};

// Rectangle Index sits in both buffers at column Index % Width and row Index / Width of a grid
// Width cells wide, so with Width 4 rectangle 6 is read at (2, 1). The four float channels are
// truncated to the corners X0, Y0, X1, Y1, and the colour is read from the same cell of the colour
// buffer.
TArray<FResultRect> ResultRects(const FQVRenderData& Result)
{
    TArray<FResultRect> Rects;
    // A frame with no rectangles, or with either buffer or its data missing, yields an empty list,
    // so callers check counts instead of reading through null.
    if (!Result.Rectangles || Result.Rectangles->NumRects < 1 || !Result.Rectangles->RectCoords ||
        !Result.Rectangles->RectColors || Result.Rectangles->RectCoords->GetData() == nullptr ||
        Result.Rectangles->RectColors->GetData() == nullptr)
    {
        return Rects;
    }
    const int32 Width = Result.Rectangles->RectCoords->Width;
    for (int32 Index = 0; Index < Result.Rectangles->NumRects; ++Index)
    {
        const FLinearColor Coords = QVCellBufferTest::FloatAt(*Result.Rectangles->RectCoords, Index % Width, Index / Width);
        Rects.Add({FQVIntRect(int32(Coords.R), int32(Coords.G), int32(Coords.B), int32(Coords.A)),
                   QVCellBufferTest::ColorAt(*Result.Rectangles->RectColors, Index % Width, Index / Width)});
    }
    return Rects;
}
} // namespace

// First step: (12, 0) + (2, 1) gives (14, 1), and 14 + 6 = 20 does not pass the right edge. Second
// step: 14 + 2 + 6 = 22 would pass it, so x turns to -2 and the block moves from 14 back to 12 in
// that same step.
TEST(ColorBouncerStepTest, ABlockBouncesOffTheRightEdgeByTurningInTheSameStep)
{
    // (6, 3) moving (2, 1) from (12, 0) in a 20 x 10 rectangle.
    FQVBouncer Block = MakeBlock(FIntPoint(12, 0), FIntPoint(2, 1), FIntPoint(6, 3), 0, 10);
    const FQVIntRect Rect(0, 0, 20, 10);
    TArray<FQVBouncerRect> Out;
    Block.Step(Rect, Rect, Out);
    EXPECT_EQ(Block.Location, FIntPoint(14, 1));
    Block.Step(Rect, Rect, Out);
    EXPECT_EQ(Block.Velocity, FIntPoint(-2, 1)) << "14 + 2 + 6 passes x1 = 20";
    EXPECT_EQ(Block.Location, FIntPoint(12, 2)) << "it moves away from the edge in the same step";

    // At the top-left corner moving up and left it is put back and turned.
    FQVBouncer Corner = MakeBlock(FIntPoint(1, 0), FIntPoint(-2, -1), FIntPoint(2, 2), 0, 10);
    Corner.Step(Rect, Rect, Out);
    EXPECT_EQ(Corner.Velocity, FIntPoint(2, 1));
    EXPECT_EQ(Corner.Location, FIntPoint(3, 1));
}

// With NumColors 3 the index climbs to 3 itself before turning, so it runs over 0..3 and not 0..2.
// Nine one-cell steps from x 0 reach a Location of 9, yet the expected head rectangle starts at x
// 8.
TEST(ColorBouncerStepTest, TailFadesInQuartersAndColourIndexRunsBackAndForth)
{
    FQVBouncer Block = MakeBlock(FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(1, 1), 4, 3);
    Block.BaseOpacity = 0.8f;
    const FQVIntRect Rect(0, 0, 100, 10);
    TArray<int32> Indices;
    TArray<FQVBouncerRect> Out;
    for (int32 Step = 0; Step < 9; ++Step)
    {
        // Step appends to Out, so it is emptied each time and only the last step's rectangles stay
        // to be checked.
        Out.Reset();
        Block.Step(Rect, Rect, Out);
        Indices.Add(Block.ColorIndex);
    }
    EXPECT_EQ(Indices, TArray<int32>({1, 2, 3, 2, 1, 0, 1, 2, 3}));
    EXPECT_EQ(Block.Tail.Num(), 4) << "a tail never holds more than TailLen entries";
    // Three tail rectangles, newest first, then the head: 0.75, 0.5, 0.25 of the opacity, then all of it.
    ASSERT_EQ(Out.Num(), 4);
    EXPECT_FLOAT_EQ(Out[0].Color.A, 0.75f * 0.8f);
    EXPECT_FLOAT_EQ(Out[1].Color.A, 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(Out[2].Color.A, 0.25f * 0.8f);
    EXPECT_FLOAT_EQ(Out[3].Color.A, 0.8f);
    EXPECT_GT(Out[3].ZIndex, Out[0].ZIndex) << "each head lies one z-index above the previous one";
    EXPECT_EQ(Out[3].Rect, FQVIntRect(8, 0, 9, 1));
}

// Gives each test a root screen whose frames run through the real worker and cell buffer.
class DemoObjectsTest : public FQVRootScreenTest
{
};

TEST_F(DemoObjectsTest, BouncerDrawsOnlyDrawnPositionsAndStepsAtItsFrameRate)
{
    UQVColorBouncer* Bouncer = NewObject<UQVColorBouncer>();
    ASSERT_TRUE(Screen->AddScreenObject(Bouncer));
    Bouncer->FramesPerStep = 2;
    Bouncer->AddBouncer(FIntPoint(2, 1), FIntPoint(1, 0), FIntPoint(3, 2), 8, 10);
    // Before any frame the block's only position is one that has not been drawn, so a hit there
    // kills nothing.
    EXPECT_FALSE(Bouncer->KillBouncerAtLocation(FIntPoint(2, 1))) << "its first position is not drawn yet";

    // Two frames so the block has drawn positions before the counting starts.
    Frames(2);
    // Counts the frames in which the first block's Location changed, which gives how many of Count
    // frames took a step.
    auto CountMoves = [&](int32 Count)
    {
        int32 Moves = 0;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const FIntPoint Before = Bouncer->GetBouncers()[0].Location;
            Frame();
            Moves += Bouncer->GetBouncers()[0].Location != Before ? 1 : 0;
        }
        return Moves;
    };
    // With FramesPerStep 2, six frames give three moves, while 0 and 1 below both move on every
    // frame.
    EXPECT_EQ(CountMoves(6), 3) << "2: every other tick";
    Bouncer->FramesPerStep = 0;
    EXPECT_EQ(CountMoves(4), 4) << "0: every tick";
    Bouncer->FramesPerStep = 1;
    EXPECT_EQ(CountMoves(4), 4) << "1: every tick";

    ASSERT_NE(Result(), nullptr);
    const TArray<FResultRect> Rects = ResultRects(*Result());
    // Every rectangle, head or tail, is at most the block's 3 x 2 size, so nothing is drawn cell
    // by cell or merged.
    ASSERT_GE(Rects.Num(), 2) << "the head and its tail are fast rectangles";
    for (const FResultRect& Rect : Rects)
    {
        EXPECT_LE(Rect.Rect.Width(), 3);
        EXPECT_LE(Rect.Rect.Height(), 2);
    }
    // The newest tail entry is a position that was drawn, so killing there finds the block and
    // removes it.
    const FIntPoint Drawn = Bouncer->GetBouncers()[0].Tail[0].Location;
    EXPECT_TRUE(Bouncer->KillBouncerAtLocation(Drawn)) << "a drawn position hits the block";
    EXPECT_TRUE(Bouncer->GetBouncers().IsEmpty());
}

TEST_F(DemoObjectsTest, GradientUpPaintsRowsFromItsEndColourDown)
{
    UQVFastGradient* Gradient = NewObject<UQVFastGradient>();
    ASSERT_TRUE(Screen->AddScreenObject(Gradient));
    Gradient->SetGradientType(EQuorvinColorGradient::BlendColors);
    Gradient->SetDirection(EQuorvinDirection::Up);
    Gradient->SetStartColor(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    Gradient->SetEndColor(FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    // 20 x 4 cells.
    Frames(3, FIntPoint(200, 80));
    ASSERT_NE(Result(), nullptr);
    TArray<FResultRect> Strips;
    for (const FResultRect& Rect : ResultRects(*Result()))
    {
        // Keeps only one-row rectangles that span the whole width, so any other rectangles in the
        // result are ignored.
        if (Rect.Rect.X0 == 0 && Rect.Rect.X1 == 20 && Rect.Rect.Height() == 1)
        {
            Strips.Add(Rect);
        }
    }
    ASSERT_EQ(Strips.Num(), 4) << "one strip per row, not one rectangle per cell";
    // Sorted by top row so the checks below do not depend on the order in which the rectangles
    // were emitted.
    Strips.Sort([](const FResultRect& A, const FResultRect& B) { return A.Rect.Y0 < B.Rect.Y0; });
    // t = 1, 0.75, 0.5, 0.25 from the top: blue at the top turning red towards the bottom.
    for (int32 Row = 1; Row < 4; ++Row)
    {
        EXPECT_GT(Strips[Row].Color.R, Strips[Row - 1].Color.R) << Row;
        EXPECT_LT(Strips[Row].Color.B, Strips[Row - 1].Color.B) << Row;
    }
    // FColor channels run from 0 to 255, so a blue above 200 means the top row is close to the
    // pure blue end colour.
    EXPECT_GT(Strips[0].Color.B, 200) << "the top row is (almost) the end colour";
}

// Runs once rightwards and once leftwards on the same screen, each time with a new sweeper.
TEST_F(DemoObjectsTest, SweeperSweepsEveryColumnItCrossedInOneFrame)
{
    for (const EQuorvinDirection Direction : {EQuorvinDirection::Right, EQuorvinDirection::Left})
    {
        SCOPED_TRACE(static_cast<int32>(Direction));
        UQVFadingLineSweeper* Sweeper = NewObject<UQVFadingLineSweeper>();
        ASSERT_TRUE(Screen->AddScreenObject(Sweeper));
        Sweeper->SweepDirection = Direction;
        Sweeper->LineColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
        // A fixed fade of 100 s keeps every swept column lit through the frames the test waits.
        Sweeper->bRandomFadeTime = false;
        Sweeper->MinFadeTime = 100.0f;
        // 180 cells per second at 60 frames per second: three columns a frame.
        Sweeper->SweepSpeed_CellsPerSecond = 180.0f;
        Frame();
        Frame();
        const int32 Line = Sweeper->GetLinePos();
        const int32 Prev = Sweeper->GetPrevLinePos();
        // At 180 cells a second and 60 frames a second the line moves three columns between
        // frames.
        EXPECT_EQ(FMath::Abs(Line - Prev), 3);
        // The renderer shows a frame's result one frame later.
        Frame();
        const FQVRenderData* Data = Result();
        ASSERT_NE(Data, nullptr);
        // Rightwards the newly crossed columns are Prev + 1 to Line; leftwards they are Line to
        // Prev - 1, so a move from 5 to 2 must light columns 2, 3 and 4.
        const int32 First = Direction == EQuorvinDirection::Right ? Prev + 1 : Line;
        const int32 Last = Direction == EQuorvinDirection::Right ? Line : Prev - 1;
        for (int32 Column = First; Column <= Last; ++Column)
        {
            // Checks row 2 of the background: an alpha above 200 means the line colour was laid on
            // that column.
            EXPECT_GT(QVRootScreenTest::BackgroundAt(*Data, Column, 2).A, 200) << "column " << Column << " swept";
        }
        const int32 Beyond = Direction == EQuorvinDirection::Right ? Line + 1 : Line - 1;
        // The column one step past the line must still be transparent, so the sweep stops at Line
        // and does not run on.
        EXPECT_EQ(QVRootScreenTest::BackgroundAt(*Data, Beyond, 2).A, 0) << "the line has not reached " << Beyond;
        // Removes this sweeper and runs a frame so its removal reaches the screen before the next
        // direction starts.
        Sweeper->MakeOrphan();
        Frame();
    }
}

TEST_F(DemoObjectsTest, StarsSpawnAtTheirRateInsideTheRectangle)
{
    // A fixed seed makes the star positions repeat from run to run.
    QVRandom::Seed(7);
    UQVTwinklingStars* Stars = NewObject<UQVTwinklingStars>();
    ASSERT_TRUE(Screen->AddScreenObject(Stars));
    Stars->StarsPerSecond = 10;
    Stars->StarFadeTime = 100.0f;
    Stars->StarChars = TEXT("#");
    // 0.55 s of ticks: five stars.
    Frames(33);
    EXPECT_EQ(Stars->GetStars().Num(), 5);
    for (const FQVTwinklingStar& Star : Stars->GetStars())
    {
        EXPECT_TRUE(FQVIntRect(0, 0, 20, 5).Contains(Star.Location));
        EXPECT_EQ(Star.Glyph, uint32('#')) << "a single star character serves every star";
    }
    // 24 more frames make 57 in all, or 0.95 s, so nine stars.
    Frames(24);
    EXPECT_EQ(Stars->GetStars().Num(), 9) << "ten a second: nine by 0.95 s";
    const FQVRenderData* Data = Result();
    ASSERT_NE(Data, nullptr);
    const FIntPoint Where = Stars->GetStars()[0].Location;
    // The foreground buffer holds four bytes per cell, so the cell's offset is ToIndex times 4 and
    // byte 3 is its alpha.
    const uint8* Foreground = Data->ForegroundColors->GetData() + Data->ForegroundColors->ToIndex(Where) * 4;
    EXPECT_GT(Foreground[3], 0) << "a star is drawn where it lives";
}
