// The ANSI file renderer: code page 437 bytes to glyphs with the control options, wrapping after
// column 80 and at the bottom, ED 2 homing, the cache, redraws from memory, Auto sizing by the
// measuring pass, pacing with its completion, and the refusals of files it cannot safely read.

#include "ANSI/ANSIFileRendererFixture.h"
#include "Glyph/QVCodePage437.h"
#include "Misc/Paths.h"
#include "ScreenObjects/Elements/QVCursor.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsSpecial(int32 Byte)
{
    return Byte == 0x09 || Byte == 0x0A || Byte == 0x0D || Byte == 0x1A || Byte == 0x1B;
}
} // namespace

TEST_F(FQVANSIRendererTest, EveryOrdinaryByteIsItsCodePage437Glyph)
{
    for (int32 Byte = 0; Byte < 256; ++Byte)
    {
        if (IsSpecial(Byte))
        {
            continue;
        }
        Draw(std::string(1, static_cast<char>(Byte)));
        EXPECT_EQ(Glyphs(), std::vector<int32>{QVGlyphUtils::CodePage437ToUnicode(static_cast<uint16>(Byte))}) << "byte " << Byte;
    }
    // A few entries of the table, so the check above cannot pass on a table that maps bytes to themselves;
    // 0x9B is a glyph here, not the C1 control sequence introducer.
    const std::pair<uint8, int32> Known[] = {{0x01, 0x263A}, {0x7F, 0x2302}, {0x9B, 0x00A2}, {0xB0, 0x2591}, {0xDB, 0x2588}, {0xFF, 0x00A0}};
    for (const auto& [Byte, Glyph] : Known)
    {
        Draw(std::string(1, static_cast<char>(Byte)));
        EXPECT_EQ(Glyphs(), std::vector<int32>{Glyph}) << "byte " << int(Byte);
    }
}

