/*
 * Declares the Windows scalar aliases, handle types, status and error numbers, and the structures
 * that the process, pipe, pseudo-console and version calls exchange. Handles and modules are
 * untyped pointers. HRESULTs are signed 32-bit values that HRESULT_FROM_WIN32 builds from error
 * numbers, while flags and error numbers are unsigned constants compared against DWORDs.
 */
#pragma once

#include "HAL/Platform.h"

#include <cstddef>
#include <cstdint>

// The Windows scalar types, structures and constants used by the process and pseudo-console calls,
// with their Windows names and 64-bit Windows sizes.

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using LONG = int32_t;
using HRESULT = int32_t;
using SIZE_T = size_t;
using DWORD_PTR = uintptr_t;
using ULONGLONG = uint64_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPCSTR = const char*;
using LPBYTE = BYTE*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using PSIZE_T = SIZE_T*;
using HANDLE = void*;
using PHANDLE = HANDLE*;
using HMODULE = void*;
using HPCON = void*;
using FARPROC = void (*)();

#ifndef TRUE
// Guarded so that a TRUE or FALSE already defined by an included header is kept.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Every bit set: it compares unequal to null, so null and this are two separate values.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INFINITE 0xFFFFFFFFu

#define S_OK static_cast<HRESULT>(0)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
// Success is any non-negative HRESULT, so S_OK and positive values both pass.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// Zero and negative values pass through unchanged; a positive error number keeps its low 16 bits
// under 0x80070000, e.g. ERROR_INVALID_HANDLE (6) becomes 0x80070006 and ERROR_INVALID_PARAMETER
// (87, 0x57) becomes E_INVALIDARG.
#define HRESULT_FROM_WIN32(x)                                                                              \
    (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)                                                \
                                  : static_cast<HRESULT>((static_cast<uint32_t>(x) & 0x0000FFFFu) | 0x80070000u))

// Error numbers (GetLastError).
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_GEN_FAILURE 31u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BROKEN_PIPE 109u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_BAD_EXE_FORMAT 193u
#define ERROR_DIRECTORY 267u
#define ERROR_OLD_WIN_VERSION 1150u

// Waiting and exit codes.
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

// Process creation.
#define STARTF_USESTDHANDLES 0x00000100u
#define EXTENDED_STARTUPINFO_PRESENT 0x00080000u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE static_cast<DWORD_PTR>(0x00020016u)

// Pipe modes (SetNamedPipeHandleState).
#define PIPE_WAIT 0x00000000u
#define PIPE_NOWAIT 0x00000001u

// Version checks.
#define VER_MINORVERSION 0x0000001u
// Each type bit's position picks the three bits of the condition mask that hold its condition:
// VER_MINORVERSION (bit 0) uses bits 0 to 2, and VER_MAJORVERSION (bit 1) uses bits 3 to 5.
#define VER_MAJORVERSION 0x0000002u
#define VER_SERVICEPACKMAJOR 0x0000020u
// The value that Compare in WindowsSystemApi.cpp treats as greater or equal.
#define VER_GREATER_EQUAL 3u

// Columns in X and rows in Y; CreatePseudoConsole and ResizePseudoConsole refuse either when it is
// below 1.
struct COORD
{
    SHORT X;
    SHORT Y;
};

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct STARTUPINFOW
{
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

/** Opaque: made by InitializeProcThreadAttributeList in a block the caller allocates. */
struct _PROC_THREAD_ATTRIBUTE_LIST;
using PPROC_THREAD_ATTRIBUTE_LIST = _PROC_THREAD_ATTRIBUTE_LIST*;
using LPPROC_THREAD_ATTRIBUTE_LIST = _PROC_THREAD_ATTRIBUTE_LIST*;

// StartupInfo comes first, so the structure's address is also a valid STARTUPINFOW address.
struct STARTUPINFOEXW
{
    STARTUPINFOW StartupInfo;
    LPPROC_THREAD_ATTRIBUTE_LIST lpAttributeList;
};

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// VerifyVersionInfoW reads only dwMajorVersion, dwMinorVersion and wServicePackMajor from it.
struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
