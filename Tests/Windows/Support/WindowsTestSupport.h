#pragma once

// Helpers for the Windows-call tests: running a program with its output on a pipe.

#include "Windows/WindowsHWrapper.h"

#include <string>

namespace WindowsTest
{
/**
 * Runs CommandLine (in WorkingDirectory when given) with standard output on a pipe, waits for it
 * and returns what it wrote; "<not started N>" when CreateProcessW failed with error N.
 */
std::string RunAndCapture(const std::u16string& CommandLine, DWORD* OutExitCode = nullptr,
                          const char16_t* WorkingDirectory = nullptr);
/** Reads everything a pipe holds until its writers are gone. */
std::string ReadAll(HANDLE ReadEnd);
/** CreateProcessW's error for a command line and working directory (0 when it started). */
DWORD StartError(const std::u16string& CommandLine, const char16_t* WorkingDirectory = nullptr);
} // namespace WindowsTest
