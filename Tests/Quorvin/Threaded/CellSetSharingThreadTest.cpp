// The cells of one state of the cell data are fetched once and kept for the next draws, in one
// slot shared by every thread that draws. Threads drawing other data, threads drawing the same data
// (one without the wide kernels' table, one with it, so the table is built late on a shared set),
// each replacing the kept cells that the others still read: every draw still gives the picture it
// gives alone, and the threads' touches of the shared cells are ordered (ThreadSanitizer).

#include "HAL/PlatformTime.h"
#include "Support/RenderRandomDraws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using namespace QVRandomDraws;

/** A draw with the pictures of its fast and reference kernels, shaded by one thread alone. */
struct FExpectedDraw
{
    FExpectedDraw(EKind InKind, uint32 Seed) : Kind(InKind), Draw(RandomDraw(InKind, Seed))
    {
        // One grid size and one set of switches for every draw: only the data (the textures'
        // contents) tells two draws' cells apart.
        Draw.Scalar(TEXT("bAnyCells"), 1.0f);
        Draw.Scalar(TEXT("bAnyRectangles"), 1.0f);
        Draw.Scalar(TEXT("bTextureRectangles"), 0.0f);
        Draw.Scalar(TEXT("NumRectangles"), 2.0f);
        Draw.Vector(TEXT("TermSize"), FLinearColor(6.0f, 4.0f, 0.0f));
        Fast = Draw.Shade(QVMaterialKernels::Fast(Kind));
        Reference = Draw.Shade(QVMaterialKernels::Reference(Kind));
    }

    EKind Kind;
    FDrawSetup Draw;
    TArray<FLinearColor> Fast;
    TArray<FLinearColor> Reference;
};
} // namespace

TEST(CellSetSharingThreadTest, DrawsOnManyThreadsShareTheKeptCellsWithoutSeeingEachOthersData)
{
    FScopedTestClock Clock([] { return 41.25; });
    const EKind Kinds[] = {EKind::Cells, EKind::Afterimage, EKind::ScreenMaster, EKind::OpacityMask};
    // Draws of their own for two threads, and draws both of the last two threads shade.
    std::vector<std::vector<FExpectedDraw>> Own(2);
    std::vector<FExpectedDraw> Shared;
    uint32 Seed = 7;
    for (const EKind Kind : Kinds)
    {
        for (std::vector<FExpectedDraw>& Draws : Own)
        {
            Draws.emplace_back(Kind, Seed++ * 613u);
        }
        Shared.emplace_back(Kind, Seed++ * 613u);
    }

    constexpr int32 Rounds = 12;
    std::atomic<int32> Mismatches{0};
    const auto Check = [&Mismatches](const TArray<FLinearColor>& Expected, const TArray<FLinearColor>& Actual) {
        Mismatches.fetch_add(SameBits(Expected, Actual) ? 0 : 1);
    };
    std::vector<std::thread> Threads;
    for (std::vector<FExpectedDraw>& Draws : Own)
    {
        Threads.emplace_back([&Draws, &Check] {
            for (int32 Round = 0; Round < Rounds; ++Round)
            {
                for (const FExpectedDraw& Expected : Draws)
                {
                    Check(Expected.Fast, Expected.Draw.Shade(QVMaterialKernels::Fast(Expected.Kind)));
                }
            }
        });
    }
    for (const bool bReferenceFirst : {true, false})
    {
        Threads.emplace_back([&Shared, &Check, bReferenceFirst] {
            for (int32 Round = 0; Round < Rounds; ++Round)
            {
                for (const FExpectedDraw& Expected : Shared)
                {
                    // One thread fetches the shared data's cells without the table first, the other
                    // with it: whichever set is kept, the table is there when it is read.
                    const TArray<FLinearColor> First = Expected.Draw.Shade(bReferenceFirst ? QVMaterialKernels::Reference(Expected.Kind)
                                                                                           : QVMaterialKernels::Fast(Expected.Kind));
                    const TArray<FLinearColor> Second = Expected.Draw.Shade(bReferenceFirst ? QVMaterialKernels::Fast(Expected.Kind)
                                                                                            : QVMaterialKernels::Reference(Expected.Kind));
                    Check(bReferenceFirst ? Expected.Reference : Expected.Fast, First);
                    Check(bReferenceFirst ? Expected.Fast : Expected.Reference, Second);
                }
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    EXPECT_EQ(Mismatches.load(), 0);
}
