#pragma once

#include "Windows/WindowsTypes.h"

// Handles, the calling thread's last error, anonymous pipes and writing. Pipe ends are file
// descriptors opened close-on-exec; a handle is valid from its creation to its CloseHandle.

/** The last error set by a failing call on this thread. */
DWORD GetLastError();
/** Sets the last error; GetLastErrno is then 0. */
void SetLastError(DWORD ErrorCode);
/**
 * The errno value the last error stands for, when the failing call failed on one of the system's
 * (a file or folder missing, a start refused, no terminal to be had); 0 when it failed on a check
 * of its own (a bad handle or parameter). A Windows number says little here: ENOENT of a script's
 * interpreter and of the program itself are both ERROR_FILE_NOT_FOUND, ELOOP and ENOTDIR both
 * ERROR_PATH_NOT_FOUND.
 */
int GetLastErrno();

/** Closes a handle of any kind made by these calls. */
BOOL CloseHandle(HANDLE Object);

/** An anonymous pipe. Handles are never inherited here: children get them only as standard handles. */
BOOL CreatePipe(PHANDLE ReadPipe, PHANDLE WritePipe, LPSECURITY_ATTRIBUTES PipeAttributes, DWORD Size);

/**
 * PIPE_NOWAIT makes WriteFile on the handle take what fits without waiting (it then reports fewer
 * bytes written); PIPE_WAIT, the default, waits until everything is written.
 */
BOOL SetNamedPipeHandleState(HANDLE Pipe, LPDWORD Mode, LPDWORD MaxCollectionCount, LPDWORD CollectDataTimeout);

/** Writes to a pipe or a pseudo console's input. Overlapped writes are not offered (must be null). */
BOOL WriteFile(HANDLE File, LPCVOID Buffer, DWORD NumberOfBytesToWrite, LPDWORD NumberOfBytesWritten,
               void* Overlapped);
