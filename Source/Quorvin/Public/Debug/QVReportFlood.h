#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

/**
 * Keeps the reports of one source (say, one terminal emulator's unhandled sequences) cheap however
 * many come. Reports on consecutive engine frames form one flood: its first MaxReportsShown are
 * reported one by one (the log and the on-screen list); the rest are only counted, into one
 * on-screen line of the source's own key, rewritten at most once a frame, and into one log line
 * once a frame has passed without a report. A binary file printed through a terminal thus costs a
 * count per report instead of a log line and an on-screen message each.
 *
 * Game thread only. Time is the engine frame counter.
 */
class QUORVIN_API FQVReportFlood
{
public:
    static constexpr int32 MaxReportsShown = 8;

    /** Prefix of the summary lines ("<prefix>: N more reports coalesced"). */
    explicit FQVReportFlood(const TCHAR* InSummaryPrefix) : SummaryPrefix(InSummaryPrefix) {}

    /**
     * Reports the message MakeMessage makes when the flood has not shown MaxReportsShown yet, else
     * only counts it (without making the message).
     */
    void Report(TFunctionRef<FString()> MakeMessage, int32 SummaryKey);
    void Report(const FString& Message, int32 SummaryKey)
    {
        Report([&Message] { return Message; }, SummaryKey);
    }
    /**
     * Once a frame: brings the on-screen count up to date, and when the flood has passed logs
     * how many reports it coalesced and starts afresh.
     */
    void Tick(int32 SummaryKey);

    /** Reports counted, not shown, in the current flood. */
    int64 GetCoalesced() const { return Coalesced; }

private:
    /** Ends the flood when a frame without a report lies between its last report and now. */
    void EndPassedFlood(int32 SummaryKey);
    void ShowCount(int32 SummaryKey);

    const TCHAR* SummaryPrefix;
    uint64 LastReportFrame = 0;
    uint64 CountShownFrame = 0;
    /** Reports shown whole in the current flood; above 0 while a flood lasts. */
    int32 Reports = 0;
    int64 Coalesced = 0;
    int64 CoalescedShown = 0;
};
