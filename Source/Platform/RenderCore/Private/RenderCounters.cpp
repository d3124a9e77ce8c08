/*
 * Holds process-wide counters of rendering work. Each Add call bumps one atomic, Get snapshots all
 * five, and subtracting two snapshots gives the work done between them.
 */
#include "RenderCounters.h"

#include <atomic>

namespace
{
std::atomic<uint64> GPasses{0};
std::atomic<uint64> GUploads{0};
std::atomic<uint64> GRepaints{0};
std::atomic<uint64> GPresents{0};
std::atomic<uint64> GReadBacks{0};
} // namespace

FRenderCounters FRenderCounters::Get()
{
    FRenderCounters Counts;
    // The loads are relaxed, so each count is exact but the five are not read at one instant; a
    // snapshot may mix in events from concurrent threads.
    Counts.Passes = GPasses.load(std::memory_order_relaxed);
    Counts.Uploads = GUploads.load(std::memory_order_relaxed);
    Counts.Repaints = GRepaints.load(std::memory_order_relaxed);
    Counts.Presents = GPresents.load(std::memory_order_relaxed);
    Counts.ReadBacks = GReadBacks.load(std::memory_order_relaxed);
    return Counts;
}

void FRenderCounters::AddPass()
{
    GPasses.fetch_add(1, std::memory_order_relaxed);
}

void FRenderCounters::AddUpload()
{
    GUploads.fetch_add(1, std::memory_order_relaxed);
}

void FRenderCounters::AddRepaint()
{
    GRepaints.fetch_add(1, std::memory_order_relaxed);
}

void FRenderCounters::AddPresent()
{
    GPresents.fetch_add(1, std::memory_order_relaxed);
}

void FRenderCounters::AddReadBack()
{
    GReadBacks.fetch_add(1, std::memory_order_relaxed);
}

FRenderCounters FRenderCounters::operator-(const FRenderCounters& Earlier) const
{
    FRenderCounters Difference;
    // Subtraction is unsigned, so the later snapshot must be on the left; otherwise each field
    // wraps to a huge number.
    Difference.Passes = Passes - Earlier.Passes;
    Difference.Uploads = Uploads - Earlier.Uploads;
    Difference.Repaints = Repaints - Earlier.Repaints;
    Difference.Presents = Presents - Earlier.Presents;
    Difference.ReadBacks = ReadBacks - Earlier.ReadBacks;
    return Difference;
}
