#pragma once

#include "Windows/WindowsTypes.h"

// Child processes. CreateProcessW splits the command line into an argument vector by the Windows
// rules (quotes group words, backslashes escape quotes) and starts the program directly with it,
// never through a shell; the program is the file FProgramSearch finds (Windows/ProgramSearch.h): a
// name without a slash is looked up on PATH.

/** The only heap; HeapAlloc and HeapFree are malloc and free. */
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE Heap, DWORD Flags, SIZE_T Bytes);
BOOL HeapFree(HANDLE Heap, DWORD Flags, LPVOID Memory);
#define HEAP_ZERO_MEMORY 0x00000008u

/** With a null list (or a short Size) reports the size needed through Size and fails with ERROR_INSUFFICIENT_BUFFER. */
BOOL InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST AttributeList, DWORD AttributeCount,
                                       DWORD Flags, PSIZE_T Size);
/** Only PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE is offered; Value is the HPCON itself. */
BOOL UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST AttributeList, DWORD Flags, DWORD_PTR Attribute,
                               LPVOID Value, SIZE_T Size, LPVOID PreviousValue, PSIZE_T ReturnSize);
void DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST AttributeList);

/**
 * Starts a program. With a pseudo console in the extended start-up information the child runs in a
 * new session whose controlling terminal is that console, with standard input, output and error on
 * it; standard handles given with STARTF_USESTDHANDLES then replace those that are not null. The
 * environment block (UTF-16 with CREATE_UNICODE_ENVIRONMENT) replaces the inherited environment.
 * A file of no format exec knows that does not look like a program (a script without "#!") runs
 * through /bin/sh with the file's path and the arguments, as execvp runs it.
 * Errors: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a folder, a file that
 * may not be executed), ERROR_BAD_EXE_FORMAT (a program file of a format exec does not know),
 * ERROR_DIRECTORY (the working directory),
 * ERROR_INVALID_PARAMETER; GetLastErrno gives the errno behind each but the last (exec's for the
 * program's search and start, stat's for the working directory).
 */
BOOL CreateProcessW(LPCWSTR ApplicationName, LPWSTR CommandLine, LPSECURITY_ATTRIBUTES ProcessAttributes,
                    LPSECURITY_ATTRIBUTES ThreadAttributes, BOOL bInheritHandles, DWORD CreationFlags,
                    LPVOID Environment, LPCWSTR CurrentDirectory, LPSTARTUPINFOW StartupInfo,
                    LPPROCESS_INFORMATION ProcessInformation);

/** Process handles are signalled once the process has ended (it is then reaped). */
DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds);

/**
 * STILL_ACTIVE while the process runs; then its exit status, 128 + the signal number for a process
 * ended by a signal, or the code given to TerminateProcess when that call ended it.
 */
BOOL GetExitCodeProcess(HANDLE Process, LPDWORD ExitCode);

/** Ends the process and its process group (SIGKILL) without waiting for them to end. */
BOOL TerminateProcess(HANDLE Process, DWORD ExitCode);

// This platform's own calls, without a Windows counterpart.

/**
 * Gives a process, and the programs of the process group it leads, at most Milliseconds to end (as
 * programs do once their terminal hangs up), then ends with SIGKILL what remains of that group:
 * the programs it started there and, when it still runs, the process itself, whose exit code is
 * then ExitCode as under TerminateProcess. It does not wait for them to end. A process started
 * with a pseudo console leads a group of its own; one started without leads none and is ended
 * alone. A process that has already been waited for is left alone with its group
 * (ERROR_ACCESS_DENIED): that group's id may name another group by now.
 */
BOOL EndProcessGroup(HANDLE Process, DWORD Milliseconds, DWORD ExitCode);

/**
 * The signal that ended the process (SIGKILL when TerminateProcess or EndProcessGroup ended it); 0
 * while it runs, when it exited, or for a handle that is not a process's.
 */
int GetProcessEndingSignal(HANDLE Process);

/** The process environment as a block of UTF-16 "name=value" strings ending with an empty one. */
LPWSTR GetEnvironmentStringsW();
BOOL FreeEnvironmentStringsW(LPWSTR Block);
