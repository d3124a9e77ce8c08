/*
 * Shared fixture for ANSI renderer tests: a rooted widget and recording root screen object sized
 * 80 by 24, holding a test renderer whose draw-complete delegate is bound to its counter. Draw
 * feeds bytes straight into the renderer's cached file data, Glyphs lists the SetCell glyphs of
 * the pending payload, and TearDown deletes every temporary file created through WriteTempFile.
 */
#include "ANSI/ANSIFileRendererFixture.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

void FQVANSIRendererTest::SetUp()
{
    Widget = NewObject<UQuorvinWidget>();
    // Rooted so garbage collection keeps them until TearDown unroots them and collects.
    Widget->AddToRoot();
    Root = NewObject<UQVRecordingScreenObject>();
    Root->AddToRoot();
    Root->MakeRoot();
    Root->ScreenObjectInit(Widget);
    Root->UpdateScreenRect(FQVIntRect(0, 0, 80, 24), true);
    Renderer = NewObject<UQVTestANSIFileRenderer>();
    Renderer->OnDrawCompleteDelegate.BindDynamic(Renderer, &UQVTestANSIFileRenderer::CountDrawComplete);
    ASSERT_TRUE(Root->AddScreenObject(Renderer));
}

void FQVANSIRendererTest::TearDown()
{
    Root->RemoveFromRoot();
    Widget->RemoveFromRoot();
    CollectGarbage();
    for (const std::string& Path : TempFiles)
    {
        std::remove(Path.c_str());
    }
}

void FQVANSIRendererTest::Draw(const std::string& Bytes)
{
    TArray<uint8> Data;
    Data.Append(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    Renderer->CurrentFileData = MakeShared<TArray<uint8>>(MoveTemp(Data));
    Renderer->RedrawFromCache();
}

std::vector<int32> FQVANSIRendererTest::Glyphs() const
{
    std::vector<int32> Result;
    // With no pending payload, the result is empty.
    if (const FQVVTEmulatorPayload* Payload = Renderer->GetPendingVTEmuPayload().Get())
    {
        for (const FQVVTEmulatorOperation& Operation : Payload->Operations)
        {
            if (Operation.Type == EQVVTEmulatorOperationType::SetCell)
            {
                Result.push_back(Operation.Cell.Glyph);
            }
        }
    }
    return Result;
}

FString FQVANSIRendererTest::WriteTempFile(const std::string& Bytes)
{
    static std::atomic<int> Counter{0};
    // The process id and the atomic counter together keep file names apart across processes and
    // calls.
    const std::string Path = (std::filesystem::temp_directory_path() /
                              ("qv-ansi-" + std::to_string(getpid()) + "-" + std::to_string(Counter++) + ".ans"))
                                 .string();
    // Binary mode writes NUL and escape bytes unchanged; the temporary stream closes at the end of
    // the statement, before the path is returned.
    std::ofstream(Path, std::ios::binary) << Bytes;
    TempFiles.push_back(Path);
    return FString::FromUTF8(Path);
}
