// Cell draws keep their per-draw memory (the cell grid and the cell table) in one pool shared by
// every thread: draws of grids of many sizes, ending on several threads at once, must each shade
// the very picture they shade alone (ThreadSanitizer checks the pool's hand-offs).

#include "HAL/PlatformTime.h"
#include "Rendering/QVMaterialKernels.h"
#include "Support/RenderRandomDraws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace QVRandomDraws;

TEST(CellDrawMemoryThreads, DrawsOfChangingGridsOnSeveralThreadsShadeAsTheyDoAlone)
{
    FScopedTestClock Clock([] { return 512.25; });
    const EKind Kinds[] = {EKind::Cells, EKind::OpacityMask, EKind::Afterimage};
    // Draws of grids from 6 to 112 cells on targets of many sizes, shaded first one at a time.
    std::vector<FDrawSetup> Draws;
    std::vector<QVMaterialKernels::FKernels> Kernels;
    std::vector<TArray<FLinearColor>> Expected;
    for (uint32 Seed = 1; Seed <= 24; ++Seed)
    {
        const EKind Kind = Kinds[Seed % 3];
        Draws.push_back(RandomDraw(Kind, Seed * 40503u));
        Kernels.push_back(QVMaterialKernels::Fast(Kind));
        Expected.push_back(Draws.back().Shade(Kernels.back()));
    }
    constexpr int32 NumThreads = 4;
    constexpr int32 Rounds = 6;
    std::atomic<int32> NumDifferent{0};
    std::vector<std::thread> Threads;
    for (int32 Thread = 0; Thread < NumThreads; ++Thread)
    {
        Threads.emplace_back([&, Thread] {
            for (int32 Round = 0; Round < Rounds; ++Round)
            for (size_t Index = 0; Index < Draws.size(); ++Index)
            {
                // Each thread walks the draws from another place, so grid sizes change all the time.
                const size_t Pick = (Index * 7 + Thread * 5 + Round) % Draws.size();
                const TArray<FLinearColor> Shaded = Draws[Pick].Shade(Kernels[Pick]);
                const TArray<FLinearColor>& Alone = Expected[Pick];
                const bool bSame = Shaded.Num() == Alone.Num() && std::memcmp(Shaded.GetData(), Alone.GetData(), Alone.Num() * sizeof(FLinearColor)) == 0;
                NumDifferent += bSame ? 0 : 1;
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    EXPECT_EQ(NumDifferent.load(), 0);
}
