#include "Common/QvScopedTempDir.h"
#include "HTTP/Support/QvLocalHttpServer.h"
#include "HostProcess.h"
#include "HostReplayFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <set>

// Xlib last: its macros would clash with other names.
#include "HostX11Pixels.h"

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvhost_" + std::to_string(getpid()) + "_" + Name;
}

// Where things are in an 800 x 480 frame of the demonstration widget (window pixels, scale 1).
constexpr int StripX = 40, StripY = 330, BlockPitch = 16;
constexpr int BoxX0 = 470, BoxX1 = 690, BoxBorder = 6;
int BoxY(int Index)
{
    return 40 + Index * 85;
}

/** One cell of the host's --cells-out JSON. */
struct FCell
{
    int Code;
    unsigned Foreground;
    unsigned Background;
};

/** The cells of a --cells-out file, row by row; every cell is written as [code,"RRGGBB","RRGGBB"]. */
std::vector<FCell> ReadCells(const std::string& Json)
{
    std::vector<FCell> Grid;
    for (size_t At = Json.find("\"cells\""); At != std::string::npos && (At = Json.find('[', At + 1)) != std::string::npos;)
    {
        int Code = 0;
        char Foreground[7] = {}, Background[7] = {};
        if (std::sscanf(Json.c_str() + At, "[%d,\"%6[0-9A-F]\",\"%6[0-9A-F]\"]", &Code, Foreground, Background) == 3)
        {
            Grid.push_back({Code, static_cast<unsigned>(std::stoul(Foreground, nullptr, 16)),
                            static_cast<unsigned>(std::stoul(Background, nullptr, 16))});
        }
    }
    return Grid;
}

/**
 * Expects the glyphs of the first Checked columns of each row of Grid (Columns wide) to be the text
 * of Rows, blanks past its end.
 */
void ExpectRowTexts(const std::vector<FCell>& Grid, int Columns, const std::vector<std::string>& Rows, int Checked)
{
    for (size_t Y = 0; Y < Rows.size(); ++Y)
    {
        const std::string& Row = Rows[Y];
        for (int X = 0; X < Checked; ++X)
        {
            const int Want = X < static_cast<int>(Row.size()) ? Row[static_cast<size_t>(X)] : 32;
            EXPECT_EQ(Grid[Y * static_cast<size_t>(Columns) + static_cast<size_t>(X)].Code, Want) << X << "," << Y;
        }
    }
}

/** A --cells-out file: its size and its cells. */
struct FCellsFile
{
    int Columns = 0;
    int Rows = 0;
    std::vector<FCell> Grid;
};

/** Reads a --cells-out file; fails the test when it cannot be read whole. */
void ReadCellsFile(const std::string& Path, FCellsFile& Out)
{
    const std::string Json = FTestProcess::ReadFile(Path);
    ASSERT_EQ(std::sscanf(Json.c_str(), "{\"columns\":%d,\"rows\":%d", &Out.Columns, &Out.Rows), 2) << Json.substr(0, 80);
    Out.Grid = ReadCells(Json);
    ASSERT_EQ(Out.Grid.size(), static_cast<size_t>(Out.Columns * Out.Rows));
}

/** Whether Text stands in one row of the cells, and where (row and column, 0-based). */
bool FindInCells(const FCellsFile& File, const std::string& Text, int& OutRow, int& OutColumn)
{
    for (int Row = 0; Row < File.Rows; ++Row)
    {
        std::string Line;
        for (int Column = 0; Column < File.Columns; ++Column)
        {
            const int Code = File.Grid[static_cast<size_t>(Row * File.Columns + Column)].Code;
            Line += Code >= 32 && Code < 127 ? static_cast<char>(Code) : '?';
        }
        if (const size_t At = Line.find(Text); At != std::string::npos)
        {
            OutRow = Row;
            OutColumn = static_cast<int>(At);
            return true;
        }
    }
    return false;
}

/** The host's arguments run through the shell so that its standard error goes to ErrorsPath. */
std::vector<std::string> WithErrorsTo(const std::string& ErrorsPath, const std::vector<std::string>& HostArgs)
{
    std::vector<std::string> Args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>'" + ErrorsPath + "'"};
    Args.insert(Args.end(), HostArgs.begin(), HostArgs.end());
    return Args;
}

bool HasTool(const char* Path)
{
    return access(Path, X_OK) == 0;
}

/** Errors of requests on a window that is not (yet) viewable are answers here, not the end of the test. */
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The demonstration scene in an 800 x 480 window: its three boxes side by side between the title
// and status lines. The focused box draws a heavy frame in its bright accent: green for SYSTEM,
// which has the focus at first, yellow for NOTES, which no other box draws in.
constexpr int BoxesTop = 48, BoxesHeight = 384;
constexpr int SystemX = 0, NotesX = 272, SceneBoxWidth = 256;
bool IsBrightGreen(unsigned long Rgb)
{
    const int R = static_cast<int>(Rgb >> 16 & 0xFF), G = static_cast<int>(Rgb >> 8 & 0xFF);
    return G >= 200 && R <= 200 && G - R >= 30;
}
bool IsBrightYellow(unsigned long Rgb)
{
    return (Rgb >> 16 & 0xFF) >= 200 && (Rgb >> 8 & 0xFF) >= 160 && (Rgb & 0xFF) <= 150;
}
} // namespace

TEST(HostProgramTest, OffscreenScriptedKeysChangeTheFrameWhereTheFocusedObjectsDraw)
{
    const std::string Plain = TempPath("plain.png"), Typed = TempPath("typed.png");
    const std::string PlainLog = TempPath("plain.log"), TypedLog = TempPath("typed.log");
    const std::vector<std::string> Common = {QV_HOST_EXE, "--offscreen", "--plain", "--demo-widget", "--frames", "6", "--size", "800x480"};
    std::vector<std::string> PlainArgs = Common, TypedArgs = Common;
    PlainArgs.insert(PlainArgs.end(), {"--png", Plain});
    TypedArgs.insert(TypedArgs.end(), {"--png", Typed, "--keys", "ab{Tab}c"});
    ASSERT_EQ(FTestProcess::Run(PlainArgs, {}, PlainLog, 300.0), 0) << FTestProcess::ReadFile(PlainLog);
    ASSERT_EQ(FTestProcess::Run(TypedArgs, {}, TypedLog, 300.0), 0) << FTestProcess::ReadFile(TypedLog);
    EXPECT_NE(FTestProcess::ReadFile(TypedLog).find("3 typed blocks; focused box 1."), std::string::npos)
        << FTestProcess::ReadFile(TypedLog);

    FTestImage Before, After;
    ASSERT_TRUE(Before.Load(Plain));
    ASSERT_TRUE(After.Load(Typed));
    ASSERT_EQ(After.Width, 800);
    ASSERT_EQ(After.Height, 480);
    // Where the typed characters and the moved focus draw, the frames differ...
    for (int Block = 0; Block < 3; ++Block)
    {
        const int X = StripX + Block * BlockPitch;
        EXPECT_TRUE(After.DiffersIn(Before, X, StripY, X + 14, StripY + 20)) << "typed block " << Block;
    }
    EXPECT_TRUE(After.DiffersIn(Before, BoxX0, BoxY(0), BoxX1, BoxY(0) + BoxBorder)) << "box 0 lost the focus";
    EXPECT_TRUE(After.DiffersIn(Before, BoxX0, BoxY(1), BoxX1, BoxY(1) + BoxBorder)) << "box 1 gained it";
    // ...and nowhere else: the next block place, box 2, the outer frame, the animated image (the
    // same frames in both runs) are the same.
    EXPECT_FALSE(After.DiffersIn(Before, StripX + 3 * BlockPitch, StripY, 700, StripY + 96));
    EXPECT_FALSE(After.DiffersIn(Before, BoxX0, BoxY(2), BoxX1, BoxY(2) + 70));
    EXPECT_FALSE(After.DiffersIn(Before, 0, 0, 800, 30));
    EXPECT_FALSE(After.DiffersIn(Before, 40, 40, 424, 280));
    for (const std::string& Path : {Plain, Typed, PlainLog, TypedLog})
    {
        std::remove(Path.c_str());
    }
}

