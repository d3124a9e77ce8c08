// Master screens drawn on several threads at once share the bent scan-line covers kept for their
// look: one thread may read a row another is writing, and more looks than are kept evict covers
// that a draw still uses. Every picture must still be the one worked out afresh.

#include "HAL/PlatformTime.h"
#include "Support/RenderRandomDraws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace QVRandomDraws;

TEST(RenderMasterCoversThread, DrawsOfOneAndOfOtherLooksAtOnceGiveTheFreshPictures)
{
    FScopedTestClock Clock([] { return 31.25; });
    const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(EKind::ScreenMaster);
    // Six looks (more than are kept), on targets wider than one span of the kernel.
    constexpr int32 NumLooks = 6;
    std::vector<FDrawSetup> Draws;
    std::vector<TArray<FLinearColor>> Fresh;
    std::vector<FMaterialShadeContext> Contexts;
    for (int32 Look = 0; Look < NumLooks; ++Look)
    {
        Draws.push_back(MasterScreenWithEveryEffect(100u + Look, 264, 20 + Look, 0.2f + 0.05f * Look, 1.0f + Look % 3, 1.0f + Look % 2));
        Draws.back().Scalar(TEXT("ScanLinesOpacity"), 1.0f);
        Fresh.push_back(ShadeInTwoPieces(Draws.back(), Fast));
    }
    for (const FDrawSetup& Draw : Draws)
    {
        // One context per look, shared by the threads as the canvas shares a draw's.
        Contexts.push_back(Draw.Prepared(Fast));
    }
    std::atomic<int32> NumReady{0};
    std::atomic<int32> NumWrong{0};
    auto Work = [&](int32 Thread) {
        ++NumReady;
        while (NumReady.load() < 2)
        {
            std::this_thread::yield();
        }
        for (int32 Round = 0; Round < 3; ++Round)
        for (int32 Step = 0; Step < NumLooks; ++Step)
        {
            // The threads meet on the same look in round 0 and go opposite ways after.
            const int32 Look = Round == 0 || Thread == 0 ? Step : NumLooks - 1 - Step;
            const FDrawSetup& Draw = Draws[Look];
            TArray<FLinearColor> Pixels;
            Pixels.SetNumZeroed(Draw.TargetX * Draw.TargetY);
            for (int32 Y = 0; Y < Draw.TargetY; ++Y)
            {
                Fast.Kernel(Contexts[Look], Y, 0, Draw.TargetX, Pixels.GetData() + int64(Y) * Draw.TargetX);
            }
            NumWrong += SameBits(Pixels, Fresh[Look]) ? 0 : 1;
        }
    };
    std::thread Other(Work, 1);
    Work(0);
    Other.join();
    EXPECT_EQ(NumWrong.load(), 0);
}
