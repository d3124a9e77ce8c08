// What the host writes of a terminal shows every frame drawn before it, also when the terminal's
// worker fell behind (a busy machine): such a worker takes several frames at once, drops the older
// ones' drawing and applies the newest, and the screen draws its whole tree again a frame later.
// Here the host's own terminal, in this process, has its worker held inside one iteration while
// the demonstration scene moves its focus twice; the worker is let go as the host writes the cells.
// A replay's terminal, held the same way, shows that a replay waits for its worker as it reads.

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CoreGlobals.h"
#include "EngineLoop.h"
#include "Engine/AssetLoading.h"
#include "Framework/Application/SlateApplication.h"
#include "HostFrameWaits.h"
#include "HostPictures.h"
#include "HostProcess.h"
#include "HostReplay.h"
#include "HostReplayFile.h"
#include "HostReplayScreen.h"
#include "HostScene.h"
#include "HostTerminalScene.h"
#include "ScreenObjects/QVScreenWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Where the worker waits: it says when it is in, and goes on once the test opens. */
struct FWorkerGate
{
    std::mutex Mutex;
    std::condition_variable Changed;
    bool bEntered = false;
    bool bOpen = false;

    void EnterAndWait()
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        bEntered = true;
        Changed.notify_all();
        Changed.wait(Lock, [this] { return bOpen; });
    }

    /** Waits until the worker is in; the limit only keeps a fault from hanging the run. */
    bool WaitUntilEntered()
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        return Changed.wait_for(Lock, std::chrono::seconds(120), [this] { return bEntered; });
    }

    void Open()
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        bOpen = true;
        Changed.notify_all();
    }
};

/** A request that targets no layer and holds the worker in the iteration that applies it. */
class FHoldingPayload : public FQVCellBufferPayload
{
public:
    explicit FHoldingPayload(std::shared_ptr<FWorkerGate> InGate)
        : Gate(MoveTemp(InGate))
    {
        bDiscardIfLate = false;
        bCreateLayer = false;
    }

    void OnLayerMissing(FQuorvinCellBuffer&) override { Gate->EnterAndWait(); }
    TSharedPtr<FQVCellBufferPayload> Clone() const override { return MakeShared<FHoldingPayload>(*this); }
    bool LendsFilterPayloads() const override { return false; }

private:
    std::shared_ptr<FWorkerGate> Gate;
};

/** The host's terminal in this process, with a gate to hold its worker. */
class HostHeldSceneTest : public testing::Test
{
protected:
    /** Starts the engine and the terminal the host makes (bDemoScene and ScreenClass as it takes them). */
    void StartScene(bool bDemoScene, UClass* ScreenClass)
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
        Scene = MakeUnique<FHostScene>(800, 480, nullptr, true, bDemoScene, TArray<FString>(), ScreenClass);
        ASSERT_TRUE(Scene->Terminal.IsValid()) << TCHAR_TO_UTF8(*Scene->TerminalError);
    }

    void TearDown() override
    {
        // A worker still held (a test that failed early) is let go before it is stopped.
        Gate->Open();
        Scene.Reset();
        FContentMount::ForgetLoadedAssets();
        Loop.Exit();
    }

    /** A frame in which no time passes, as the host runs while it waits for the terminal. */
    void HeldFrame()
    {
        Scene->Terminal->SetTimeHeld(true);
        FSlateApplication::Get().Tick(0.0f);
        Scene->Terminal->SetTimeHeld(false);
        Loop.Tick(0.0f);
    }

    FEngineLoop Loop;
    TUniquePtr<FHostScene> Scene;
    std::shared_ptr<FWorkerGate> Gate = std::make_shared<FWorkerGate>();
};

class HostHeldWorkerTest : public HostHeldSceneTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartScene(true, nullptr));
        Terminal = Scene->Terminal.Get();
        Screen = Terminal->GetScreen();
        ASSERT_NE(Screen, nullptr);
    }

    /** A frame of the run: Slate ticks the terminal's widget, then the engine. */
    void TimedFrame()
    {
        FSlateApplication::Get().Tick(1.0f / 60.0f);
        Loop.Tick(1.0f / 60.0f);
    }

    /**
     * Holds the worker inside one iteration while the scene moves its focus twice, in two frames
     * the worker falls behind on; the worker is still held on return.
     */
    void FallBehindOnTwoFrames()
    {
        ASSERT_TRUE(FramesUntilSteady([this] { HeldFrame(); },
                                      [this] { return IsFontApplied(*Screen) && Screen->GetWorker()->IsIdle(); }));
        ASSERT_EQ(Screen->GetFocusedBoxIndex(), 0);
        Screen->GetWorker()->EnqueuePayload(MakeShared<FHoldingPayload>(Gate));
        HeldFrame();
        ASSERT_TRUE(Gate->WaitUntilEntered());
        Screen->FocusBox(1);
        TimedFrame();
        Screen->FocusBox(2);
        TimedFrame();
    }

    /** The cells the host writes with --cells-out alone, row by row. */
    std::vector<std::vector<int>> WriteCellsAlone()
    {
        FHostPictureRequest Request;
        Request.CellsOutPath = FString(Path.c_str());
        EXPECT_TRUE(WriteHostTerminalPictures(*Terminal, Request, [this] { HeldFrame(); }, [] {}));
        const std::vector<std::vector<int>> Rows = ReadCellGlyphRows(FTestProcess::ReadFile(Path));
        std::remove(Path.c_str());
        return Rows;
    }

    FHostTerminal* Terminal = nullptr;
    UQuorvinHostTerminalScreen* Screen = nullptr;
    const std::string Path = testing::TempDir() + "qvheld_" + std::to_string(getpid()) + ".json";
};

