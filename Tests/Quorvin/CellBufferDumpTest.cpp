/*
 * Tests for QVCellBufferDump, which turns a cell buffer into plain text, ANSI-coloured text and
 * per-cell records. Each test sizes the fixture's Buffer, applies payloads, flattens the buffer
 * and then reads the dump. Fast rectangles are passed separately from BuildRectData. The scene
 * test compares both text forms with golden files in the source tree; with QV_UPDATE_GOLDEN set,
 * it rewrites them instead of comparing.
 */
#include "PayloadTestFixture.h"

#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
/**
 * Compares Actual with the golden file Name under Golden/. With QV_UPDATE_GOLDEN set in the
 * environment the file is written instead, for a person to review.
 */
void ExpectGolden(const std::string& Name, const std::string& Actual)
{
    const std::string Path = std::string(QV_TEST_SOURCE_DIR) + "/Golden/" + Name;
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr)
    {
        // A run with the variable set writes the file and returns without comparing, so it passes
        // whatever the output is.
        std::ofstream(Path, std::ios::binary) << Actual;
        return;
    }
    std::ifstream File(Path, std::ios::binary);
    // When the file is missing, the whole dump is printed so it can be checked by eye.
    ASSERT_TRUE(File.good()) << "missing golden file " << Path << "; the dump is:\n" << Actual;
    std::stringstream Expected;
    // Both streams are binary, so the comparison is byte for byte, line endings included.
    Expected << File.rdbuf();
    EXPECT_EQ(Actual, Expected.str()) << Path;
}

// Builds a non-empty cell with a glyph and both colours; every other field keeps its default.
FQuorvinCell ColoredCell(int32 Glyph, const FLinearColor& FG, const FLinearColor& BG)
{
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    Cell.Glyph = Glyph;
    Cell.FGColor = FG;
    Cell.BGColor = BG;
    return Cell;
}
}

class FQVCellBufferDumpTest : public FQVPayloadTest
{
protected:
    void SetCells(std::initializer_list<FQVSetCellsEntry> Entries)
    {
        TSharedRef<FQVSetCellsPayload> Payload = Make<FQVSetCellsPayload>();
        for (const FQVSetCellsEntry& Entry : Entries)
        {
            Payload->Cells.Add(Entry);
        }
        Apply(*Payload);
        // The buffer is flattened after the payload so the dump reads the combined result.
        Buffer.Flatten();
    }
};

TEST_F(FQVCellBufferDumpTest, AnsiTextSetsColoursWhereTheyChange)
{
    ASSERT_TRUE(Buffer.Resize(4, 1));
    SetCells({FQVSetCellsEntry(FQVCoord(0, 0), ColoredCell('A', FLinearColor::Red, FLinearColor::Blue)),
              FQVSetCellsEntry(FQVCoord(1, 0), ColoredCell('B', FLinearColor::Red, FLinearColor::Blue)),
              FQVSetCellsEntry(FQVCoord(3, 0), ColoredCell(' ', FLinearColor::Red, FLinearColor::Transparent))});
    // Blue background and red foreground are set once before "AB". At column 2, an unset cell, and
    // column 3, with a transparent background, the background is reset with 49. Each line ends
    // with a full reset and a newline.
    EXPECT_EQ(ToStd(QVCellBufferDump::ToAnsiText(Buffer)),
              "\x1b[48;2;0;0;255m\x1b[38;2;255;0;0mAB\x1b[49m  \x1b[0m\n");
    // Plain text keeps only glyphs; the unset cell becomes a space.
    EXPECT_EQ(ToStd(QVCellBufferDump::ToPlainText(Buffer)), "AB  \n");
}

