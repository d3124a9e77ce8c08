#pragma once

// An emulator of 80 x 24 cells below a root object hosted by a real widget, with its replies
// collected, its unhandled-sequence reports captured from the log, and its recorded operations
// written as text: "S(x,y)'text'" for a run of cells set left to right on one row,
// "C(x,y-x,y)" for a run of cells made empty, "E(x,y-x,y)" for an erase range, "Sc(x,y)" for a scroll,
// "SS(x,y)" for a set scroll and "SR(x,y-x,y)^n" for a rectangle scrolled n rows up ("+fill" when
// the rows it brings in are filled), all 0-based, separated by blanks.

#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Logging/LogCapture.h"
#include "Support/QVRecordingScreenObject.h"
#include "Support/QVTestTerminalEmulator.h"
#include "UObject/UObjectGlobals.h"
#include "UserWidgets/QuorvinWidget.h"

#include <gtest/gtest.h>

#include <string>

namespace QVTerminalEmulatorTest
{
/** The cells of the recorded SetCell operations, in recording order (none without a payload). */
inline TArray<FQuorvinCell> SetCells(const FQVVTEmulatorPayload* Payload)
{
    TArray<FQuorvinCell> Cells;
    if (Payload != nullptr)
    {
        for (const FQVVTEmulatorOperation Operation : Payload->Operations)
        {
            if (Operation.Type == EQVVTEmulatorOperationType::SetCell)
            {
                Cells.Add(Operation.Cell);
            }
        }
    }
    return Cells;
}

inline std::string Describe(const FQVVTEmulatorPayload* Payload)
{
    if (Payload == nullptr)
    {
        return std::string();
    }
    std::string Text;
    const TArray<FQVVTEmulatorOperation>& Operations = Payload->Operations.Expanded();
    for (int32 Index = 0; Index < Operations.Num(); ++Index)
    {
        const FQVVTEmulatorOperation& Operation = Operations[Index];
        if (!Text.empty())
        {
            Text += ' ';
        }
        const std::string At = std::to_string(Operation.Coord.X) + "," + std::to_string(Operation.Coord.Y);
        switch (Operation.Type)
        {
        case EQVVTEmulatorOperationType::SetCell:
        {
            if (Operation.Cell.bEmpty)
            {
                // A cell made empty: a run of them as the first and last cell.
                int32 Last = Index;
                while (Last + 1 < Operations.Num() && Operations[Last + 1].Type == EQVVTEmulatorOperationType::SetCell &&
                       Operations[Last + 1].Cell.bEmpty && Operations[Last + 1].Coord.Y == Operation.Coord.Y &&
                       Operations[Last + 1].Coord.X == Operations[Last].Coord.X + 1)
                {
                    ++Last;
                }
                Text += "C(" + At + "-" + std::to_string(Operations[Last].Coord.X) + "," + std::to_string(Operation.Coord.Y) + ")";
                Index = Last;
                break;
            }
            Text += "S(" + At + ")'";
            int32 Next = Index;
            while (true)
            {
                const int32 Glyph = Operations[Next].Cell.Glyph;
                Text += Glyph >= 32 && Glyph < 127 ? static_cast<char>(Glyph) : '?';
                const bool bContinues = Next + 1 < Operations.Num() &&
                                        Operations[Next + 1].Type == EQVVTEmulatorOperationType::SetCell &&
                                        !Operations[Next + 1].Cell.bEmpty &&
                                        Operations[Next + 1].Coord.Y == Operations[Next].Coord.Y &&
                                        Operations[Next + 1].Coord.X == Operations[Next].Coord.X + 1;
                if (!bContinues)
                {
                    break;
                }
                ++Next;
            }
            Index = Next;
            Text += "'";
            break;
        }
        case EQVVTEmulatorOperationType::EraseInLine:
            Text += "E(" + At + "-" + std::to_string(Operation.ToCoord.X) + "," + std::to_string(Operation.ToCoord.Y) +
                    ")";
            break;
        case EQVVTEmulatorOperationType::Scroll:
            Text += "Sc(" + At + ")";
            break;
        case EQVVTEmulatorOperationType::SetScroll:
            Text += "SS(" + At + ")";
            break;
        case EQVVTEmulatorOperationType::ScrollRect:
            // Filled rows brought in are marked "+fill", empty ones not.
            Text += "SR(" + At + "-" + std::to_string(Operation.ToCoord.X) + "," + std::to_string(Operation.ToCoord.Y) +
                    ")^" + std::to_string(Operation.Lines) + (Operation.Cell.bEmpty ? "" : "+fill");
            break;
        }
    }
    return Text;
}
/** The live rows of the kept screen, right-trimmed, joined by "|" (a glyph outside ASCII as '?'). */
inline std::string ScreenText(const UQVTestTerminalEmulator& Emulator)
{
    const FQVVTScreenCells& Cells = Emulator.ScreenCells;
    std::string Text;
    for (int32 Y = 0; Y < Cells.GetRows(); ++Y)
    {
        std::string Row;
        for (int32 X = 0; X < Cells.GetColumns(); ++X)
        {
            const FQVVTScreenCells::FCell Cell = Cells.Get(X, Y);
            const int32 Glyph = Cell.bSet ? Cell.Glyph : ' ';
            Row += Glyph >= 32 && Glyph < 127 ? static_cast<char>(Glyph) : '?';
        }
        const size_t End = Row.find_last_not_of(' ');
        Text.append(Y > 0 ? "|" : "").append(Row, 0, End == std::string::npos ? 0 : End + 1);
    }
    return Text;
}
} // namespace QVTerminalEmulatorTest

