#include "ScreenObjects/QVVTScreenCells.h"

void FQVVTScreenCells::Resize(int32 InColumns, int32 InRows)
{
    InColumns = FMath::Max(InColumns, 0);
    InRows = FMath::Max(InRows, 0);
    if (InColumns == Columns && InRows == Rows)
    {
        return;
    }
    TArray<FCell> Resized;
    Resized.SetNum(InColumns * InRows);
    const int32 KeptColumns = FMath::Min(Columns, InColumns);
    for (int32 Y = 0; Y < FMath::Min(Rows, InRows); ++Y)
    {
        const FCell* From = RowData(Y);
        for (int32 X = 0; X < KeptColumns; ++X)
        {
            Resized[Y * InColumns + X] = From[X];
        }
    }
    Cells = MoveTemp(Resized);
    Columns = InColumns;
    Rows = InRows;
    RingStart = 0;
}

void FQVVTScreenCells::Clear()
{
    for (FCell& Cell : Cells)
    {
        Cell = FCell();
    }
}

bool FQVVTScreenCells::ClipRun(int32 Y, int32& X, int32& Count) const
{
    if (Y < 0 || Y >= Rows || Count <= 0 || X >= Columns || static_cast<int64>(X) + Count <= 0)
    {
        return false;
    }
    if (X < 0)
    {
        Count += X;
        X = 0;
    }
    Count = FMath::Min(Count, Columns - X);
    return Count > 0;
}

void FQVVTScreenCells::Set(int32 X, int32 Y, int32 Glyph, const FLinearColor& Foreground, const FLinearColor& Background)
{
    int32 Count = 1;
    if (!ClipRun(Y, X, Count))
    {
        return;
    }
    FCell& Cell = RowData(Y)[X];
    Cell.Glyph = Glyph;
    Cell.Foreground = Foreground;
    Cell.Background = Background;
    Cell.bSet = true;
}

void FQVVTScreenCells::SetRun(int32 X, int32 Y, const uint8* Glyphs, int32 Count, const FLinearColor& Foreground,
                              const FLinearColor& Background)
{
    const int32 FirstX = X;
    if (!ClipRun(Y, X, Count))
    {
        return;
    }
    FCell* Row = RowData(Y);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        FCell& Cell = Row[X + Index];
        Cell.Glyph = Glyphs[X + Index - FirstX];
        Cell.Foreground = Foreground;
        Cell.Background = Background;
        Cell.bSet = true;
    }
}

void FQVVTScreenCells::Erase(const FIntPoint& From, const FIntPoint& To, const FLinearColor& Background)
{
    for (int32 Y = FMath::Max(From.Y, 0); Y <= FMath::Min(To.Y, Rows - 1); ++Y)
    {
        int32 X = Y == From.Y ? From.X : 0;
        int32 Count = (Y == To.Y ? To.X : Columns - 1) - X + 1;
        if (!ClipRun(Y, X, Count))
        {
            continue;
        }
        FCell* Row = RowData(Y);
        for (int32 Index = X; Index < X + Count; ++Index)
        {
            Row[Index].Glyph = 32;
            Row[Index].Foreground = FLinearColor::Transparent;
            Row[Index].Background = Background;
            Row[Index].bSet = true;
        }
    }
}

void FQVVTScreenCells::Scroll(int32 Delta)
{
    if (Rows == 0 || Delta == 0)
    {
        return;
    }
    if (Delta <= -Rows || Delta >= Rows)
    {
        Clear();
        return;
    }
    // Up: the top rows leave and come back empty at the bottom; down the other way round.
    RingStart = ((RingStart - Delta) % Rows + Rows) % Rows;
    const int32 First = Delta < 0 ? Rows + Delta : 0;
    for (int32 Y = First; Y < First + FMath::Abs(Delta); ++Y)
    {
        FCell* Row = RowData(Y);
        for (int32 X = 0; X < Columns; ++X)
        {
            Row[X] = FCell();
        }
    }
}

const FQVVTScreenCells::FCell& FQVVTScreenCells::Get(int32 X, int32 Y) const
{
    static const FCell Unset;
    return X >= 0 && X < Columns && Y >= 0 && Y < Rows ? RowData(Y)[X] : Unset;
}