TEST_F(FQVCellBufferDumpTest, GlyphsShowOverTheirBackgroundAndControlCodesAsSpaces)
{
    ASSERT_TRUE(Buffer.Resize(3, 1));
    const FLinearColor HalfWhite(1.0f, 1.0f, 1.0f, 0.5f);
    SetCells({FQVSetCellsEntry(FQVCoord(0, 0), ColoredCell('x', HalfWhite, FLinearColor::Blue)),
              FQVSetCellsEntry(FQVCoord(1, 0), ColoredCell(7, FLinearColor::White, FLinearColor::Transparent)),
              FQVSetCellsEntry(FQVCoord(2, 0), ColoredCell(0x2588, FLinearColor::Green, FLinearColor::Transparent))});
    // The foreground pixel is premultiplied; the dump lays it over the blue background.
    const FQVDumpedCell Half = QVCellBufferDump::GetCell(Buffer, 0, 0);
    EXPECT_EQ(Half.Glyph, TEXT('x'));
    const uint8* Pixel = Buffer.ForegroundColors->GetData();
    // An alpha strictly between 0 and 255 shows the pixel is partly transparent, so the blend over
    // the background is exercised.
    ASSERT_GT(Pixel[3], 0);
    ASSERT_LT(Pixel[3], 255);
    const float Cover = 1.0f - Pixel[3] / 255.0f;
    // The bytes are read as B, G, R, A. Cover = 1 - alpha / 255 is the share of blue background
    // showing, so only blue gains 255 x Cover. Red and green of the blue background are zero, and
    // the result is opaque.
    EXPECT_EQ(Half.Foreground, FColor(Pixel[2], Pixel[1], static_cast<uint8>(FMath::RoundToInt(Pixel[0] + 255 * Cover)), 255));
    // Glyph 7, a control code, is dumped as a space.
    EXPECT_EQ(QVCellBufferDump::GetCell(Buffer, 1, 0).Glyph, TEXT(' '));
    EXPECT_EQ(ToStd(QVCellBufferDump::ToPlainText(Buffer)), "x █\n");
    // A column outside the 3-wide buffer gives a space instead of failing.
    EXPECT_EQ(QVCellBufferDump::GetCell(Buffer, 5, 0).Glyph, TEXT(' '));
}

TEST_F(FQVCellBufferDumpTest, FastRectanglesShowWhereNoCellIs)
{
    ASSERT_TRUE(Buffer.Resize(3, 1));
    TSharedRef<FQVBoxPayload> Box = Make<FQVBoxPayload>();
    Box->Rect = FQVIntRect(0, 0, 2, 1);
    Box->BoxOptions.BackgroundColor = FLinearColor::Green;
    Apply(*Box);
    Buffer.Flatten();
    const TSharedPtr<FQVRectRenderData> Rects = Buffer.BuildRectData();
    ASSERT_TRUE(Rects.IsValid());
    // Without the rectangle data, the cell shows no background, so the box's fill exists only in
    // the rectangles from BuildRectData.
    EXPECT_FALSE(QVCellBufferDump::GetCell(Buffer, 0, 0).bHasBackground);
    const FQVDumpedCell WithRects = QVCellBufferDump::GetCell(Buffer, 1, 0, Rects.Get());
    EXPECT_TRUE(WithRects.bHasBackground);
    EXPECT_EQ(WithRects.Background, FColor(0, 255, 0, 255));
    // Column 2 lies outside the 2-wide box, so even with the rectangles it has no background.
    EXPECT_FALSE(QVCellBufferDump::GetCell(Buffer, 2, 0, Rects.Get()).bHasBackground);
}

TEST_F(FQVCellBufferDumpTest, SceneMatchesItsGoldenDumps)
{
    ASSERT_TRUE(Buffer.Resize(18, 7));

    TSharedRef<FQVBoxPayload> Box = Make<FQVBoxPayload>();
    Box->Rect = FQVIntRect(0, 0, 18, 7);
    Box->BoxOptions.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
    Box->BoxOptions.BorderColor = FLinearColor::Yellow;
    Box->BoxOptions.BackgroundColor = FLinearColor(0.0f, 0.0f, 0.3f, 1.0f);
    // With the fast background off, the fill is written into the cells, so it shows in the dumps
    // without rectangle data.
    Box->BoxOptions.bFastBackground = false;
    Apply(*Box);

    TSharedRef<FQVDrawTextPayload> Text = Make<FQVDrawTextPayload>(FQVIntRect(2, 1, 16, 6));
    Text->GlyphString = FQVGlyphString(FString(TEXT("Cells and payloads")));
    Text->GlyphString.Style.ForegroundColor = FLinearColor::White;
    Text->WrapMode = EQuorvinTextWrapMode::Word;
    // ZIndex 1 for the text and 2 for the ellipse put the text above the box and the ellipse above
    // both where they overlap.
    Text->ZIndex = 1;
    Apply(*Text);

    TSharedRef<FQVEllipsePayload> Ellipse = Make<FQVEllipsePayload>();
    Ellipse->CenterLocation = FQVCoord(13, 4);
    Ellipse->Width = 6;
    Ellipse->Height = 2;
    // With the fast ellipse off, the ellipse is drawn as '*' cells, so it appears in the text
    // dumps.
    Ellipse->bFastEllipse = false;
    Ellipse->GlyphCode = '*';
    Ellipse->FGColor = FLinearColor::Red;
    Ellipse->BGColor = FLinearColor::Transparent;
    Ellipse->ZIndex = 2;
    Apply(*Ellipse);

    ASSERT_TRUE(Buffer.Flatten());
    ExpectGolden("CellBufferDumpScene.txt", ToStd(QVCellBufferDump::ToPlainText(Buffer)));
    ExpectGolden("CellBufferDumpScene.ansi", ToStd(QVCellBufferDump::ToAnsiText(Buffer)));
}
