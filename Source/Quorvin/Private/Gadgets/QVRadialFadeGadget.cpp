/*
 * Grows a box centred on StartLocation to Dimensions over ExpansionSpeed seconds, flashing each
 * newly reached cell in a gradient colour that fades out over a random duration. OnTick records
 * each growth step in ReachedRects and queues its new cells in FadeCells; OnRender draws them with
 * falling alpha, drops expired ones and redraws cells still occluded. With bOccludeBeforeFade,
 * ExtraInit first covers the full box in OccludeColor; with bLoop the expansion restarts after
 * LoopDelay.
 */
#include "Gadgets/QVRadialFadeGadget.h"

#include "Filters/QVFilterMath.h"
#include "ScreenObjects/QuorvinScreenObject.h"

namespace
{
/** trunc(Half * Progress) for one dimension, the product in single precision. */
int64 ReachedHalf(int32 Dimension, float Progress)
{
    // Dimension / 2 is integer division first, so 5 and 4 both give half 2; at progress 0.5 that
    // becomes 1.
    return static_cast<int64>(static_cast<float>(Dimension / 2) * Progress);
}

int32 SaturateToInt32(int64 Value)
{
    return static_cast<int32>(FMath::Clamp<int64>(Value, MIN_int32, MAX_int32));
}
} // namespace

FQVIntRect UQVRadialFadeGadget::GetBoxAt(float Progress) const
{
    const int64 HalfX = ReachedHalf(Dimensions.X, Progress);
    const int64 HalfY = ReachedHalf(Dimensions.Y, Progress);
    // An even dimension has no middle cell: the box grows from between two cells.
    const int64 EvenX = Dimensions.X % 2 == 0 ? 1 : 0;
    const int64 EvenY = Dimensions.Y % 2 == 0 ? 1 : 0;
    // E.g. StartLocation X 10 at full progress: width 5 gives X0 8 and X1 13, five cells; width 4
    // gives X0 9 and X1 13, four cells. At progress 0 an even dimension gives an empty box.
    return FQVIntRect(SaturateToInt32(StartLocation.X - HalfX + EvenX), SaturateToInt32(StartLocation.Y - HalfY + EvenY),
                      SaturateToInt32(static_cast<int64>(StartLocation.X) + 1 + HalfX),
                      SaturateToInt32(static_cast<int64>(StartLocation.Y) + 1 + HalfY));
}

void UQVRadialFadeGadget::ExtraInit_Implementation()
{
    Timer = 0.0f;
    UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    if (Owner == nullptr || Dimensions.X < 1 || Dimensions.Y < 1 || !bOccludeBeforeFade)
    {
        return;
    }
    const FQVIntRect Full = GetBoxAt(1.0f);
    // If the full box is already among the reached rectangles, nothing is covered.
    if (ReachedRects.Contains(Full))
    {
        return;
    }
    // Each cell goes into OccludedCells, so OnRender keeps redrawing it, and is also drawn at
    // once.
    for (int32 Y = Full.Y0; Y < Full.Y1; ++Y)
    {
        for (int32 X = Full.X0; X < Full.X1; ++X)
        {
            OccludedCells.Add(FQVCoord(X, Y));
            DrawCell(*Owner, FQVCoord(X, Y), FLinearColor::White, OccludeColor);
        }
    }
}

// Boxes only grow within a pass, so a cell inside any recorded box was queued already.
bool UQVRadialFadeGadget::IsReached(const FQVCoord& Coord) const
{
    for (const FQVIntRect& Rect : ReachedRects)
    {
        if (Rect.Contains(Coord.ToIntPoint()))
        {
            return true;
        }
    }
    return false;
}

