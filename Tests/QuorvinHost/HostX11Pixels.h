#pragma once

// Reading back what the X server shows, for the window tests. Include it last: Xlib's macros would
// clash with the engine's names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

/** The 0xRRGGBB pixels of a rectangle of Target, row by row; empty when it cannot be read. */
inline std::vector<unsigned long> ReadX11Pixels(Display* XDisplay, Drawable Target, int X, int Y, int Width, int Height)
{
    std::vector<unsigned long> Pixels;
    XImage* Image = XGetImage(XDisplay, Target, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height), AllPlanes, ZPixmap);
    if (Image == nullptr)
    {
        return Pixels;
    }
    Pixels.reserve(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    for (int Row = 0; Row < Height; ++Row)
    {
        for (int Column = 0; Column < Width; ++Column)
        {
            Pixels.push_back(XGetPixel(Image, Column, Row) & 0xFFFFFFul);
        }
    }
    XDestroyImage(Image);
    return Pixels;
}

/** How many pixels of a rectangle of Target satisfy Matches(0xRRGGBB); -1 when it cannot be read. */
template <typename FMatches>
int CountX11Pixels(Display* XDisplay, Drawable Target, int X, int Y, int Width, int Height, FMatches Matches)
{
    const std::vector<unsigned long> Pixels = ReadX11Pixels(XDisplay, Target, X, Y, Width, Height);
    return Pixels.empty() ? -1 : static_cast<int>(std::count_if(Pixels.begin(), Pixels.end(), Matches));
}

/**
 * Reads a rectangle of Target until more than Least of its pixels satisfy Matches(0xRRGGBB): true
 * then, false when two minutes pass (a hang). A window that cannot be read yet counts none.
 */
template <typename FMatches>
bool WaitForX11Pixels(Display* XDisplay, Drawable Target, int X, int Y, int Width, int Height, int Least, FMatches Matches)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (CountX11Pixels(XDisplay, Target, X, Y, Width, Height, Matches) <= Least)
    {
        if (std::chrono::steady_clock::now() > Deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
