#pragma once

// Drives render chains the way the renderer does: a world, a stand-in renderer, chains built from
// frame results and processed frame by frame; and a small terminal whose stepped screen worker
// makes real frame results from payloads.

#include "CoreMinimal.h"
#include "Rendering/QVRenderData.h"
#include "Rendering/QVRenderTypes.h"

#include <initializer_list>

class FQVCellBufferPayload;
class FQVScreenWorker;
class UQVRenderChain;
class UQVTestRenderHost;
class UTextureRenderTarget2D;
class UWorld;
struct FTextureImage;

namespace QVRenderTest
{
class FDemoTerminal;
/**
 * A hand-made frame result of Columns x Rows cells of 8 x 16 pixels with every buffer and one
 * rectangle; its frame is 100 + Seed and a few pixels carry Seed.
 */
TSharedPtr<FQVRenderData> MakeResult(int32 Columns, int32 Rows, uint8 Seed);

/** Every product a chain can make. */
inline constexpr std::initializer_list<EQVRenderProduct> AllProducts = {
    EQVRenderProduct::MasterScreen, EQVRenderProduct::Rectangles, EQVRenderProduct::Cells,
    EQVRenderProduct::Glow,         EQVRenderProduct::Afterimage, EQVRenderProduct::CellsOpacityMask};

class FChainDriver
{
public:
    FChainDriver();
    ~FChainDriver();
    FChainDriver(const FChainDriver&) = delete;
    FChainDriver& operator=(const FChainDriver&) = delete;

    /** A new chain owned by the host, as the renderer makes them. */
    UQVRenderChain* NewChain() const;
    /**
     * New data for Chain, as the renderer's build does it: uploads Result, takes the theme's
     * options, colour and flips, adds one link per product and prunes the targets no link draws.
     * The upload takes the pixels of Result's buffers (they are left empty): build from a copy to
     * upload the same result again.
     */
    void Build(UQVRenderChain* Chain, const FQVRenderData& Result, std::initializer_list<EQVRenderProduct> Products) const;
    /** The same without new data: a build for effects that ticked. */
    void BuildWithoutData(UQVRenderChain* Chain, std::initializer_list<EQVRenderProduct> Products) const;
    /** Starts the next engine frame, processes Chain and waits for its draws; Process's result. */
    bool Step(UQVRenderChain* Chain) const;
    /** Steps until Chain finishes (at most MaxFrames); the number of frames it took, or -1. */
    int32 RunToEnd(UQVRenderChain* Chain, int32 MaxFrames = 6) const;
    /**
     * Builds Chain from Demo's scene with the cells alone and runs it to the end; the image of its
     * cell colours (invalid where the chain did not draw).
     */
    TWeakPtr<FTextureImage> DrawDemoCells(UQVRenderChain* Chain, FDemoTerminal& Demo) const;

    UWorld* World = nullptr;
    UQVTestRenderHost* Host = nullptr;
};

/** A terminal of Columns x Rows cells whose stepped worker turns payloads into frame results. */
class FDemoTerminal
{
public:
    explicit FDemoTerminal(int32 InColumns = 16, int32 InRows = 6, FIntPoint InSizeInPixels = FIntPoint(-1, -1));
    ~FDemoTerminal();

    /** Queues Payloads in a new frame, runs one worker iteration and takes its frame result. */
    TSharedPtr<FQVRenderData> Frame(std::initializer_list<TSharedRef<FQVCellBufferPayload>> Payloads);
    TSharedPtr<FQVRenderData> Frame(const TArray<TSharedRef<FQVCellBufferPayload>>& Payloads);
    /** Text at (X, Y) in Color on Background, drawn by object ObjectID. */
    TSharedRef<FQVCellBufferPayload> Text(int32 ObjectID, int32 X, int32 Y, const TCHAR* String, const FLinearColor& Color,
                                          const FLinearColor& Background = FLinearColor::Transparent) const;
    /** A single-line box over Rect with a filled inside. */
    TSharedRef<FQVCellBufferPayload> Box(int32 ObjectID, const FIntPoint& Min, const FIntPoint& Max, const FLinearColor& Border,
                                         const FLinearColor& Fill) const;
    /** A fast rectangle of Color over [Min, Max). */
    TSharedRef<FQVCellBufferPayload> Rectangle(int32 ObjectID, const FIntPoint& Min, const FIntPoint& Max, const FLinearColor& Color) const;

    /** The demo scene: a framed window with a title, coloured text, a fast rectangle and a block of colours. */
    TSharedPtr<FQVRenderData> DemoScene();

    int32 Columns;
    int32 Rows;
    FIntPoint CellSize = FIntPoint(0, 0);
    FIntPoint SizeInPixels;
    TSharedPtr<FQVScreenWorker> Worker;
};

/** Turns on every screen effect of Host's theme (with visible strengths) and ticks the animated ones once. */
void EnableEveryEffect(UQVTestRenderHost& Host);

/** The pixels of a render target once its queued draws have run, row by row. */
TArray<FLinearColor> ReadPixels(UTextureRenderTarget2D* Target);
/**
 * This process's folder for the pictures tests write, in the tests' temporary folder (made on
 * first use): no test writes into the folder it is run from, and the process removes it when it
 * ends (QvTest::ProcessTempDir).
 */
FString OutputFolder();
/** Writes a render target as PNG named Name into Folder (made when missing) and returns the path. */
FString WritePNG(UTextureRenderTarget2D* Target, const FString& Folder, const FString& Name);
} // namespace QVRenderTest
