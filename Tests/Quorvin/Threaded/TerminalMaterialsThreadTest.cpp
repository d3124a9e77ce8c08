// The terminal materials' kept lookups: the game thread keeps what it found for a path until the
// content mount's assets change. A path that comes to serve another material (registered on any
// thread) while the game thread looks it up must not leave it keeping the material served before.

#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Rendering/QVTerminalMaterials.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(TerminalMaterialsThread, ALookupThatMeetsARegistrationKeepsNothingStale)
{
    // Another thread registers the cells' path again and again, in bursts, each ending on the
    // material it did not start with; after each burst the game thread, which looked the path up
    // all through it, must find what the path serves now. A registration that falls between the
    // lookup and the reading of the assets' serial is rare: many bursts give it chances.
    const TCHAR* const Path = QVTerminalMaterials::CellsPath;
    UMaterial* const Original = QVTerminalMaterials::Get(Path);
    ASSERT_NE(Original, nullptr);
    UMaterial* const Other = UMaterial::RegisterMaterial(TEXT("/Quorvin/Materials/M_LookupRaceTest.M_LookupRaceTest"), Original->Kernel, Original->Prepare);
    ASSERT_NE(Other, nullptr);
    constexpr int32 NumBursts = 6000;
    std::atomic<int32> Burst{0};
    std::atomic<int32> Checked{0};
    std::thread Writer([&] {
        for (int32 Round = 0; Round < NumBursts; ++Round)
        {
            for (int32 Step = 0; Step < 3; ++Step)
            {
                FContentMount::RegisterAsset(Path, (Round + Step) % 2 == 0 ? Other : Original);
            }
            Burst.store(Round + 1);
            while (Checked.load() < Round + 1)
            {
                std::this_thread::yield();
            }
        }
    });
    int32 NumStale = 0;
    for (int32 Seen = 0; Seen < NumBursts;)
    {
        QVTerminalMaterials::Get(Path);
        if (Burst.load() > Seen)
        {
            // The burst is over: what this thread finds now must be what is served.
            NumStale += QVTerminalMaterials::Get(Path) == FContentMount::FindRegisteredAsset(Path) ? 0 : 1;
            ++Seen;
            Checked.store(Seen);
        }
    }
    Writer.join();
    FContentMount::RegisterAsset(Path, Original);
    EXPECT_EQ(NumStale, 0);
}
