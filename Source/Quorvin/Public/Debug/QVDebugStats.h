#pragma once

#include "CoreMinimal.h"

#include <atomic>
#include <cstddef>

#include "QVDebugStats.generated.h"

/**
 * One terminal's timing, frame-rate, cell-buffer and font-atlas statistics. Times are in
 * milliseconds, rates in frames per second.
 *
 * Different threads write different fields: the game thread its times and rates, the screen worker
 * and its font atlas theirs. No field has two writers, so there is no lock; a field that one thread
 * writes while another reads it goes through Store and Load, which access it atomically.
 */
USTRUCT(BlueprintType, meta = (ToolTip = "Written and read by different threads at the same time without critical sections; different threads never modify the same field."))
struct QUORVIN_API FQVDebugStats
{
    GENERATED_BODY()

public:
    // Store and Load access a 64-bit field as one atomic value, which needs 8-byte alignment: the
    // plain fields below say so, the two reflected FIntPoint fields (4-byte aligned as a type) are
    // held on it by their place, which the assertions after the struct check.
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Columns and rows."))
    FIntPoint TermSize = FIntPoint(0, 0);

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "The screen's current font size."))
    int32 FontSize = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "The cell buffer's cell count."))
    int32 NumOccupiedCells = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Occupied positions summed over all layers."))
    int32 TotalNumCellsAllLayers = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Fast rectangles over all layers."))
    int32 TotalNumRectanglesAllLayers = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Sub-layers at all depths plus the root layer."))
    int32 NumLayers = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Bytes of the loaded font files."))
    int32 FontDataCacheBytes = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float GameFPS = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermFPS = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float AppTickTime = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float AppFlushTime = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermRenderTime = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float ProcessEventsTime = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float DrawPayloadsTime = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float ProcessBufferTime = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Estimate of the data-texture memory."))
    float TextureSizeMegabytes = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    int32 FontAtlasNumPages = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Page memory in whole MiB."))
    float FontAtlasMegabytes = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Glyphs in all loaded fonts."))
    int32 FontAtlasTotalGlyphs = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "X is num glyphs in atlas, Y is max glyphs"))
    FIntPoint FontAtlasCapacity = FIntPoint(0, 0);

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "LOW / HIGH"))
    float GameFPSLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float GameFPSHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float GameFPSAverage = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermFPSLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermFPSHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermFPSAverage = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float AppTickTimeLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float AppTickTimeHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float AppFlushTimeLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float AppFlushTimeHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermRenderTimeLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float TermRenderTimeHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float ProcessEventsTimeLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float ProcessEventsTimeHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float DrawPayloadsTimeLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float DrawPayloadsTimeHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float ProcessBufferTimeLow = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats")
    float ProcessBufferTimeHigh = 0.0f;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Frame results a newer result replaced before the renderer took them."))
    int32 NumGameThreadDroppedFrames = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Frames whose late payloads the worker discarded."))
    int32 NumWorkerThreadDroppedFrames = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|DebugStats", meta = (ToolTip = "Render chains in the renderer's pool."))
    int32 NumRenderChains = 0;

    /** FPlatformTime::Seconds at the previous Tick. */
    alignas(8) double LastGameFrameTime = 0.0;
    /** Length of a statistics window in seconds. */
    float AverageInterval = 5.0f;
    /** Seconds of the current window. */
    float IntervalElapsed = 0.0f;
    float TermFPSSum = 0.0f;
    int32 NumTermFrames = 0;
    float GameFPSSum = 0.0f;
    int32 NumGameFrames = 0;
    /** GFrameCounter of the last TickTermFrame. */
    alignas(8) uint64 LastTermFrameNumber = 0;
    /** FPlatformTime::Seconds at the last TickTermFrame. */
    alignas(8) double LastTermFrameTime = 0.0;

    /**
     * Game thread, once per frame before the root screen starts the frame's times: measures the
     * game frame rate and keeps the lowest and highest value of each time and rate per window.
     */
    void Tick(float DeltaSeconds);

    /** Game thread, when the renderer has finished a terminal image; counts once per engine frame. */
    void TickTermFrame();

    /** A field accessed atomically must lie on its atomic alignment; a field that does not fails a check. */
    static void CheckAtomicAlignment(const void* Field, size_t Alignment)
    {
        checkf(reinterpret_cast<UPTRINT>(Field) % Alignment == 0,
               TEXT("FQVDebugStats :: a field accessed atomically is not aligned to %d bytes."), (int32)Alignment);
    }

    /** Writes a field that another thread may be reading. */
    template <typename T>
    static void Store(T& Field, const T& Value)
    {
        CheckAtomicAlignment(&Field, std::atomic_ref<T>::required_alignment);
        std::atomic_ref<T>(Field).store(Value, std::memory_order_relaxed);
    }

    /** Reads a field that another thread may be writing. */
    template <typename T>
    static T Load(const T& Field)
    {
        CheckAtomicAlignment(&Field, std::atomic_ref<T>::required_alignment);
        return std::atomic_ref<T>(const_cast<T&>(Field)).load(std::memory_order_relaxed);
    }
};

static_assert(alignof(FQVDebugStats) % std::atomic_ref<FIntPoint>::required_alignment == 0 &&
                  offsetof(FQVDebugStats, TermSize) % std::atomic_ref<FIntPoint>::required_alignment == 0 &&
                  offsetof(FQVDebugStats, FontAtlasCapacity) % std::atomic_ref<FIntPoint>::required_alignment == 0,
              "FQVDebugStats: a field that Store and Load access atomically lost its alignment; move it "
              "or pad the fields before it");