class FQVTerminalEmulatorTest : public ::testing::Test
{
public:
    static constexpr int32 Columns = 80;
    static constexpr int32 Rows = 24;

protected:
    virtual void SetUp() override
    {
        Widget = NewObject<UQuorvinWidget>();
        Widget->AddToRoot();
        Root = NewObject<UQVRecordingScreenObject>();
        Root->AddToRoot();
        Root->MakeRoot();
        Root->ScreenObjectInit(Widget);
        Root->UpdateScreenRect(FQVIntRect(0, 0, Columns, Rows), true);
        Emulator = NewObject<UQVTestTerminalEmulator>();
        ASSERT_TRUE(Root->AddScreenObject(Emulator));
        Emulator->StandardInputDelegate.BindLambda([this](const FString& Text) { Replies += TCHAR_TO_UTF8(*Text); });
        // Reports are read from the log; the on-screen list is not needed.
        bShowOnScreenBefore = QVLogUtils::bShowOnScreenMessages;
        QVLogUtils::bShowOnScreenMessages = false;
    }

    virtual void TearDown() override
    {
        QVLogUtils::bShowOnScreenMessages = bShowOnScreenBefore;
        Root->RemoveFromRoot();
        Widget->RemoveFromRoot();
        CollectGarbage();
    }

    /**
     * A second emulator on the same root, to compare a fast path with the plain one; with
     * bPrintGlyphRuns false every glyph goes through PrintGlyph, even where a buffer of one byte
     * could start a run. Null when the root refused it.
     */
    UQVTestTerminalEmulator* AddTwin(bool bPrintGlyphRuns)
    {
        UQVTestTerminalEmulator* Twin = NewObject<UQVTestTerminalEmulator>();
        if (!Root->AddScreenObject(Twin))
        {
            return nullptr;
        }
        Twin->bPrintGlyphRuns = bPrintGlyphRuns;
        return Twin;
    }

    /** A fresh screen of Size: reset, nothing kept, nothing recorded. */
    void StartScreen(FIntPoint Size)
    {
        Root->UpdateScreenRect(FQVIntRect(0, 0, Size.X, Size.Y), true);
        ASSERT_EQ(Emulator->GetTermSize(), Size);
        Emulator->ResetEmulator();
        Emulator->ScreenCells.Clear();
        Forget();
    }

    /** Feeds the bytes one by one as codes 0..255. */
    void Feed(const std::string& Bytes)
    {
        for (const char Byte : Bytes)
        {
            Emulator->ParseByte(static_cast<uint8>(Byte));
        }
    }

    /** The operations recorded since the last dispatch, as text. */
    std::string Operations() const
    {
        return QVTerminalEmulatorTest::Describe(Emulator->GetPendingVTEmuPayload().Get());
    }

    /**
     * Drops the recorded operations, the replies and the captured reports. What follows counts as
     * a later frame, so that the reports of separate cases do not join one flood (which would
     * coalesce them).
     */
    void Forget()
    {
        Emulator->ResetForTest();
        Replies.clear();
        Log.Clear();
        GFrameCounter.fetch_add(2);
    }

    /** The captured lines that report an unhandled control or sequence, joined by "|". */
    std::string Reports() const
    {
        std::string Text;
        for (const FCapturedLogLine& Line : Log.Lines())
        {
            if (Line.Text.Contains(TEXT("UNHANDLED")) || Line.Text.Contains(TEXT("UNHANLDED")))
            {
                Text.append(Text.empty() ? "" : "|").append(TCHAR_TO_UTF8(*Line.Text));
            }
        }
        return Text;
    }

    FLogCapture Log;
    UQuorvinWidget* Widget = nullptr;
    UQVRecordingScreenObject* Root = nullptr;
    UQVTestTerminalEmulator* Emulator = nullptr;
    std::string Replies;
    bool bShowOnScreenBefore = true;
};
