#pragma once

// Waiting for the desktop's next event on the display connection itself (X11): a still window
// then costs one sleeping poll per frame, where SDL's own wait pumps the event queue (several
// reads of the connection and Xlib's event scans) every time it is called. Kept apart from the
// engine headers, which Xlib's macros would clash with.

struct SDL_Window;

class FHostDisplayWait
{
public:
    /** Takes the X11 display of Window; false (and nothing to wait on) for any other desktop. */
    bool Attach(SDL_Window* Window);
    bool IsAttached() const { return Display != nullptr; }
    /**
     * With bFlush sends what Xlib buffered (which also reads the connection), then sleeps until the
     * display has something to read or Milliseconds pass. True when something may be pending
     * (data, an event Xlib holds already, or a signal, which SDL turns into an event when it
     * pumps next).
     */
    bool Wait(int Milliseconds, bool bFlush) const;

private:
    void* Display = nullptr;
};
