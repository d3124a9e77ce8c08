#pragma once

#include "Windows/WindowsTypes.h"

// Pseudo consoles are POSIX pseudo terminals. CreatePseudoConsole opens one of the given size and
// connects it to the two pipes it is given: the other end of the Input pipe (the one the caller
// writes) and of the Output pipe (the one the caller reads) then lead to the terminal's master side,
// which reads without blocking; a process started with the console gets the terminal as its
// controlling terminal. Resizing sets the terminal's window size, which sends SIGWINCH to the
// terminal's foreground processes. Closing releases the terminal; its processes get SIGHUP once
// the pipe ends leading to it are closed too.

HRESULT CreatePseudoConsole(COORD Size, HANDLE Input, HANDLE Output, DWORD Flags, HPCON* PseudoConsole);
HRESULT ResizePseudoConsole(HPCON PseudoConsole, COORD Size);
void ClosePseudoConsole(HPCON PseudoConsole);