std::string RowText(const std::vector<int>& Row)
{
    std::string Text;
    for (const int Code : Row)
    {
        Text += Code >= 32 && Code < 127 ? static_cast<char>(Code) : '?';
    }
    return Text;
}
} // namespace

TEST_F(HostHeldWorkerTest, CellsWrittenAloneShowEveryFrameTheWorkerFellBehindOn)
{
    // Two frames the held worker falls behind on: the focus leaves the first box, then the second.
    ASSERT_NO_FATAL_FAILURE(FallBehindOnTwoFrames());
    Gate->Open();

    const std::vector<std::vector<int>> Rows = WriteCellsAlone();
    const FIntPoint Size(Screen->GetTermWidth(), Screen->GetTermHeight());
    ASSERT_EQ(static_cast<int>(Rows.size()), Size.Y);
    const auto Corner = [&Rows, &Size](int32 Box)
    {
        const FQVIntRect Rect = UQuorvinHostTerminalScreen::BoxRect(Box, Size);
        return Rows[Rect.Y0][Rect.X0];
    };
    EXPECT_NE(RowText(Rows.back()).find("FOCUS: LINK"), std::string::npos) << RowText(Rows.back());
    // Only the focused box has the heavy frame: the first box lost it in the frame the worker
    // dropped, and shows that too.
    EXPECT_EQ(Corner(0), Corner(1)) << "the first box still shows the focus\n" << RowText(Rows[UQuorvinHostTerminalScreen::BoxRect(0, Size).Y0]);
    EXPECT_NE(Corner(2), Corner(1));
}

// A worker that took every payload queued may still owe a drawing: the one it dropped as late,
// which the screen draws again only in its next frame. Until then it has not caught up.
TEST_F(HostHeldWorkerTest, AWorkerOwingADroppedDrawingHasNotCaughtUp)
{
    ASSERT_NO_FATAL_FAILURE(FallBehindOnTwoFrames());
    const TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker();
    Gate->Open();
    // No frame runs meanwhile: nothing takes the worker's request to draw again. (The limit only
    // keeps a fault from hanging the run.)
    const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Worker->GetNumQueuedPayloads() > 0 && std::chrono::steady_clock::now() < Limit)
    {
        std::this_thread::yield();
    }
    ASSERT_EQ(Worker->GetNumQueuedPayloads(), 0);
    ASSERT_GT(Worker->GetNumRedrawRequests(), 0) << "the older frame's drawing was dropped";
    EXPECT_FALSE(HasWorkerCaughtUp(*Screen));
    EXPECT_TRUE(FramesUntilCaughtUp(*Screen, [this] { HeldFrame(); }));
}

// The picture is settled while the held worker is still behind, and something is drawn in the
// settling's first frame (a program's output arrives): once let go, the worker takes that frame
// with the two it fell behind on, drops the older ones' drawing and applies the newest, which is of
// the settling. The screen draws everything again in the next frame, and the worker is held inside
// that frame until it ends, as a busy machine may: an image settled on the frame before it would
// still show the first box focused. The picture written must be the one the terminal shows once it
// has nothing left to draw.
TEST_F(HostHeldWorkerTest, PictureSettledBehindAWorkerShowsEveryFrame)
{
    ASSERT_NO_FATAL_FAILURE(FallBehindOnTwoFrames());
    const TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker();
    const std::shared_ptr<FWorkerGate> RedrawGate = std::make_shared<FWorkerGate>();
    int32 NumFrames = 0;
    const auto Frame = [this, &Worker, &RedrawGate, &NumFrames]
    {
        ++NumFrames;
        if (NumFrames == 1)
        {
            Screen->GetBox(2)->MarkRenderDirty();
            HeldFrame();
            Gate->Open();
            // The limit only keeps a fault from hanging the run.
            const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (Worker->GetNumQueuedPayloads() > 0 && std::chrono::steady_clock::now() < Limit)
            {
                std::this_thread::yield();
            }
            return;
        }
        if (NumFrames == 2)
        {
            Worker->EnqueuePayload(MakeShared<FHoldingPayload>(RedrawGate));
            HeldFrame();
            RedrawGate->Open();
            return;
        }
        HeldFrame();
    };
    const FHostTerminalImage Image = Terminal->GetImage();
    const std::string PngPath = Path + ".png";
    const FString PngFile(PngPath.c_str());
    FString Why;
    const bool bSettled = SettleTerminalImage(Image, Frame, GFrameCounter.load(), Why);
    RedrawGate->Open();
    ASSERT_TRUE(bSettled) << TCHAR_TO_UTF8(*Why);
    ASSERT_GT(NumFrames, 1);
    ASSERT_TRUE(Image.WritePNG(PngFile));
    const std::string Settled = FTestProcess::ReadFile(PngPath);

    ASSERT_TRUE(FramesUntilCaughtUp(*Screen, [this] { HeldFrame(); }));
    ASSERT_TRUE(FramesUntilSteady([this] { HeldFrame(); }, [&Image] { return Image.IsDrawingDone(); }));
    ASSERT_TRUE(Image.WritePNG(PngFile));
    const std::string Still = FTestProcess::ReadFile(PngPath);
    std::remove(PngPath.c_str());
    ASSERT_FALSE(Still.empty());
    EXPECT_TRUE(Settled == Still) << "the settled picture lacks what the worker dropped";
}