bool UQVRadialFadeGadget::OnTick_Implementation(float DeltaTime)
{
    if (OwnerAfterStartDelay(Timer, StartDelay, DeltaTime) == nullptr)
    {
        return false;
    }
    if (Dimensions.X < 1 || Dimensions.Y < 1)
    {
        OnDone();
        return false;
    }
    // Expansion finished and every fade expired: without bLoop the gadget ends; with it, the state
    // is cleared so the box regrows from nothing.
    if (bExpansionDone && FadeCells.Num() == 0)
    {
        if (!bLoop)
        {
            OnDone();
            return false;
        }
        // Every later pass waits LoopDelay.
        Timer = 0.0f;
        bExpansionDone = false;
        ReachedRects.Empty();
        StartDelay = LoopDelay;
        return false;
    }
    // ExpansionSpeed is raised to at least 0.01 s, writing the field, so the division cannot be by
    // zero; e.g. 2 s in with ExpansionSpeed 4 gives progress 0.5.
    ExpansionSpeed = FMath::Max(ExpansionSpeed, 0.01f);
    const float Progress = FMath::Clamp((Timer - StartDelay) / ExpansionSpeed, 0.0f, 1.0f);
    // One step of the expansion per tick: the progress only moves between ticks.
    if (!bExpansionDone)
    {
        const FQVIntRect Box = GetBoxAt(Progress);
        // A tick whose progress gives a box already recorded adds nothing; only growth queues new
        // cells.
        if (!ReachedRects.Contains(Box))
        {
            // Cells added in one step share the colour at this progress along the gradient, so
            // later rings take colours further along it.
            const FLinearColor Color = QVFilterMath::GradientColor(ColorMode, StartColor, EndColor, Progress);
            for (int32 Y = Box.Y0; Y < Box.Y1; ++Y)
            {
                for (int32 X = Box.X0; X < Box.X1; ++X)
                {
                    // Skipping cells of earlier boxes queues each cell once per pass.
                    if (IsReached(FQVCoord(X, Y)))
                    {
                        continue;
                    }
                    FQVRadialFadeCell& Cell = FadeCells.AddDefaulted_GetRef();
                    Cell.Coord = FQVCoord(X, Y);
                    const float Shortest = static_cast<float>(CellDurationRange.X);
                    const float Longest = static_cast<float>(CellDurationRange.Y);
                    // Duration lies between the two ends of CellDurationRange and is at least
                    // 0.001 s, so OnRender never divides by zero; e.g. range 1..3 and a draw of
                    // 0.25 give 1.5 s.
                    Cell.Duration = FMath::Max(Shortest + QVFilterMath::RandomUnit() * (Longest - Shortest), 0.001f);
                    Cell.Age = 0.0f;
                    Cell.Color = Color;
                }
            }
            ReachedRects.Add(Box);
        }
        bExpansionDone = Progress >= 1.0f;
    }
    for (FQVRadialFadeCell& Cell : FadeCells)
    {
        Cell.Age += DeltaTime;
    }
    // True while any cell is still fading.
    return FadeCells.Num() > 0;
}

void UQVRadialFadeGadget::OnRender_Implementation()
{
    UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    if (Owner == nullptr)
    {
        return;
    }
    // Walking backwards keeps RemoveAt from skipping an element; the cell is copied because the
    // removal would leave a reference to it dangling.
    for (int32 Index = FadeCells.Num() - 1; Index >= 0; --Index)
    {
        const FQVRadialFadeCell Cell = FadeCells[Index];
        FLinearColor Color = Cell.Color;
        // A cell drawn in the tick it outlived its duration is fully faded, never below.
        Color.A = FMath::Max(1.0f - Cell.Age / Cell.Duration, 0.0f);
        DrawCell(*Owner, Cell.Coord, FLinearColor::Transparent, Color);
        if (Cell.Duration <= Cell.Age)
        {
            FadeCells.RemoveAt(Index);
        }
        // A cell that has been drawn by its fade is no longer redrawn as occluded.
        if (bOccludeBeforeFade)
        {
            OccludedCells.Remove(Cell.Coord);
        }
    }
    if (bOccludeBeforeFade)
    {
        // Cells the expansion has not reached yet are covered again on each render.
        for (const FQVCoord& Coord : OccludedCells)
        {
            DrawCell(*Owner, Coord, FLinearColor::Transparent, OccludeColor);
        }
    }
}

void UQVRadialFadeGadget::DrawCell(UQuorvinScreenObject& Owner, const FQVCoord& Coord, const FLinearColor& Foreground,
                                   const FLinearColor& Background) const
{
    // A glyph-less cell in the given colours, drawn by the owner (so it carries the owner's identifier).
    FQuorvinStringStyle Style;
    Style.bUseCustomColors = true;
    Style.ForegroundColor = Foreground;
    Style.BackgroundColor = Background;
    Owner.SetCell(0, Style, Coord, ZIndex, false);
}