TEST_F(FQVANSIRendererTest, ControlOptionsChooseBetweenControlAndGlyph)
{
    struct FCase
    {
        const char* Name;
        std::string Bytes;
        void (*Set)(FQVCodePage437Options&);
        std::string Expected;
    };
    const FCase Cases[] = {
        {"tab parsed (to the next multiple of 8 columns)", "A\tB", [](FQVCodePage437Options&) {}, "S(0,0)'A' S(8,0)'B'"},
        {"tab as glyph", "A\tB", [](FQVCodePage437Options& O) { O.bParseTab = false; }, "S(0,0)'A?B'"},
        {"line feed parsed", "A\nB", [](FQVCodePage437Options&) {}, "S(0,0)'A' S(1,1)'B'"},
        {"line feed as glyph", "A\nB", [](FQVCodePage437Options& O) { O.bParseLinefeed = false; }, "S(0,0)'A?B'"},
        {"carriage return as glyph", "A\rB", [](FQVCodePage437Options& O) { O.bParseCarriageReturn = false; }, "S(0,0)'A?B'"},
        {"forced CR LF", "A\nB", [](FQVCodePage437Options& O) { O.bForceWindowsLineEndings = true; }, "S(0,0)'A' S(0,1)'B'"},
        {"SUB ends the picture", "AB\x1A" "C\r\nSAUCE", [](FQVCodePage437Options&) {}, "S(0,0)'AB'"},
        {"SUB parsed", "AB\x1A" "C", [](FQVCodePage437Options& O) { O.bParseSubstitute = true; }, "S(0,0)'ABC'"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Renderer->CodePageOptions = FQVCodePage437Options();
        Case.Set(Renderer->CodePageOptions);
        Draw(Case.Bytes);
        EXPECT_EQ(Renderer->Pending(), Case.Expected);
    }
    // The glyphs drawn for the controls read as glyphs.
    Renderer->CodePageOptions = FQVCodePage437Options();
    Renderer->CodePageOptions.bParseTab = Renderer->CodePageOptions.bParseLinefeed = Renderer->CodePageOptions.bParseCarriageReturn = false;
    Draw("\t\n\r");
    EXPECT_EQ(Glyphs(), (std::vector<int32>{0x25CB, 0x25D9, 0x266A}));

    // A forced carriage return is only added where none comes before the line feed.
    Renderer->CodePageOptions = FQVCodePage437Options();
    Renderer->CodePageOptions.bForceWindowsLineEndings = true;
    Renderer->bLimitBaudRate = true;
    Draw("A\r\nB\nC");
    EXPECT_EQ(FString(Renderer->BaudParseCache.Num(), Renderer->BaudParseCache.GetData()), FString(TEXT("A\r\nB\r\nC")));
}

TEST_F(FQVANSIRendererTest, WrapsAfterColumnEightyAndAtTheBottom)
{
    Draw(std::string(80, 'a') + "b");
    EXPECT_EQ(Renderer->Pending(), "S(0,0)'" + std::string(80, 'a') + "' S(0,1)'b'");

    // An 80-character line then CR LF leaves an empty line.
    Draw(std::string(80, 'a') + "\r\nx");
    EXPECT_EQ(Renderer->Pending(), "S(0,0)'" + std::string(80, 'a') + "' S(0,2)'x'");

    // Drawing from memory turns auto-wrap off: the last cell of the screen scrolls the picture.
    Draw(std::string(80 * 24, '.') + "Z");
    EXPECT_FALSE(Renderer->bAutoWrap);
    const std::string Full = Renderer->Pending();
    EXPECT_NE(Full.find("Sc(0,-1) S(0,23)'Z'"), std::string::npos) << Full.substr(Full.size() - 40);

    // A picture that turns auto-wrap on goes home from the bottom right instead.
    Draw("\x1b[?7h" + std::string(80 * 24, '.') + "Z");
    const std::string Homed = Renderer->Pending();
    EXPECT_EQ(Homed.find("Sc("), std::string::npos);
    EXPECT_EQ(Homed.substr(Homed.size() - 9), "S(0,0)'Z'");
}

// Art is a canvas: a line that ends with its background still set (common in real art) leaves the
// row its line feed brings in empty, on the whole screen and in a region alike, where a program's
// terminal fills it with that background. The kept screen holds the cells the art wrote, and no
// erase is recorded.
TEST_F(FQVANSIRendererTest, RowsALineFeedBringsInStayEmpty)
{
    std::string Lines;
    for (int Line = 0; Line < 30; ++Line)
    {
        Lines += "line " + std::to_string(Line) + "\x1b[44m X\r\n";
    }
    std::string Expected;
    for (int Line = 7; Line < 30; ++Line)
    {
        Expected += "line " + std::to_string(Line) + " X|";
    }
    const struct
    {
        const char* Name;
        std::string Bytes;
        /** The kept screen's rows: each set cell's glyph, '.' for a cell not set, right-trimmed. */
        std::string Screen;
    } Cases[] = {
        {"line feeds at the bottom", Lines + "\x1b[0m", Expected},
        {"line feeds in a region", "\x1b[2;4r\x1b[45m\x1b[4;1Ha\r\nb\r\n", "|a|b|||||||||||||||||||||"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Draw(Case.Bytes);
        const FQVVTScreenCells& Screen = Renderer->GetScreenCells();
        std::string Text;
        for (int32 Y = 0; Y < Screen.GetRows(); ++Y)
        {
            std::string Row;
            for (int32 X = 0; X < Screen.GetColumns(); ++X)
            {
                const FQVVTScreenCells::FCell Cell = Screen.Get(X, Y);
                Row += Cell.bSet ? static_cast<char>(Cell.Glyph) : '.';
            }
            Text.append(Y > 0 ? "|" : "").append(Row, 0, Row.find_last_not_of('.') + 1);
        }
        EXPECT_EQ(Text, Case.Screen);
        EXPECT_EQ(Renderer->Pending().find("E("), std::string::npos) << Renderer->Pending();
    }
}

// Art that sets a column mode is laid out at that width on a narrower renderer too, which clips
// it: drawn again (when the mode has reached the margins), it wraps where the mode says.
TEST_F(FQVANSIRendererTest, ArtsColumnModeKeepsItsWidthOnANarrowerRenderer)
{
    Root->UpdateScreenRect(FQVIntRect(0, 0, 40, 24), true);
    ASSERT_EQ(Renderer->GetTermSize(), FIntPoint(40, 24));
    const struct
    {
        const char* Mode;
        int32 Columns;
    } Cases[] = {{"\x1b[?3l", 80}, {"\x1b[?3h", 132}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Columns);
        const std::string Art = Case.Mode + std::string(Case.Columns + 5, 'a');
        Draw(Art);
        Draw(Art);
        EXPECT_EQ(Renderer->Pending(), "S(0,0)'" + std::string(Case.Columns, 'a') + "' S(0,1)'aaaaa'");
    }
}

TEST_F(FQVANSIRendererTest, EraseDisplayTwoHomesTheCursor)
{
    Draw("\x1b[5;5Hab\x1b[2Jc");
    EXPECT_EQ(Renderer->Pending(), "S(4,4)'ab' E(0,0-79,23) S(0,0)'c'");
    // Art's default background is the palette's black, which the erase paints (a program's
    // terminal leaves no colour there, for its theme's background to show).
    for (const FQVVTEmulatorOperation& Operation : Renderer->GetPendingVTEmuPayload()->Operations.Expanded())
    {
        if (Operation.Type == EQVVTEmulatorOperationType::EraseInLine)
        {
            EXPECT_EQ(Operation.Cell.BGColor, Renderer->GetColorPaletteColors()[0]);
        }
    }
    // Other erase modes keep the cursor where it was.
    Draw("\x1b[5;5Hab\x1b[Jc");
    EXPECT_EQ(Renderer->Pending(), "S(4,4)'ab' E(6,4-79,23) S(6,4)'c'");
}

// A picture shows no cursor, drawn or drawn again from memory (each drawing resets the emulator),
// unless its bytes ask for one.
TEST_F(FQVANSIRendererTest, APictureShowsNoCursorUnlessItAsksForOne)
{
    Draw("AB\r\nC");
    EXPECT_TRUE(Renderer->Cursor->IsHidden());
    Draw("AB\r\nC");
    EXPECT_TRUE(Renderer->Cursor->IsHidden());
    Draw("AB\x1b[?25h");
    EXPECT_FALSE(Renderer->Cursor->IsHidden());
    Draw("AB");
    EXPECT_TRUE(Renderer->Cursor->IsHidden());
}

TEST_F(FQVANSIRendererTest, CacheKeepsFilesByPath)
{
    const FString First = WriteTempFile("first");
    const FString Second = WriteTempFile("second");
    ASSERT_TRUE(Renderer->LoadFile(First));
    ASSERT_TRUE(Renderer->LoadFile(Second));
    EXPECT_EQ(Renderer->GetNumCachedFiles(), 2);
    // Gone from disk, still in memory: the second load of a path does not read the file again.
    ASSERT_EQ(std::remove(TCHAR_TO_UTF8(*First)), 0);
    EXPECT_TRUE(Renderer->LoadFile(First));
    EXPECT_EQ(Renderer->Shown(), "first");

    // Without caching every load empties the cache and reads the disk.
    Renderer->bCacheLoadedFiles = false;
    EXPECT_FALSE(Renderer->LoadFile(First));
    EXPECT_TRUE(Renderer->LoadFile(Second));
    EXPECT_EQ(Renderer->GetNumCachedFiles(), 1);

    Renderer->Reset(true);
    EXPECT_EQ(Renderer->GetNumCachedFiles(), 0);
    EXPECT_FALSE(Renderer->FileIsLoaded());
}

TEST_F(FQVANSIRendererTest, RelativePathsAreAppendedToTheContentFolder)
{
    Renderer->bFilePathRelative = true;
    FLogCapture Missing;
    EXPECT_FALSE(Renderer->LoadFile(TEXT("NoSuchArt.ans")));
    const FString Expected = FPaths::ConvertRelativePathToFull(FPaths::ProjectContentDir()) + TEXT("NoSuchArt.ans");
    EXPECT_EQ(Renderer->FilePath, Expected);
    EXPECT_TRUE(Missing.Contains(*(TEXT("QVANSIFileRenderer::LoadFile() :: Could not open file: ") + Expected)));
}

TEST_F(FQVANSIRendererTest, ChangesOfTheTerminalRedrawFromMemory)
{
    ASSERT_TRUE(Renderer->LoadFile(WriteTempFile("\x1b[31mhi")));
    Renderer->Render();
    ASSERT_EQ(Renderer->Dispatched.Num(), 1);
    EXPECT_EQ(Renderer->Dispatched[0], "S(0,0)'hi'");
    Renderer->Render();
    EXPECT_EQ(Renderer->Dispatched.Num(), 1) << "nothing new to draw";

    using FChange = void (*)(UQVTestANSIFileRenderer*);
    const FChange Changes[] = {[](UQVTestANSIFileRenderer* R) { R->ExtraOnTermResize(); },
                               [](UQVTestANSIFileRenderer* R) { R->ExtraOnFontSizeChanged(); },
                               [](UQVTestANSIFileRenderer* R) { R->ExtraOnTermThemeChanged(); }};
    for (const FChange Change : Changes)
    {
        const int32 Before = Renderer->Dispatched.Num();
        Change(Renderer);
        Renderer->Render();
        ASSERT_EQ(Renderer->Dispatched.Num(), Before + 1);
        EXPECT_EQ(Renderer->Dispatched.Last(), "S(0,0)'hi'");
    }
    // Unpaced, every full redraw told the delegate.
    EXPECT_EQ(Renderer->DrawCompletes, 4);
}

TEST_F(FQVANSIRendererTest, AutoSizingMeasuresThePictureSilently)
{
    Renderer->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    Renderer->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    Renderer->SetMargin(FQVIntMargin(1, 2, 3, 4));
    ASSERT_TRUE(Renderer->LoadFile(WriteTempFile("abc\r\n\x1b[5Cxy\r\nz")));
    EXPECT_TRUE(Renderer->Tick(0.0f));
    EXPECT_EQ(Renderer->GetContentSize(), FIntPoint(7, 3));
    EXPECT_EQ(Renderer->GetAbsoluteSize(), FIntPoint(7 + 1 + 3, 3 + 2 + 4));
    EXPECT_EQ(Renderer->DrawCompletes, 0) << "the measuring pass is not a drawing";
    EXPECT_EQ(Renderer->Dispatched.Num(), 0) << "the measuring pass dispatches nothing";
    EXPECT_TRUE(Renderer->bNeedsRedraw);
    EXPECT_TRUE(Renderer->bCanDispatchPayloadsToCellBuffer);
    // Measured once for the same sizing modes.
    EXPECT_FALSE(Renderer->Tick(0.0f));
}

TEST_F(FQVANSIRendererTest, PacedDrawingCompletesOnce)
{
    Renderer->LimitBaudRate(80);
    ASSERT_TRUE(Renderer->LoadFile(WriteTempFile("0123456789")));
    Renderer->Render();
    EXPECT_EQ(Renderer->DrawCompletes, 0);
    // Ten characters a second.
    Renderer->Tick(0.55f);
    EXPECT_EQ(Renderer->Pending(), "S(0,0)'01234'");
    EXPECT_EQ(Renderer->DrawCompletes, 0);
    Renderer->Tick(0.5f);
    EXPECT_EQ(Renderer->DrawCompletes, 1);
    Renderer->Tick(1.0f);
    EXPECT_EQ(Renderer->DrawCompletes, 1);
    // A redraw starts the animation over and completes again.
    Renderer->Redraw();
    Renderer->Render();
    Renderer->Tick(2.0f);
    EXPECT_EQ(Renderer->DrawCompletes, 2);
}

// Real ANSI art often holds NUL bytes, and ANSI cat always paces: a NUL is drawn as without pacing.
TEST_F(FQVANSIRendererTest, PacedDrawingOfNulBytesDrawsWhatUnpacedDrawingDraws)
{
    const std::string Art("\0A\0\x1b[1;33mB\0", 12);
    Draw(Art);
    const std::string Unpaced = Renderer->Pending();
    EXPECT_EQ(Renderer->CursorPos, FQVCoord(6, 1));

    Renderer->LimitBaudRate(9600);
    Draw(Art);
    EXPECT_EQ(Renderer->Pending(), "");
    Renderer->Tick(1.0f);
    EXPECT_EQ(Renderer->Pending(), Unpaced);
    EXPECT_EQ(Renderer->CursorPos, FQVCoord(6, 1));
    // The unpaced drawing completed at once, the paced one once its last character was parsed.
    EXPECT_EQ(Renderer->DrawCompletes, 2);
}

// A paced frame, however long, records no more edits than a payload may carry; the rest of the
// picture waits for the frames that follow, and all of it is drawn once.
TEST_F(FQVANSIRendererTest, PacedDrawingKeepsTheEditBoundAndDrawsTheRestLater)
{
    // 13,200 erasures of 80 cells: more edits than one payload may carry.
    constexpr int32 NumErasures = 13200;
    std::string Art;
    for (int32 Index = 0; Index < NumErasures; ++Index)
    {
        Art += "\x1b[80X";
    }
    static_assert(int64{NumErasures} * 80 > UQVANSIFileRenderer::MaxOperationsPerPayload);
    Renderer->LimitBaudRate(100000000);
    ASSERT_TRUE(Renderer->LoadFile(WriteTempFile(Art)));
    Renderer->Render();

    // An hour-long frame: one second of it would pay for the whole picture many times over.
    Renderer->Tick(3600.0f);
    const int32 FirstFrame = Renderer->GetPendingVTEmuPayload()->Operations.Num();
    EXPECT_GE(FirstFrame, UQVANSIFileRenderer::MaxOperationsPerPayload);
    // The sequence that reached the bound is finished: at most one erasure beyond it.
    EXPECT_LE(FirstFrame, UQVANSIFileRenderer::MaxOperationsPerPayload + 80);
    EXPECT_TRUE(Renderer->HasPendingPacedOutput());
    EXPECT_EQ(Renderer->DrawCompletes, 0);

    // The same frame's render hands the edits over; the next frames draw the rest.
    Renderer->Render();
    for (int32 Frame = 0; Frame < 10 && Renderer->HasPendingPacedOutput(); ++Frame)
    {
        Renderer->Tick(1.0f / 60.0f);
        Renderer->Render();
    }
    EXPECT_FALSE(Renderer->HasPendingPacedOutput());
    EXPECT_EQ(Renderer->DrawCompletes, 1);
    EXPECT_EQ(Renderer->DispatchedOperations, int64{NumErasures} * 80);
}

TEST_F(FQVANSIRendererTest, FilesThatCannotBeReadSafelyAreRefused)
{
    const std::string Fifo = std::string(TCHAR_TO_UTF8(*WriteTempFile(""))) + ".fifo";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    TempFiles.push_back(Fifo);
    const FString Large = WriteTempFile("");
    ASSERT_EQ(truncate(TCHAR_TO_UTF8(*Large), 50ll * 1024 * 1024), 0);

    struct FCase
    {
        FString Path;
        const TCHAR* Reason;
    };
    const FCase Cases[] = {
        {TEXT("/no/such/dir/art.ans"), TEXT("Could not open file: /no/such/dir/art.ans")},
        // Neither waits for a writer nor reads forever: only regular files are opened.
        {FString::FromUTF8(Fifo), TEXT(".fifo")},
        {TEXT("/dev/zero"), TEXT("Could not open file: /dev/zero")},
        {Large, TEXT("(larger than 8388608 bytes)")},
        // Any scheme but http and https is a file path.
        {TEXT("file:///etc/hostname"), TEXT("Could not open file: file:///etc/hostname")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Path));
        Log.Clear();
        EXPECT_FALSE(Renderer->LoadFile(Case.Path));
        EXPECT_TRUE(Log.Contains(Case.Reason));
        EXPECT_TRUE(Log.Contains(TEXT("QVANSIFileRenderer::LoadFile() :: Could not open file: ")));
    }
}

TEST_F(FQVANSIRendererTest, HostileSequencesStayBounded)
{
    // Huge counts and parameter lists, then a drawing that would record more edits than a payload
    // may carry: all end quickly with bounded memory.
    std::string Bytes = "\x1b[" + std::string(100000, '9') + "C\x1b[99999999999X\x1b[" + std::string(50000, ';') + "m";
    Bytes += "\x1b[2147483647;2147483647H\x1b[2147483647A\x1b[2147483647B\rok";
    Draw(Bytes);
    const std::string Drawn = Renderer->Pending();
    EXPECT_NE(Drawn.find("'ok'"), std::string::npos) << Drawn;

    Draw(std::string(3 * 1024 * 1024, '#'));
    EXPECT_LE(Renderer->GetPendingVTEmuPayload()->Operations.Num(), UQVANSIFileRenderer::MaxOperationsPerPayload);
    EXPECT_TRUE(Log.Contains(TEXT("stopped after 1048576 cell edits")));
}