TEST(HostProgramTest, ARealWindowUnderAVirtualXServerTakesDesktopKeysAndShowsThem)
{
    const std::string XLog = TempPath("xvfb.log");
    FTestXServer Server;
    if (!Server.Start("1024x768x24", XLog))
    {
        GTEST_SKIP() << Server.Error;
    }
    ASSERT_TRUE(HasTool("/usr/bin/xdotool")) << "xdotool is missing (Scripts/test.sh installs it)";

    // The desktop libraries SDL loads (the message bus among them) leave blocks behind at exit that
    // are not ours and that suppressions cannot name (their module is unloaded by then): leak
    // checking is off for this run; the offscreen runs check the same code for leaks.
    const std::vector<std::string> Env = {"DISPLAY=" + Server.DisplayName, "SDL_RENDER_DRIVER=software",
                                          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    const std::string Png = TempPath("window.png"), HostLog = TempPath("window.log"), ToolLog = TempPath("xdotool.log");
    const pid_t Host = FTestProcess::Start({QV_HOST_EXE, "--plain", "--demo-scene", "--size", "800x480", "--png", Png}, Env, HostLog);
    // The demonstration scene: the keys typed into the window reach its focused box.

    // The window once it is mapped: only then can it take the focus and be read back.
    const int Found = FTestProcess::Run({"timeout", "120", "xdotool", "search", "--onlyvisible", "--sync", "--name", "^Quorvin$"}, Env, ToolLog, 130.0);
    std::string WindowId = FTestProcess::ReadFile(ToolLog);
    WindowId = WindowId.substr(0, WindowId.find('\n'));
    EXPECT_EQ(Found, 0) << "no window appeared: " << FTestProcess::ReadFile(HostLog);
    Display* XDisplay = Found == 0 ? XOpenDisplay(Server.DisplayName.c_str()) : nullptr;
    EXPECT_TRUE(Found != 0 || XDisplay != nullptr) << "the X server takes no connection";
    if (XDisplay != nullptr)
    {
        XSetErrorHandler(&IgnoreXError);
        const unsigned long XWindow = std::stoul(WindowId);
        // The terminal's first frames (root screen, worker, fonts, render chains) are slow under the
        // sanitizers: the keys are typed once its image shows, with the SYSTEM box focused.
        const bool bShown = WaitForX11Pixels(XDisplay, XWindow, SystemX, BoxesTop, SceneBoxWidth, BoxesHeight, 5000, IsBrightGreen);
        EXPECT_TRUE(bShown) << "the window never showed the scene's focused SYSTEM box\n" << FTestProcess::ReadFile(HostLog);
        EXPECT_EQ(FTestProcess::Run({"xdotool", "windowfocus", "--sync", WindowId}, Env, ToolLog, 30.0), 0);
        EXPECT_EQ(FTestProcess::Run({"xdotool", "type", "--delay", "60", "hey"}, Env, ToolLog, 30.0), 0);
        EXPECT_EQ(FTestProcess::Run({"xdotool", "key", "Tab"}, Env, ToolLog, 30.0), 0);
        // The keys land in order: once the last one, Tab, has moved the focus to the NOTES box and
        // its frame shows, every key has.
        EXPECT_TRUE(bShown && WaitForX11Pixels(XDisplay, XWindow, NotesX, BoxesTop, SceneBoxWidth, BoxesHeight, 3000, IsBrightYellow))
            << "the window never showed the focus moved to NOTES\n" << FTestProcess::ReadFile(HostLog);
        XCloseDisplay(XDisplay);
    }
    kill(Host, SIGTERM);
    EXPECT_EQ(FTestProcess::Wait(Host, 120.0), 0) << FTestProcess::ReadFile(HostLog);
    Server.Stop();

    const std::string Output = FTestProcess::ReadFile(HostLog);
    EXPECT_NE(Output.find("Quorvin host: window open (800 x 480)"), std::string::npos) << Output;
    EXPECT_NE(Output.find("focused box NOTES; SYSTEM typed \"hey\""), std::string::npos) << Output;
    FTestImage Shown;
    ASSERT_TRUE(Shown.Load(Png)) << Output;
    ASSERT_EQ(Shown.Width, 800);
    ASSERT_EQ(Shown.Height, 480);
    // The window shows the terminal's picture, not an empty window: a good part of it is lit.
    int Lit = 0;
    for (int Y = 0; Y < Shown.Height; Y += 4)
    {
        for (int X = 0; X < Shown.Width; X += 4)
        {
            const unsigned P = Shown.Pixel(X, Y);
            Lit += ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF) > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(Lit, 200) << "lit pixels sampled from the window";
    for (const std::string& Path : {Png, HostLog, ToolLog, XLog})
    {
        std::remove(Path.c_str());
    }
}

// The terminal takes the cells asked for once its font is applied and keeps them: the cursor the
// bytes leave is the one written, and shown.
TEST(HostProgramTest, VTReplayFeedsAFileToAnEmulatorAndWritesItsVisibleCells)
{
    const std::string Input = TempPath("replay.vt"), Cells = TempPath("cells.json"), Image = TempPath("replay.png");
    const std::string Log = TempPath("replay.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "\x1b[2J\x1b[H\x1b[31mRED\x1b[0m\r\n\x1b[44m  \x1b[0m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\nend";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input, "--cells", "20x5",
                                           "--cells-out", Cells, "--terminal-png", Image};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);

    const std::string Json = FTestProcess::ReadFile(Cells);
    ASSERT_EQ(Json.rfind("{\"columns\":20,\"rows\":5,\"cursor\":[3,4],\"cells\":[[", 0), 0u) << Json.substr(0, 80);
    const std::vector<FCell> Grid = ReadCells(Json);
    ASSERT_EQ(Grid.size(), 100u);
    const auto At = [&Grid](int X, int Y) { return Grid[static_cast<size_t>(Y * 20 + X)]; };

    const int Codes[3][5] = {{'R', 'E', 'D', 32, 32}, {32, 32, 0x250C, 0x2500, 0x2510}, {'e', 'n', 'd', 32, 32}};
    for (int Y = 0; Y < 3; ++Y)
    {
        for (int X = 0; X < 5; ++X)
        {
            EXPECT_EQ(At(X, Y).Code, Codes[Y][X]) << X << "," << Y;
        }
    }
    EXPECT_EQ(At(19, 4).Code, 32);
    // The palette's colours as the screen shows them (sRGB): red text, a blue background where the
    // spaces were drawn, the default grey on black elsewhere.
    EXPECT_EQ(At(0, 0).Foreground, 0xAA0000u);
    EXPECT_EQ(At(0, 0).Background, 0x000000u);
    EXPECT_EQ(At(0, 1).Background, 0x0000AAu);
    EXPECT_EQ(At(1, 1).Background, 0x0000AAu);
    EXPECT_EQ(At(2, 1).Background, 0x000000u);
    EXPECT_EQ(At(2, 1).Foreground, 0xAAAAAAu);
    EXPECT_EQ(At(0, 2).Foreground, 0xAAAAAAu);
    // The cursor shows where the bytes left it, as on a terminal running the program that wrote
    // them (which never asked for a cursor): its cell after "end" is lit.
    EXPECT_NE(At(3, 2).Background, 0x000000u);
    EXPECT_EQ(At(4, 2).Background, 0x000000u);

    // The image is the 20 x 5 cells asked for, and red is lit where the red text is (top left).
    FTestImage Picture;
    ASSERT_TRUE(Picture.Load(Image));
    ASSERT_TRUE(Picture.Width > 0 && Picture.Width % 20 == 0 && Picture.Height % 5 == 0) << Picture.Width << "x" << Picture.Height;
    int RedPixels = 0;
    for (int Y = 0; Y < Picture.Height / 5; ++Y)
    {
        for (int X = 0; X < 3 * Picture.Width / 20; ++X)
        {
            const unsigned char* Pixel = &Picture.Rgba[static_cast<size_t>((Y * Picture.Width + X) * 4)];
            RedPixels += Pixel[0] > 120 && Pixel[1] < 60 && Pixel[2] < 60;
        }
    }
    EXPECT_GT(RedPixels, 10);
    for (const std::string& Path : {Input, Cells, Image, Log})
    {
        std::remove(Path.c_str());
    }
}

// A replayed file is read as UTF-8: a byte that is not part of a character shows as U+FFFD, one
// for each broken piece, and never acts (0x98 would open a string, E2 9B then "2J" would clear);
// a character the file ends inside of is broken too.
TEST(HostProgramTest, VTReplayShowsBytesThatAreNotUTF8AsReplacementsAndGoesOn)
{
    const std::string Input = TempPath("stray.vt"), Cells = TempPath("stray.json"), Log = TempPath("stray.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "abc\x98" "def\r\nghi\r\nB3 \xF0\x9F\x98 B4\r\ntop\xE2\x9B" "2J\r\nend\xE2\x82";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x5", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 100u);
    constexpr int R = 0xFFFD;
    const int Codes[5][8] = {{'a', 'b', 'c', R, 'd', 'e', 'f', 32},
                             {'g', 'h', 'i', 32, 32, 32, 32, 32},
                             {'B', '3', 32, R, 32, 'B', '4', 32},
                             {'t', 'o', 'p', R, '2', 'J', 32, 32},
                             {'e', 'n', 'd', R, 32, 32, 32, 32}};
    for (int Y = 0; Y < 5; ++Y)
    {
        for (int X = 0; X < 8; ++X)
        {
            EXPECT_EQ(Grid[static_cast<size_t>(Y * 20 + X)].Code, Codes[Y][X]) << X << "," << Y;
        }
    }
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A replayed file's scrolling region scrolls alone: the rows above and below it stay. And a saved
// place is a place on the screen: after the whole screen scrolled, the restore goes back to it.
TEST(HostProgramTest, VTReplayScrollsARegionAloneAndRestoresToTheSavedPlace)
{
    const std::string Input = TempPath("region.vt"), Cells = TempPath("region.json"), Log = TempPath("region.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "\x1b[1;1HT\x1b[6;1HZ\x1b[2;4r\x1b[2;1Ha\r\nbbb\r\nc\r\nd\r\ne"
             << "\x1b[r\x1b[5;10H\x1b" "7\x1b[6;1H\r\n\x1b" "8X";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x6", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 120u);
    // Rows T c d e _ Z after the region's line feeds ("c" took the place of "bbb", whose other cells
    // the region's scroll emptied), one row up after the whole screen's, and the X on row 5, column
    // 10, where the cursor was saved.
    ExpectRowTexts(Grid, 20, {"c", "d", "e", "", "Z        X", ""}, 12);
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A replayed file as programs write it: a full reset (ESC c) undoes a region and a colour left
// behind; erasing the display with left and right margins erases whole rows; a status row placed
// with HVP between a save and a restore leaves the output in its own colours; a progress line
// redrawn from column 1 (CHA); a restore brings back the colour saved with the cursor.
TEST(HostProgramTest, VTReplayPlacesWithHVPAndCHAResetsWithESCcAndRestoresTheRendition)
{
    const std::string Input = TempPath("seq.vt"), Cells = TempPath("seq.json"), Log = TempPath("seq.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "\x1b[1;3r\x1b[41mjunk\x1b" "c" << std::string(20, 'x') << "\x1b[6;1H" << std::string(20, 'x')
             << "\x1b[?69h\x1b[3;6s\x1b[2J\x1b[?69l"
             << "\x1b[1;5r\x1b" "7\x1b[6;0f\x1b[44mSTATUS\x1b" "8"
             << "p 0%\x1b[1G\x1b[2Kp 10%\r\n"
             << "\x1b[31mA\x1b" "7\x1b[32;44mB\x1b" "8\x1b[3;3HC";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x6", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 120u);
    ExpectRowTexts(Grid, 20, {"p 10%", "AB", "  C", "", "", "STATUS"}, 20);
    const auto At = [&Grid](int X, int Y) { return Grid[static_cast<size_t>(Y * 20 + X)]; };
    const unsigned Grey = 0xAAAAAAu, Black = 0x000000u, Red = 0xAA0000u, Blue = 0x0000AAu;
    const struct
    {
        int X;
        int Y;
        unsigned Foreground;
        unsigned Background;
    } Colours[] = {{0, 0, Grey, Black}, {4, 0, Grey, Black}, {0, 1, Red, Black}, {1, 1, 0x00AA00u, Blue},
                   {2, 2, Red, Black},  {0, 5, Grey, Blue},  {5, 5, Grey, Blue}};
    for (const auto& Cell : Colours)
    {
        EXPECT_EQ(At(Cell.X, Cell.Y).Foreground, Cell.Foreground) << Cell.X << "," << Cell.Y << std::hex << " " << At(Cell.X, Cell.Y).Foreground;
        EXPECT_EQ(At(Cell.X, Cell.Y).Background, Cell.Background) << Cell.X << "," << Cell.Y << std::hex << " " << At(Cell.X, Cell.Y).Background;
    }
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A replayed program's requests are answered as the program would read them on its standard input:
// the device attributes of a VT100, its status, the cursor's place counted from the scrolling
// region's top in origin mode, the terminal's parameters. And a colour code whose last value is
// empty ends in a reset: the X shows in the default colours.
TEST(HostProgramTest, VTReplayWritesTheRepliesAProgramWouldRead)
{
    const std::string Input = TempPath("ask.vt"), Replies = TempPath("ask.replies"), Cells = TempPath("ask.json");
    const std::string Log = TempPath("ask.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "\x1b[c\x1b[>c\x1b[5n\x1b[5;10r\x1b[?6h\x1b[2;1H\x1b[6n\x1b[?6l\x1b[x\x1b[r\x1b[H\x1b[31;mX";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input, "--cells", "20x12",
                                           "--replies-out", Replies, "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    EXPECT_EQ(FTestProcess::ReadFile(Replies), "\x1b[?1;0c\x1b[>0;20;0c\x1b[0n\x1b[2;1R\x1b[2;1;1;128;128;1;0x");
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 240u);
    EXPECT_EQ(Grid[0].Code, static_cast<int>('X'));
    EXPECT_EQ(Grid[0].Foreground, 0xAAAAAAu) << std::hex << Grid[0].Foreground;
    for (const std::string& Path : {Input, Replies, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A replay is read and fed in pieces: whatever straddles the border between two pieces (a
// character of two or three bytes, a control sequence) acts as if it came in one. The file holds
// several pieces of BEL (which does nothing); each border is crossed by one row's straddler.
TEST(HostProgramTest, VTReplayFeedsAFileOfSeveralPiecesWholeAcrossTheirBorders)
{
    const std::string Input = TempPath("pieces.vt"), Cells = TempPath("pieces.json"), Log = TempPath("pieces.log");
    const struct
    {
        const char* Row;      // placed before the straddler
        const char* Straddler;
        size_t BytesBefore;   // of the straddler, before the border
    } Borders[] = {
        {"\x1b[1;1Ha", "\xC3\xA9", 1},     // e acute, 1 | 1
        {"\x1b[2;1Hb", "\xE2\x82\xAC", 2}, // euro sign, 2 | 1
        {"\x1b[3;1Hc", "\xE2\x94\x80", 1}, // box line, 1 | 2
        {"\x1b[4;1Hd", "\x1b[31m", 3},     // red, "ESC [ 3" | "1m"
    };
    std::string Bytes;
    for (size_t Index = 0; Index < std::size(Borders); ++Index)
    {
        const std::string Row = Borders[Index].Row;
        const size_t Border = (Index + 1) * static_cast<size_t>(FHostReplayFile::PieceBytes);
        Bytes.append(Border - Borders[Index].BytesBefore - Row.size() - Bytes.size(), '\a');
        Bytes += Row + Borders[Index].Straddler + "z";
    }
    Bytes += "\x1b[0m\x1b[5;1Hend";
    {
        std::ofstream File(Input, std::ios::binary);
        File << Bytes;
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x5", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    EXPECT_NE(FTestProcess::ReadFile(Log).find("replayed " + std::to_string(Bytes.size()) + " bytes"), std::string::npos);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 100u);
    const int Codes[5][4] = {{'a', 0xE9, 'z', 32}, {'b', 0x20AC, 'z', 32}, {'c', 0x2500, 'z', 32}, {'d', 'z', 32, 32}, {'e', 'n', 'd', 32}};
    for (int Y = 0; Y < 5; ++Y)
    {
        for (int X = 0; X < 4; ++X)
        {
            EXPECT_EQ(Grid[static_cast<size_t>(Y * 20 + X)].Code, Codes[Y][X]) << X << "," << Y;
        }
    }
    EXPECT_EQ(Grid[61].Foreground, 0xAA0000u) << "the colour split between pieces is red";
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// The rows a scroll brings in take the background, in a region and on the whole screen (checked
// against libvterm): magenta rows from the region's line feeds, then cyan from the screen's.
TEST(HostProgramTest, VTReplayPaintsTheRowsAScrollBringsInInTheBackground)
{
    const std::string Input = TempPath("bce.vt"), Cells = TempPath("bce.json"), Log = TempPath("bce.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "\x1b[2;5r\x1b[45m\x1b[5;1Ha\nb\nc\n\x1b[r\x1b[46m\x1b[6;1H\n";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x6", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 120u);
    constexpr unsigned Magenta = 0xAA00AAu, Cyan = 0x00AAAAu;
    // Each row's backgrounds, column 0 and columns 1 to 19 ('m' magenta, 'c' cyan, '-' neither).
    const char* const Rows[6] = {"m-", "mm", "mm", "mm", "--", "cc"};
    for (int Y = 0; Y < 6; ++Y)
    {
        // The cursor's cell (column 0 of the last row) shows the cursor.
        for (int X = Y == 5 ? 1 : 0; X < 20; ++X)
        {
            const unsigned Background = Grid[static_cast<size_t>(Y * 20 + X)].Background;
            const char Shown = Background == Magenta ? 'm' : Background == Cyan ? 'c' : '-';
            EXPECT_EQ(Shown, Rows[Y][X == 0 ? 0 : 1]) << X << "," << Y << std::hex << " " << Background;
        }
    }
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A line feed under reverse video brings its row in with the background alone, the default one
// here (as tmux and xterm do): the row "after" is printed on shows no light band past its text.
TEST(HostProgramTest, VTReplayBringsARowInUnderReverseVideoWithoutItsForeground)
{
    const std::string Input = TempPath("rev.vt"), Cells = TempPath("rev.json"), Log = TempPath("rev.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "1\r\n2\r\n3\r\n4\r\n5\r\n\x1b[7mTITLE\r\n\x1b[0mafter";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x5", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 100u);
    EXPECT_EQ(Grid[60].Code, 'T');
    EXPECT_EQ(Grid[60].Background, 0xAAAAAAu) << "TITLE itself is in reverse video";
    EXPECT_EQ(Grid[80].Code, 'a');
    // Past "after" and the cursor's cell after it.
    for (int X = 6; X < 20; ++X)
    {
        EXPECT_EQ(Grid[static_cast<size_t>(80 + X)].Background, 0u) << X << std::hex << " " << Grid[static_cast<size_t>(80 + X)].Background;
    }
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A pipe is read until its writer ends it, however it hands the bytes over (a character split
// between two writes comes whole).
TEST(HostProgramTest, VTReplayReadsAPipeUntilItsWriterEndsIt)
{
    const std::string Fifo = TempPath("replay.fifo"), Cells = TempPath("fifo.json"), Log = TempPath("fifo.log");
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Fifo,
                                           "--cells", "20x5", "--cells-out", Cells};
    const pid_t Host = FTestProcess::Start(Args, {}, Log);
    ASSERT_GT(Host, 0);
    // The pipe opens for writing once the host holds it open for reading.
    int Writer = -1;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((Writer = open(Fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO && std::chrono::steady_clock::now() < Deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(Writer, 0) << std::strerror(errno);
    if (Writer >= 0)
    {
        fcntl(Writer, F_SETFL, 0);
        for (const std::string& Part : {std::string("pipe \xE2\x82"), std::string("\xAC ok\r\nend")})
        {
            EXPECT_EQ(write(Writer, Part.data(), Part.size()), static_cast<ssize_t>(Part.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        close(Writer);
    }
    ASSERT_EQ(FTestProcess::Wait(Host, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 100u);
    const std::u16string Rows[2] = {u"pipe \u20AC ok", u"end"};
    for (int Y = 0; Y < 2; ++Y)
    {
        for (int X = 0; X < static_cast<int>(Rows[Y].size()); ++X)
        {
            EXPECT_EQ(Grid[static_cast<size_t>(Y * 20 + X)].Code, Rows[Y][static_cast<size_t>(X)]) << X << "," << Y;
        }
    }
    for (const std::string& Path : {Fifo, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// What may never end (a device) is refused before anything starts, as is a folder, with a clear
// error and status 1: the host never reads it, nor runs out of memory on it.
TEST(HostProgramTest, VTReplayRefusesADeviceOrAFolderWithAClearError)
{
    const std::string Log = TempPath("refused.log");
    const struct
    {
        std::string Path;
        std::string Said;
    } Cases[] = {
        {"/dev/zero", "--vt-replay: could not read /dev/zero: it is a device; a replay reads a file, or a pipe until it ends."},
        {"/dev/null", "--vt-replay: could not read /dev/null: it is a device"},
        {QvTest::ProcessTempDir(), "it is a folder; a replay reads a file, or a pipe until it ends."},
        {TempPath("missing.vt"), "--vt-replay: could not read " + TempPath("missing.vt") + ": No such file or directory."},
    };
    for (const auto& Case : Cases)
    {
        const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Case.Path, "--cells", "20x5"};
        EXPECT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 1) << Case.Path;
        const std::string Said = FTestProcess::ReadFile(Log);
        EXPECT_NE(Said.find(Case.Said), std::string::npos) << Said;
        EXPECT_EQ(Said.find("replayed"), std::string::npos) << Said;
    }
    std::remove(Log.c_str());
}

// A terminal of more pixels than the host draws (8192 a side: with the font's cells of 11 x 21
// pixels, 744 x 390 cells) is refused once the font gives the cells' size, before it is made,
// naming the size, with status 1; one at the edge is drawn and its picture written.
TEST(HostProgramTest, VTReplayRefusesCellsBeyondThePixelsTheHostDraws)
{
    const std::string Input = TempPath("edge.vt"), Log = TempPath("edge.log"), Image = TempPath("edge.png");
    std::ofstream(Input, std::ios::binary) << "hello world\n";
    const struct
    {
        std::string Cells;
        int ExitStatus;
        std::string Said;
    } Cases[] = {
        {"1000x1000", 1, "Quorvin host: --vt-replay: --cells 1000x1000 makes a terminal of 11000 x 21000 pixels with the font's cells of "
                         "11 x 21, more than the 8192 x 8192 the host draws (at most 744 x 390 cells)."},
        {"745x1", 1, "--cells 745x1 makes a terminal of 8195 x 21 pixels"},
        {"1x391", 1, "--cells 1x391 makes a terminal of 11 x 8211 pixels"},
        {"744x1", 0, "wrote the terminal image " + Image + " (8184 x 21)."},
        {"1x390", 0, "wrote the terminal image " + Image + " (11 x 8190)."},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Cells);
        const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input, "--cells", Case.Cells,
                                               "--terminal-png", Image};
        EXPECT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), Case.ExitStatus);
        const std::string Said = FTestProcess::ReadFile(Log);
        EXPECT_NE(Said.find(Case.Said), std::string::npos) << Said;
        EXPECT_EQ(Said.find("replayed") != std::string::npos, Case.ExitStatus == 0) << Said;
        std::remove(Image.c_str());
    }
    std::remove(Log.c_str());
    std::remove(Input.c_str());
}

// A replay ends once its image shows: at a size the renderer cannot draw that image at (a
// terminal one pixel high, whose glow would have no pixels) it is refused before any byte goes
// in, naming the size and why, with status 1.
TEST(HostProgramTest, VTReplayRefusesASizeItsImageCannotBeDrawnAt)
{
    const std::string Input = TempPath("flat.vt"), Log = TempPath("flat.log");
    std::ofstream(Input, std::ios::binary) << "hello world\n";
    const struct
    {
        std::string Size;
        std::string Said;
    } Cases[] = {
        {"8192x1", "Quorvin host: --vt-replay: the renderer cannot draw the terminal's image at 8192 x 1 pixels (its glow would be "
                   "4608 x 0 pixels)."},
        {"1x1", "Quorvin host: --vt-replay: the renderer cannot draw the terminal's image at 1 x 1 pixels (its glow would be 0 x 0 "
                "pixels)."},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Size);
        const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input, "--size", Case.Size};
        EXPECT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 1);
        const std::string Said = FTestProcess::ReadFile(Log);
        EXPECT_NE(Said.find(Case.Said), std::string::npos) << Said;
        EXPECT_EQ(Said.find("render chain broke"), std::string::npos) << Said;
        EXPECT_EQ(Said.find("replayed"), std::string::npos) << Said;
    }
    std::remove(Log.c_str());
    std::remove(Input.c_str());
}

// A replayed file's 256-colour codes give their colours: palette entries, the colour cube and the
// grey ramp, as sRGB; an index is never read as a code (7 would turn on inverse video, 4 underline,
// 1 bold), and a direct colour with too few channels changes nothing.
TEST(HostProgramTest, VTReplayShowsTheColoursOf256ColourCodes)
{
    const std::string Input = TempPath("colours.vt"), Cells = TempPath("colours.json"), Log = TempPath("colours.log");
    {
        std::ofstream File(Input, std::ios::binary);
        File << "\x1b[38;5;196mR\x1b[48;5;21mB\x1b[0m\x1b[38;5;7mN\x1b[41m\x1b[48;5;4mU\x1b[0m\x1b[38;5;244;1mG"
                "\x1b[38;2;1mK";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--vt-replay", Input,
                                           "--cells", "20x5", "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::vector<FCell> Grid = ReadCells(FTestProcess::ReadFile(Cells));
    ASSERT_EQ(Grid.size(), 100u);
    const struct
    {
        int Code;
        unsigned Foreground;
        unsigned Background;
    } Expected[] = {
        {'R', 0xFF0000u, 0x000000u}, {'B', 0xFF0000u, 0x0000FFu}, {'N', 0xAAAAAAu, 0x000000u},
        {'U', 0xAAAAAAu, 0x0000AAu}, {'G', 0x808080u, 0x000000u}, {'K', 0x808080u, 0x000000u},
    };
    for (size_t X = 0; X < std::size(Expected); ++X)
    {
        EXPECT_EQ(Grid[X].Code, Expected[X].Code) << X;
        EXPECT_EQ(Grid[X].Foreground, Expected[X].Foreground) << static_cast<char>(Expected[X].Code) << std::hex << " " << Grid[X].Foreground;
        EXPECT_EQ(Grid[X].Background, Expected[X].Background) << static_cast<char>(Expected[X].Code) << std::hex << " " << Grid[X].Background;
    }
    for (const std::string& Path : {Input, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// --ansi shows a Content picture in the ANSICat applet; the run waits until the paced drawing is
// complete, so the cells and the image written at the end hold the whole picture.
TEST(HostProgramTest, AnsiFileIsDrawnInFullBeforeItsCellsAndImageAreWritten)
{
    const std::string Cells = TempPath("ansi.json"), Image = TempPath("ansi.png"), Log = TempPath("ansi.log");
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--ansi", std::string(QV_CONTENT_DIR) + "/ANSI/QuorvinBanner.ans",
                                           "--cells-out", Cells, "--terminal-png", Image};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);

    FCellsFile File;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
    const auto& [Columns, Rows, Grid] = File;
    ASSERT_GE(Columns, 80);
    // The frame's top row (code page 437 0xC9, 0xCD, 0xBB in bold cyan) and, fifteen rows below,
    // its bottom row, the last the file draws before the caption.
    const auto RowOf = [&](int Code)
    {
        for (int Index = 0; Index < Columns * Rows; ++Index)
        {
            if (Grid[static_cast<size_t>(Index)].Code == Code)
            {
                return Index;
            }
        }
        return -1;
    };
    const int Top = RowOf(0x2554), Bottom = RowOf(0x255A);
    ASSERT_GE(Top, 0);
    ASSERT_EQ(Bottom, Top + 15 * Columns);
    // The frame is 78 cells wide.
    for (int Offset = 0; Offset < 78; ++Offset)
    {
        const int Expected = Offset == 0 ? 0x2554 : Offset == 77 ? 0x2557 : 0x2550;
        EXPECT_EQ(Grid[static_cast<size_t>(Top + Offset)].Code, Expected) << Offset;
        EXPECT_EQ(Grid[static_cast<size_t>(Top + Offset)].Foreground, 0x55FFFFu) << Offset;
        EXPECT_EQ(Grid[static_cast<size_t>(Bottom + Offset)].Code, Offset == 0 ? 0x255A : Offset == 77 ? 0x255D : 0x2550) << Offset;
    }

    // The image shows the cyan frame.
    FTestImage Picture;
    ASSERT_TRUE(Picture.Load(Image));
    int Cyan = 0;
    for (size_t Index = 0; Index + 3 < Picture.Rgba.size(); Index += 4)
    {
        Cyan += Picture.Rgba[Index] < 120 && Picture.Rgba[Index + 1] > 180 && Picture.Rgba[Index + 2] > 180;
    }
    EXPECT_GT(Cyan, 500);
    for (const std::string& Path : {Cells, Image, Log})
    {
        std::remove(Path.c_str());
    }
}

// Art whose lines end with a background still set (common in real art) draws only the cells it
// writes in it: the rows a line feed brings in at the bottom stay empty, where a program's terminal
// would fill them. Every blue cell lies on a row of text, at or left of its X.
TEST(HostProgramTest, AnsiArtLeavesTheRowsItsLineFeedsBringInEmpty)
{
    const std::string Art = TempPath("bands.ans"), Cells = TempPath("bands.json"), Log = TempPath("bands.log");
    {
        std::ofstream File(Art, std::ios::binary);
        for (int Line = 0; Line < 30; ++Line)
        {
            File << "line " << Line << "\x1b[44m X\r\n";
        }
        File << "\x1b[0m";
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--ansi", Art, "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    FCellsFile File;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
    int Row = 0, Column = 0;
    ASSERT_TRUE(FindInCells(File, "line 29 X", Row, Column)) << "the picture scrolled to its last line";
    constexpr unsigned Blue = 0x0000AAu;
    int BlueCells = 0;
    for (int Y = 0; Y < File.Rows; ++Y)
    {
        int LastX = -1, LastBlue = -1;
        for (int X = 0; X < File.Columns; ++X)
        {
            const FCell& Cell = File.Grid[static_cast<size_t>(Y * File.Columns + X)];
            LastX = Cell.Code == 'X' ? X : LastX;
            LastBlue = Cell.Background == Blue ? X : LastBlue;
            BlueCells += Cell.Background == Blue;
        }
        EXPECT_LE(LastBlue, LastX) << "row " << Y;
    }
    EXPECT_GT(BlueCells, 0);
    for (const std::string& Path : {Art, Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// --ansi of a file that cannot be opened leaves the applet on its dialog: the host says so on
// standard error, still writes the dialog's cells and picture, and exits with status 1.
TEST(HostProgramTest, AnAnsiFileThatCannotBeOpenedFailsTheRunAndTheDialogIsWritten)
{
    const std::string Missing = TempPath("missing.ans"), Cells = TempPath("missing.json"), Image = TempPath("missing.png");
    const std::string Log = TempPath("missing.log"), Errors = TempPath("missing.err");
    const std::vector<std::string> Args =
        WithErrorsTo(Errors, {QV_HOST_EXE, "--offscreen", "--plain", "--ansi", Missing, "--cells-out", Cells, "--terminal-png", Image});
    EXPECT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 1) << FTestProcess::ReadFile(Log);
    EXPECT_NE(FTestProcess::ReadFile(Errors).find("Quorvin host: --ansi: could not open " + Missing + "."), std::string::npos)
        << FTestProcess::ReadFile(Errors);

    FCellsFile File;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
    int Row = 0, Column = 0;
    EXPECT_TRUE(FindInCells(File, "Enter file path or URL of ANSI file:", Row, Column));
    EXPECT_TRUE(FindInCells(File, "COULD NOT OPEN FILE:", Row, Column));
    FTestImage Picture;
    EXPECT_TRUE(Picture.Load(Image));
    for (const std::string& Path : {Cells, Image, Log, Errors})
    {
        std::remove(Path.c_str());
    }
}

// A picture too long to draw in the time the host waits for it is written as far as it was drawn,
// said on standard error, and the run exits with status 1. At four frames a second the applet's
// pacing (57600 baud, 120 characters a frame) draws at most about 58,000 characters in the two
// minutes the host waits, on any machine: the file holds more than three times as many.
TEST(HostProgramTest, AnAnsiFileTooLongToDrawInTimeIsWrittenAsItStands)
{
    const std::string Art = TempPath("long.ans"), Cells = TempPath("long.json"), Image = TempPath("long.png");
    const std::string Log = TempPath("long.log"), Errors = TempPath("long.err");
    {
        std::ofstream File(Art, std::ios::binary);
        for (int Line = 1; Line <= 3000; ++Line)
        {
            char Number[16];
            std::snprintf(Number, sizeof(Number), "line %05d ", Line);
            File << Number << std::string(60, 'x') << "\r\n";
        }
    }
    const std::vector<std::string> Args = WithErrorsTo(
        Errors, {QV_HOST_EXE, "--offscreen", "--plain", "--max-fps", "4", "--ansi", Art, "--cells-out", Cells, "--terminal-png", Image});
    EXPECT_EQ(FTestProcess::Run(Args, {}, Log, 900.0), 1) << FTestProcess::ReadFile(Log);
    EXPECT_NE(FTestProcess::ReadFile(Errors).find("Quorvin host: --ansi: the picture was not drawn in full in time; it is written as it stands."),
              std::string::npos)
        << FTestProcess::ReadFile(Errors);

    FCellsFile File;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
    int Row = 0, Column = 0;
    EXPECT_TRUE(FindInCells(File, " xxxxxxxxxx", Row, Column)) << "the lines drawn so far";
    EXPECT_FALSE(FindInCells(File, "line 03000", Row, Column)) << "the last line was not drawn";
    FTestImage Picture;
    EXPECT_TRUE(Picture.Load(Image));
    for (const std::string& Path : {Art, Cells, Image, Log, Errors})
    {
        std::remove(Path.c_str());
    }
}

// --ansi of a URL waits for the answer. One that cannot be fetched leaves what came of it (the
// page of a status other than success, or nothing when the request failed): the host says why on
// standard error, writes the cells and exits with status 1. A good answer is drawn in full.
TEST(HostProgramTest, AnAnsiUrlIsFetchedFirstAndOneThatCannotBeFailsTheRun)
{
    FQvLocalHttpServer Server;
    ASSERT_TRUE(Server.IsListening()) << Server.Error();
    Server.SetRoute("/art.ans", {FQvLocalHttpServer::ERouteKind::Whole, 200, "\x1b[1;33mFETCHED ART", ""});
    Server.SetRoute("/missing.ans", {FQvLocalHttpServer::ERouteKind::Whole, 404, "NOT HERE", ""});
    // A port bound and not listened on refuses every connection, and stays so while it is held.
    const int Refusing = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(Refusing, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof(Address);
    ASSERT_EQ(bind(Refusing, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
    ASSERT_EQ(getsockname(Refusing, reinterpret_cast<sockaddr*>(&Address), &Length), 0);
    const std::string RefusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(Address.sin_port)) + "/art.ans";

    struct FCase
    {
        std::string Url;
        int ExitStatus;
        const char* Why;
        const char* Shown;
    };
    const FCase Cases[] = {
        {Server.Url("/art.ans"), 0, nullptr, "FETCHED ART"},
        {Server.Url("/missing.ans"), 1, "the server answered with status 404", "NOT HERE"},
        {RefusedUrl, 1, "the request failed", nullptr},
    };
    const std::string Cells = TempPath("url.json"), Log = TempPath("url.log"), Errors = TempPath("url.err");
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Url);
        const std::vector<std::string> Args =
            WithErrorsTo(Errors, {QV_HOST_EXE, "--offscreen", "--plain", "--ansi", Case.Url, "--cells-out", Cells});
        EXPECT_EQ(FTestProcess::Run(Args, {"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"}, Log, 300.0), Case.ExitStatus)
            << FTestProcess::ReadFile(Log);
        const std::string Said = FTestProcess::ReadFile(Errors);
        if (Case.Why != nullptr)
        {
            EXPECT_NE(Said.find("Quorvin host: --ansi: could not fetch " + Case.Url + ": " + Case.Why + "."), std::string::npos) << Said;
        }
        else
        {
            EXPECT_EQ(Said.find("could not fetch"), std::string::npos) << Said;
        }
        FCellsFile File;
        ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
        int Row = 0, Column = 0;
        if (Case.Shown != nullptr)
        {
            EXPECT_TRUE(FindInCells(File, Case.Shown, Row, Column));
        }
    }
    close(Refusing);
    for (const std::string& Path : {Cells, Log, Errors})
    {
        std::remove(Path.c_str());
    }
}

// While a program run from the shell is on screen, --cells-out gives its emulator's cursor, 1-based
// as the replay's: right after the text the program printed last. A program whose output has not
// come yet has its emulator's cursor at the start.
TEST(HostProgramTest, TheCellsOfAProgramOnScreenCarryItsEmulatorsCursor)
{
    const std::string Cells = TempPath("program.json"), Log = TempPath("program.log");
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--max-fps", "30", "--frames", "60",
                                           "--keys", "run sh -c \"printf '\\033[2J\\033[5;7H\\132\\132'; exec sleep 600\"{Enter}",
                                           "--cells-out", Cells};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);

    FCellsFile File;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
    int CursorRow = 0, CursorColumn = 0;
    const std::string Json = FTestProcess::ReadFile(Cells);
    ASSERT_EQ(std::sscanf(Json.c_str(), "{\"columns\":%*d,\"rows\":%*d,\"cursor\":[%d,%d]", &CursorRow, &CursorColumn), 2) << Json.substr(0, 80);
    int Row = 0, Column = 0;
    // "ZZ", written in octal so that the echoed command line does not hold it.
    if (FindInCells(File, "ZZ", Row, Column))
    {
        EXPECT_EQ(Row, 4);
        EXPECT_EQ(Column, 6);
        EXPECT_EQ(CursorRow, Row + 1);
        EXPECT_EQ(CursorColumn, Column + 3);
    }
    else
    {
        EXPECT_EQ(CursorRow, 1);
        EXPECT_EQ(CursorColumn, 1);
    }
    for (const std::string& Path : {Cells, Log})
    {
        std::remove(Path.c_str());
    }
}

// A terminal that shows no new image after the last key (an applet that draws nothing or only its
// first screen, a program that is missing, a replay that only moves the cursor) is written as it
// stands, at once: the run never waits for an image that never comes, and fails only where a
// program could not start.
TEST(HostProgramTest, PicturesOfATerminalThatDrawsNothingNewAreWrittenAsItStands)
{
    const std::string Replay = TempPath("home.vt");
    {
        std::ofstream File(Replay, std::ios::binary);
        File << "\x1b[H";
    }
    const std::vector<std::vector<std::string>> Cases = {{"--app", "blankscreen"},
                                                         {"--app", "SceneCaptureViewer"},
                                                         {"--app", "run"},
                                                         {"--app", "run /no/such/program"},
                                                         {"--app", "LevelSelect", "--keys", "{Up}{Enter}"},
                                                         {"--vt-replay", Replay, "--cells", "20x5"}};
    std::vector<pid_t> Runs;
    for (size_t Index = 0; Index < Cases.size(); ++Index)
    {
        std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--terminal-png",
                                         TempPath(std::to_string(Index) + ".png"), "--png", TempPath(std::to_string(Index) + "w.png")};
        Args.insert(Args.end(), Cases[Index].begin(), Cases[Index].end());
        Runs.push_back(FTestProcess::Start(Args, {}, TempPath(std::to_string(Index) + ".log")));
    }
    for (size_t Index = 0; Index < Cases.size(); ++Index)
    {
        const std::string Log = TempPath(std::to_string(Index) + ".log");
        // The run applet's program could not start: said, and the run fails (its screen is written).
        const int ExitStatus = Cases[Index][1].rfind("run", 0) == 0 ? 1 : 0;
        EXPECT_EQ(FTestProcess::Wait(Runs[Index], 300.0), ExitStatus) << Cases[Index][1] << "\n" << FTestProcess::ReadFile(Log);
        FTestImage Terminal, Window;
        EXPECT_TRUE(Terminal.Load(TempPath(std::to_string(Index) + ".png"))) << Cases[Index][1];
        EXPECT_TRUE(Window.Load(TempPath(std::to_string(Index) + "w.png"))) << Cases[Index][1];
        EXPECT_EQ(FTestProcess::ReadFile(Log).find("in time"), std::string::npos) << Cases[Index][1];
        for (const char* Suffix : {".png", "w.png", ".log"})
        {
            std::remove(TempPath(std::to_string(Index) + Suffix).c_str());
        }
    }
    std::remove(Replay.c_str());
}

// A program's output that comes while the run ends (here after the last frame asked for) is in
// the cells and the picture alike, or in neither: both show the same screen. The picture's rows
// that hold text are the rows whose cells hold text.
TEST(HostProgramTest, TheCellsAndThePictureWrittenShowTheSameScreen)
{
    const std::string Script = TempPath("late.sh"), Cells = TempPath("late.json"), Image = TempPath("late.png");
    const std::string Log = TempPath("late.log");
    {
        std::ofstream File(Script);
        File << "#!/bin/sh\nsleep 0.5\nseq 1 12\n";
    }
    chmod(Script.c_str(), 0755);
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--keys",
                                           "run " + Script + "{Enter}", "--cells-out", Cells, "--terminal-png", Image};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);

    FCellsFile File;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(Cells, File));
    const auto& [Columns, Rows, Grid] = File;
    FTestImage Picture;
    ASSERT_TRUE(Picture.Load(Image));
    const int CellHeight = Picture.Height / Rows;
    for (int Row = 0; Row < Rows; ++Row)
    {
        bool bText = false;
        for (int Column = 0; Column < Columns; ++Column)
        {
            bText |= Grid[static_cast<size_t>(Row * Columns + Column)].Code > 32;
        }
        // The middle of the row's cells, away from the glow that spills into neighbouring rows.
        int Lit = 0;
        for (int Y = Row * CellHeight + CellHeight / 3; Y < Row * CellHeight + 2 * CellHeight / 3; ++Y)
        {
            for (int X = Picture.Width / 20; X < Picture.Width / 2; ++X)
            {
                const unsigned P = Picture.Pixel(X, Y);
                Lit += std::max({(P >> 16) & 0xFFu, (P >> 8) & 0xFFu, P & 0xFFu}) >= 128u ? 1 : 0;
            }
        }
        EXPECT_EQ(bText, Lit > 0) << "row " << Row << ": " << Lit << " lit pixels\n" << FTestProcess::ReadFile(Log);
    }
    for (const std::string& Path : {Script, Cells, Image, Log})
    {
        std::remove(Path.c_str());
    }
}

// The shell's openbg shows an image file behind the terminal (whose opacity it lowers): the window's
// picture takes the image's colour where the terminal draws nothing.
TEST(HostProgramTest, OpenbgShowsAnImageFileBehindTheTerminal)
{
    const std::string Image = TempPath("bg.png"), Window = TempPath("bgwindow.png"), Log = TempPath("bg.log");
    {
        png_image Png{};
        Png.version = PNG_IMAGE_VERSION;
        Png.width = 32;
        Png.height = 24;
        Png.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> Pixels;
        for (int Index = 0; Index < 32 * 24; ++Index)
        {
            Pixels.insert(Pixels.end(), {200, 30, 160});
        }
        ASSERT_TRUE(png_image_write_to_file(&Png, Image.c_str(), 0, Pixels.data(), 0, nullptr));
    }
    const std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--keys",
                                           "openbg " + Image + "{Enter}", "--png", Window};
    ASSERT_EQ(FTestProcess::Run(Args, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);

    FTestImage Shown;
    ASSERT_TRUE(Shown.Load(Window));
    // The lower right quarter, below the shell's lines: the image's magenta through the terminal.
    const unsigned P = Shown.Pixel(Shown.Width * 3 / 4, Shown.Height * 3 / 4);
    const unsigned Red = (P >> 16) & 0xFF, Green = (P >> 8) & 0xFF, Blue = P & 0xFF;
    EXPECT_GT(Red, 60u) << std::hex << P;
    EXPECT_GT(Blue, 45u) << std::hex << P;
    EXPECT_LT(Green, Red / 3) << std::hex << P;
    for (const std::string& Path : {Image, Window, Log})
    {
        std::remove(Path.c_str());
    }
}

// The media applets in the host's terminal. The video demo plays the sample video of the media
// library the host gives its terminal, drawn as characters in the video's colours over most of the
// screen (paced at 60 frames a second, the run lasts two seconds, in which the player delivers
// dozens of frames). The scene capture viewer, which gets no capture outside the world mode, says
// so on its screen.
TEST(HostProgramTest, TheVideoDemoPlaysTheSampleVideoAndTheSceneCaptureViewerSaysItHasNoCapture)
{
    const std::string VideoCells = TempPath("video.json"), VideoLog = TempPath("video.log");
    const std::string CaptureCells = TempPath("capture.json"), CaptureLog = TempPath("capture.log");
    const pid_t Video = FTestProcess::Start({QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--app", "VideoDemo",
                                             "--max-fps", "60", "--frames", "120", "--cells-out", VideoCells},
                                            {}, VideoLog);
    const pid_t Capture = FTestProcess::Start({QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--app",
                                               "SceneCaptureViewer", "--frames", "30", "--cells-out", CaptureCells},
                                              {}, CaptureLog);
    ASSERT_EQ(FTestProcess::Wait(Video, 300.0), 0) << FTestProcess::ReadFile(VideoLog);
    ASSERT_EQ(FTestProcess::Wait(Capture, 300.0), 0) << FTestProcess::ReadFile(CaptureLog);

    FCellsFile Shown;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(VideoCells, Shown));
    int Drawn = 0;
    std::set<unsigned> Colours;
    for (const FCell& Cell : Shown.Grid)
    {
        const unsigned Brightest = std::max({Cell.Foreground >> 16, (Cell.Foreground >> 8) & 0xFFu, Cell.Foreground & 0xFFu});
        if (Cell.Code >= 33 && Cell.Code <= 122 && Brightest >= 0x40)
        {
            ++Drawn;
            Colours.insert(Cell.Foreground);
        }
    }
    EXPECT_GT(Drawn, static_cast<int>(Shown.Grid.size()) * 3 / 4) << FTestProcess::ReadFile(VideoLog);
    EXPECT_GE(Colours.size(), 12u) << "the picture's colours, not one";

    FCellsFile Said;
    ASSERT_NO_FATAL_FAILURE(ReadCellsFile(CaptureCells, Said));
    int Row = 0, Column = 0;
    EXPECT_TRUE(FindInCells(Said, "NO SCENE CAPTURE", Row, Column)) << FTestProcess::ReadFile(CaptureCells).substr(0, 200);
    for (const std::string& Path : {VideoCells, VideoLog, CaptureCells, CaptureLog})
    {
        std::remove(Path.c_str());
    }
}
