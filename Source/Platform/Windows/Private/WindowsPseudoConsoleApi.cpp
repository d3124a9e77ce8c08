#include "Windows/WindowsPseudoConsoleApi.h"

#include "Windows/WindowsHandleApi.h"
#include "WindowsKernelObjects.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
HRESULT LastErrorResult(DWORD Error)
{
    SetLastError(Error);
    return HRESULT_FROM_WIN32(Error);
}

bool SetWindowSize(int32 Master, COORD Size)
{
    winsize Window{};
    Window.ws_col = static_cast<unsigned short>(Size.X);
    Window.ws_row = static_cast<unsigned short>(Size.Y);
    return ::ioctl(Master, TIOCSWINSZ, &Window) == 0;
}

// Opens the master side (non-blocking, so that reads never wait) and the slave side of a new
// pseudo terminal. Input is taken as UTF-8, so that erasing removes whole characters, and, as in a
// Windows console, Backspace (8) is the erase character. Tabs written by programs reach the reader
// as tabs (no tab expansion): the terminal that shows the output moves to its tab stops itself,
// where expansion here would count the bytes of escape sequences as columns.
bool OpenTerminal(FWindowsPseudoConsole& Console)
{
    Console.Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Console.Master < 0 || ::grantpt(Console.Master) != 0 || ::unlockpt(Console.Master) != 0)
    {
        return false;
    }
    char Path[256];
    if (::ptsname_r(Console.Master, Path, sizeof(Path)) != 0)
    {
        return false;
    }
    Console.SlavePath = Path;
    Console.Slave = ::open(Path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Console.Slave < 0)
    {
        return false;
    }
    termios Settings{};
    if (::tcgetattr(Console.Slave, &Settings) == 0)
    {
        Settings.c_iflag |= IUTF8;
        Settings.c_cc[VERASE] = 8;
        Settings.c_oflag = (Settings.c_oflag & ~TABDLY) | TAB0;
        ::tcsetattr(Console.Slave, TCSANOW, &Settings);
    }
    return ::fcntl(Console.Master, F_SETFL, ::fcntl(Console.Master, F_GETFL) | O_NONBLOCK) == 0;
}
} // namespace

HRESULT CreatePseudoConsole(COORD Size, HANDLE Input, HANDLE Output, DWORD Flags, HPCON* PseudoConsole)
{
    if (!PseudoConsole || Size.X < 1 || Size.Y < 1)
    {
        return E_INVALIDARG;
    }
    *PseudoConsole = nullptr;
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsPipeEnd* InputEnd = WindowsHandles::Find<FWindowsPipeEnd>(Input);
    FWindowsPipeEnd* OutputEnd = WindowsHandles::Find<FWindowsPipeEnd>(Output);
    // The console reads the input pipe and writes the output pipe; the caller keeps the far ends.
    if (!InputEnd || !OutputEnd || !InputEnd->bReadEnd || OutputEnd->bReadEnd || !InputEnd->Pipe->WriteEnd
        || !OutputEnd->Pipe->ReadEnd)
    {
        return LastErrorResult(ERROR_INVALID_HANDLE);
    }
    auto* Console = new FWindowsPseudoConsole();
    if (!OpenTerminal(*Console) || !SetWindowSize(Console->Master, Size))
    {
        const int Errno = errno;
        delete Console;
        return HRESULT_FROM_WIN32(WindowsHandles::SetLastErrorFromErrno(Errno));
    }
    // The caller's ends now lead to the master side: what it writes is typed into the terminal and
    // what it reads is the terminal's output.
    for (FWindowsPipeEnd* CallerEnd : {InputEnd->Pipe->WriteEnd, OutputEnd->Pipe->ReadEnd})
    {
        if (::dup3(Console->Master, CallerEnd->Descriptor, O_CLOEXEC) < 0)
        {
            const int Errno = errno;
            delete Console;
            return HRESULT_FROM_WIN32(WindowsHandles::SetLastErrorFromErrno(Errno));
        }
    }
    *PseudoConsole = static_cast<HPCON>(WindowsHandles::Register(Console));
    return S_OK;
}

HRESULT ResizePseudoConsole(HPCON PseudoConsole, COORD Size)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsPseudoConsole* Console = WindowsHandles::Find<FWindowsPseudoConsole>(PseudoConsole);
    if (!Console)
    {
        return LastErrorResult(ERROR_INVALID_HANDLE);
    }
    if (Size.X < 1 || Size.Y < 1)
    {
        return E_INVALIDARG;
    }
    return SetWindowSize(Console->Master, Size) ? S_OK : HRESULT_FROM_WIN32(WindowsHandles::SetLastErrorFromErrno(errno));
}

void ClosePseudoConsole(HPCON PseudoConsole)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    if (FWindowsPseudoConsole* Console = WindowsHandles::Find<FWindowsPseudoConsole>(PseudoConsole))
    {
        WindowsHandles::Unregister(PseudoConsole);
        delete Console;
    }
}