namespace
{
/** The replay's terminal, in this process, as the host makes it for --vt-replay. */
class HostHeldReplayWorkerTest : public HostHeldSceneTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartScene(false, UQuorvinHostReplayScreen::StaticClass())); }

    void TearDown() override
    {
        HostHeldSceneTest::TearDown();
        for (const std::string& File : Files)
        {
            std::remove(File.c_str());
        }
    }

    /** Writes Bytes to a file of the test's own, opened for a replay in Input. */
    void OpenInput(const std::string& Name, const std::string& Bytes, FHostReplayFile& Input)
    {
        const std::string File = testing::TempDir() + "qvheldreplay_" + std::to_string(getpid()) + "_" + Name;
        Files.push_back(File);
        std::FILE* Stream = std::fopen(File.c_str(), "wb");
        ASSERT_NE(Stream, nullptr);
        ASSERT_EQ(std::fwrite(Bytes.data(), 1, Bytes.size(), Stream), Bytes.size());
        std::fclose(Stream);
        FString Error;
        ASSERT_TRUE(Input.Open(FString(File.c_str()), Error)) << TCHAR_TO_UTF8(*Error);
    }

    std::vector<std::string> Files;
};
} // namespace

// A replay hands what it drew to the worker as it reads, and reads on only once the worker has
// taken most of it: however large its input, it holds little of it at a time. Here the worker is
// held from the start of the feeding, so the replay must stop for it (run a frame) long before it
// has read the whole input; one that read everything first would hold all of its drawing at once.
TEST_F(HostHeldReplayWorkerTest, AReplayWaitsForTheWorkerBeforeItReadsOn)
{
    // The terminal keeps the window's size, and settles at it first with nothing fed.
    const FIntPoint Cells(0, 0);
    FString Error;
    FHostReplayFile Empty;
    ASSERT_NO_FATAL_FAILURE(OpenInput("empty.vt", std::string(), Empty));
    const auto Resize = [](const FIntPoint&) {};
    ASSERT_TRUE(RunHostVTReplay(*Scene->Terminal, Empty, Cells, [this] { HeldFrame(); }, Resize, Error)) << TCHAR_TO_UTF8(*Error);

    std::string Bytes;
    for (int32 Line = 0; static_cast<int32>(Bytes.size()) < 40 * FHostReplayFile::PieceBytes; ++Line)
    {
        Bytes += "\x1b[3" + std::to_string(Line % 8) + "mline " + std::to_string(Line) + " of coloured text\r\n";
    }
    FHostReplayFile Input;
    ASSERT_NO_FATAL_FAILURE(OpenInput("big.vt", Bytes, Input));
    Scene->Terminal->GetRootScreen()->GetWorker()->EnqueuePayload(MakeShared<FHoldingPayload>(Gate));
    int64 ReadAtFirstStop = -1;
    const auto Frame = [this, &Input, &ReadAtFirstStop]
    {
        if (ReadAtFirstStop < 0 && Input.GetBytesRead() > 0)
        {
            ReadAtFirstStop = Input.GetBytesRead();
            Gate->Open();
        }
        HeldFrame();
    };
    const bool bReplayed = RunHostVTReplay(*Scene->Terminal, Input, Cells, Frame, Resize, Error);
    Gate->Open();
    ASSERT_TRUE(bReplayed) << TCHAR_TO_UTF8(*Error);
    ASSERT_EQ(Input.GetBytesRead(), static_cast<int64>(Bytes.size()));
    EXPECT_GT(ReadAtFirstStop, 0);
    EXPECT_LT(ReadAtFirstStop, static_cast<int64>(Bytes.size()) / 4) << "the replay read on while the worker held its drawing";
}
