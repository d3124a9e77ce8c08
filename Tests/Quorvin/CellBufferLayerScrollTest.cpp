// A layer that scrolls (its offset moved a row at a time, now and then back into its history and
// down again) between flattens: the positions it marks cover every cell that changed, so that a
// flatten of the marks draws exactly what a full redraw draws; and every cell written, the
// scrolled-off ones included, reads back where it was written.

#include "CellBuffer/QVPixelBuffer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace QVCellBufferTest;

namespace
{
constexpr int32 Width = 16;
constexpr int32 Height = 6;

uint32 NextRandom(uint32& State)
{
    State = State * 1664525u + 1013904223u;
    return State >> 8;
}

struct FScrollCase
{
    const char* Name;
    /** The layer's draw rect and clip; the whole terminal when empty. */
    FQVIntRect DrawRect;
    FQVIntRect ClippedDrawRect;
    /** A second layer below the scrolling one, holding a cursor cell that moves about. */
    bool bSubLayer;
};

/** A rig with the scrolling overwrite layer of Case (and its sub-layer). */
struct FScrollSide
{
    explicit FScrollSide(const FScrollCase& Case) : Rig(Width, Height, true)
    {
        FQVCellBufLayerSettings Settings = OpenSettings(Width, Height, EQuorvinLayerWriteMode::Overwrite);
        if (Case.DrawRect.Width() > 0)
        {
            Settings.DrawRect = Case.DrawRect;
            Settings.ClippedDrawRect = Case.ClippedDrawRect;
        }
        Layer = Rig.Buffer.GetOrCreateLayer(Chain({{1, 0}}), Settings);
        Layer->ApplyLayerSettings(Settings, 1, true);
        if (Case.bSubLayer)
        {
            Cursor = Rig.Layer(Chain({{1, 0}, {2, 0}}), 1, EQuorvinLayerWriteMode::Overwrite);
        }
    }

    FQVCellBufferRig Rig;
    FQVCellBufLayerBase* Layer = nullptr;
    FQVCellBufLayerBase* Cursor = nullptr;
};

void ExpectSamePixels(const FQuorvinCellBuffer& A, const FQuorvinCellBuffer& B, const char* Where)
{
    EXPECT_TRUE(SamePixels(*A.BackgroundColors, *B.BackgroundColors)) << Where;
    EXPECT_TRUE(SamePixels(*A.ForegroundColors, *B.ForegroundColors)) << Where;
    EXPECT_TRUE(SamePixels(*A.ExtraCellData, *B.ExtraCellData)) << Where;
    EXPECT_TRUE(SamePixels(*A.GlyphHeaders, *B.GlyphHeaders)) << Where;
    EXPECT_TRUE(SamePixels(*A.GlyphCoords, *B.GlyphCoords)) << Where;
}
} // namespace

