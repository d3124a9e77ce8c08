/*
 * Keeps bursts of repeated reports from flooding the screen. Report shows the first
 * MaxReportsShown messages one by one; after that it only counts them and keeps a single keyed
 * line showing the count. A flood ends once a whole frame passes with no report: the final count
 * is shown and logged, and the counters start again.
 */
#include "Debug/QVReportFlood.h"

#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"

namespace
{
FString SummaryText(const TCHAR* Prefix, int64 Coalesced)
{
    return FString::Printf(TEXT("%s: %lld more reports coalesced"), Prefix, static_cast<long long>(Coalesced));
}
} // namespace

void FQVReportFlood::Report(TFunctionRef<FString()> MakeMessage, int32 SummaryKey)
{
    EndPassedFlood(SummaryKey);
    const uint64 Frame = GFrameCounter.load();
    LastReportFrame = Frame;
    // MakeMessage is called only for reports that are shown, so coalesced reports cost no string
    // building.
    if (Reports < MaxReportsShown)
    {
        ++Reports;
        QVLogUtils::AddOnScreenDebugMessage(MakeMessage());
        return;
    }
    ++Coalesced;
    // The count on screen is rewritten once a frame; Tick brings it up to date.
    if (CoalescedShown == 0 || Frame != CountShownFrame)
    {
        CountShownFrame = Frame;
        ShowCount(SummaryKey);
    }
}

void FQVReportFlood::Tick(int32 SummaryKey)
{
    EndPassedFlood(SummaryKey);
    if (Coalesced != CoalescedShown)
    {
        ShowCount(SummaryKey);
    }
}

void FQVReportFlood::EndPassedFlood(int32 SummaryKey)
{
    // Example: a last report in frame 10 keeps the flood open through frame 11, and it ends in
    // frame 12.
    if (Reports == 0 || GFrameCounter.load() <= LastReportFrame + 1)
    {
        return;
    }
    if (Coalesced > 0)
    {
        if (Coalesced != CoalescedShown)
        {
            ShowCount(SummaryKey);
        }
        // The summary uses a key, so it is not logged on screen-message calls; it is logged once
        // here.
        if (QVLogUtils::bLogOnScreenMessages)
        {
            UE_LOG(LogQuorvin, Warning, TEXT("%s"), *SummaryText(SummaryPrefix, Coalesced));
        }
    }
    Reports = 0;
    Coalesced = 0;
    CoalescedShown = 0;
}

void FQVReportFlood::ShowCount(int32 SummaryKey)
{
    CoalescedShown = Coalesced;
    QVLogUtils::AddOnScreenDebugMessage(SummaryText(SummaryPrefix, Coalesced), SummaryKey, 5.0f);
}
