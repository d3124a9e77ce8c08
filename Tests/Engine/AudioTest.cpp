// Sound through SDL2's audio: a sound cue loaded from a WAV file under Content, played by a 2D
// audio component on the device (SDL's dummy driver where no sound device exists). The mixer
// runs on SDL's audio thread, so the tests wait for what it reports, never for a time.

#include "AudioDevice.h"
#include "Async/TaskGraphInterfaces.h"
#include "Components/AudioComponent.h"
#include "Engine/AssetLoading.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "Kismet/GameplayStatics.h"
#include "Sound/SoundCue.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
const TCHAR* BlipPath = TEXT("/Quorvin/Sounds/SC_QuorvinBlip.SC_QuorvinBlip");

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        World = UWorld::CreateWorld(EWorldType::Game);
        Blip = LoadObject<USoundCue>(nullptr, BlipPath);
        ASSERT_NE(Blip, nullptr);
    }
    void TearDown() override
    {
        World->DestroyWorld();
        Loop.Exit();
    }
    // Pumps game-thread tasks until Condition holds; false when it never does within a minute, a
    // bound that only catches a hang.
    template <typename ConditionType>
    bool PumpUntil(ConditionType&& Condition)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < Deadline)
        {
            FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
            if (Condition())
            {
                return true;
            }
            std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    USoundCue* Blip = nullptr;
};
} // namespace

TEST_F(AudioTest, TheBlipCueHoldsItsWaveInTheMixingFormat)
{
    ASSERT_TRUE(Blip->GetWaveData().IsValid());
    // 35 ms of 22050 Hz mono, resampled to the device's 48 kHz stereo.
    EXPECT_NEAR(Blip->GetDuration(), 0.035f, 0.002f);
    EXPECT_EQ(Blip->GetWaveData()->Samples.Num() % FSoundWaveData::NumChannels, 0);
    EXPECT_FALSE(Blip->IsLooping());
    float Peak = 0.0f;
    for (float Sample : Blip->GetWaveData()->Samples)
    {
        Peak = FMath::Max(Peak, FMath::Abs(Sample));
    }
    EXPECT_GT(Peak, 0.1f) << "the blip is audible";
}

TEST_F(AudioTest, ABadCueOrWaveIsReported)
{
    USoundCue* Cue = NewObject<USoundCue>();
    FString Error;
    EXPECT_FALSE(Cue->LoadFromJsonString(TEXT("{\"Wave\": 3}"), FContentMount::GetContentDir(), Error));
    EXPECT_FALSE(Error.IsEmpty());
    EXPECT_FALSE(Cue->LoadFromJsonString(TEXT("{\"Wave\": \"NoSuch.wav\"}"), FContentMount::GetContentDir(), Error));
    EXPECT_TRUE(Error.Contains(TEXT("NoSuch.wav"))) << Error.ToUTF8();
}

TEST_F(AudioTest, A2DSoundPlaysThroughTheDeviceAndDestroysItselfWhenDone)
{
    EXPECT_EQ(UGameplayStatics::CreateSound2D(World, nullptr), nullptr) << "no sound, no component";
    EXPECT_EQ(UGameplayStatics::CreateSound2D(nullptr, Blip), nullptr) << "no world, no component";

    UAudioComponent* Component = UGameplayStatics::CreateSound2D(World, Blip, 1.0f, 1.0f, 0.0f, nullptr, false, true);
    ASSERT_NE(Component, nullptr);
    ASSERT_NE(FAudioDevice::Get(), nullptr) << "SDL audio opened (the dummy driver at least)";
    EXPECT_FALSE(FAudioDevice::Get()->GetDriverName().IsEmpty());
    EXPECT_FALSE(Component->IsPlaying()) << "made, not started";

    TWeakObjectPtr<UAudioComponent> Weak(Component);
    Component->Play(0.0f);
    EXPECT_TRUE(Component->IsPlaying());
    ASSERT_TRUE(PumpUntil([&] { return !Weak.IsValid() || Weak->IsBeingDestroyed(); }))
        << "the mixer finishes the blip and the component ends itself";
}

TEST_F(AudioTest, ALoopingSoundPlaysUntilStopped)
{
    USoundCue* Loop = NewObject<USoundCue>();
    Loop->SetWaveData(Blip->GetWaveData(), true);
    UAudioComponent* Component = UGameplayStatics::CreateSound2D(World, Loop, 1.0f, 1.0f, 0.0f, nullptr, false, false);
    ASSERT_NE(Component, nullptr);
    Component->AddToRoot();
    Component->Play(0.0f);
    const int32 BlipFrames = Blip->GetWaveData()->NumFrames();
    // Wait until the mixer has gone round the loop more than once: a one-shot would have ended.
    FAudioDevice* Device = FAudioDevice::Get();
    ASSERT_NE(Device, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !Component->IsPlaying() || Component->GetFramesPlayed() > 2 * BlipFrames; }));
    EXPECT_EQ(Device->GetNumActiveVoices(), 1);
    EXPECT_TRUE(Component->IsPlaying()) << "still playing after two lengths of its wave";
    Component->Stop();
    EXPECT_FALSE(Component->IsPlaying());
    Component->RemoveFromRoot();
}