TEST(CellBufferLayerScroll, MarksCoverEveryChangedCellAndScrolledCellsReadBack)
{
    const FScrollCase Cases[] = {
        {"the whole terminal", FQVIntRect(), FQVIntRect(), false},
        {"the whole terminal with a sub-layer", FQVIntRect(), FQVIntRect(), true},
        {"a clipped draw rect", FQVIntRect(2, 1, 14, 6), FQVIntRect(3, 1, 13, 5), false},
        {"a clipped draw rect with a sub-layer", FQVIntRect(2, 1, 14, 6), FQVIntRect(3, 1, 13, 5), true},
    };
    for (const FScrollCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Incremental flattens only what was marked; Reference redraws everything every frame.
        FScrollSide Incremental(Case);
        FScrollSide Reference(Case);
        const FQVIntRect Area = Case.DrawRect.Width() > 0 ? Case.ClippedDrawRect : FQVIntRect(0, 0, Width, Height);
        // Layer position -> glyph of every cell written to the scrolling layer.
        std::map<std::pair<int32, int32>, int32> Written;
        uint32 State = 99;
        int32 ScrolledBack = 0;
        for (int32 Frame = 0; Frame < 400; ++Frame)
        {
            const int32 NumSteps = 1 + static_cast<int32>(NextRandom(State) % 8);
            for (int32 Step = 0; Step < NumSteps; ++Step)
            {
                const uint32 Action = NextRandom(State) % 100;
                if (Action < 55 && ScrolledBack == 0)
                {
                    // A line of any length on the area's last row, then the scroll that makes room.
                    const int32 Length = static_cast<int32>(NextRandom(State) % (Area.Width() + 1));
                    const int32 Glyph = 'A' + static_cast<int32>(NextRandom(State) % 26);
                    for (int32 X = 0; X < Length; ++X)
                    {
                        const FQuorvinCell Cell = MakeCell(Glyph, FLinearColor(0.1f * (X % 8), 0.2f, 0.3f, 1.0f), FLinearColor::White);
                        const FIntPoint At(Area.X0 + X, Area.Y1 - 1);
                        EXPECT_TRUE(Incremental.Rig.Put(Incremental.Layer, At.X, At.Y, Cell));
                        Reference.Rig.Put(Reference.Layer, At.X, At.Y, Cell);
                        const FIntPoint Local = Incremental.Layer->ToLocal(At);
                        Written[{Local.X, Local.Y}] = Glyph;
                    }
                    Incremental.Layer->AddOffset(FIntPoint(0, -1));
                    Reference.Layer->AddOffset(FIntPoint(0, -1));
                }
                else if (Action < 65)
                {
                    // Back into the history, or down to the newest rows again.
                    const int32 Rows = ScrolledBack > 0 ? -ScrolledBack : 1 + static_cast<int32>(NextRandom(State) % (2 * Height));
                    ScrolledBack += Rows;
                    const FIntPoint NewOffset = Incremental.Layer->Offset + FIntPoint(0, Rows);
                    Incremental.Layer->SetOffset(NewOffset);
                    Reference.Layer->SetOffset(NewOffset);
                }
                else if (Action < 75)
                {
                    // An erase somewhere in the area.
                    const FIntPoint At(Area.X0 + static_cast<int32>(NextRandom(State) % Area.Width()),
                                       Area.Y0 + static_cast<int32>(NextRandom(State) % Area.Height()));
                    FQuorvinCell Empty;
                    Empty.bEmpty = true;
                    Incremental.Rig.Put(Incremental.Layer, At.X, At.Y, Empty);
                    Reference.Rig.Put(Reference.Layer, At.X, At.Y, Empty);
                    const FIntPoint Local = Incremental.Layer->ToLocal(At);
                    Written.erase({Local.X, Local.Y});
                }
                else if (Incremental.Cursor)
                {
                    // The cursor moves: its old cell goes, a new one comes.
                    const FIntPoint At(static_cast<int32>(NextRandom(State) % Width), static_cast<int32>(NextRandom(State) % Height));
                    for (FScrollSide* Side : {&Incremental, &Reference})
                    {
                        Side->Cursor->Clear();
                        Side->Rig.Put(Side->Cursor, At.X, At.Y, MakeCell('_', FLinearColor::Transparent, FLinearColor::Green, 5));
                    }
                }
            }
            Incremental.Rig.Buffer.Flatten();
            Reference.Rig.Buffer.MarkAllDirty();
            Reference.Rig.Buffer.Flatten();
            ExpectSamePixels(Incremental.Rig.Buffer, Reference.Rig.Buffer, "after a frame");
            if (HasFailure())
            {
                FAIL() << "frame " << Frame;
            }
        }

        // Every cell written reads back at its layer position, the scrolled-off history included.
        const FQVCellBufMultiLayer* Multi = static_cast<const FQVCellBufMultiLayer*>(Incremental.Layer);
        EXPECT_EQ(Multi->GetOccupiedPositions().Num(), static_cast<int32>(Written.size()));
        int32 InHistory = 0;
        for (const auto& [Local, Glyph] : Written)
        {
            const FIntPoint At = FIntPoint(Local.first, Local.second) + Incremental.Layer->GetOffset();
            InHistory += At.Y < 0 ? 1 : 0;
            const FQuorvinCell* Cell = Incremental.Layer->GetCell(At, false);
            ASSERT_NE(Cell, nullptr) << Local.first << "," << Local.second;
            EXPECT_EQ(Cell->Glyph, Glyph) << Local.first << "," << Local.second;
        }
        EXPECT_GT(InHistory, 100) << "most lines were scrolled off";
    }
}
