#pragma once

#include <string>
#include <vector>

namespace WindowsCommandLine
{
/**
 * Splits a command line into arguments by the Windows rules: the program name ends at the next
 * blank, or at its closing quote when it starts with one (inside those quotes "" stands for a
 * quote of the name: a file's name here may hold one, where a Windows name cannot); then blanks
 * separate arguments, quotes group blanks into an argument, 2n backslashes before a quote are n
 * backslashes (and the quote groups), 2n+1 are n backslashes and a literal quote, "" inside quotes
 * is a literal quote, and other backslashes are literal. Nothing else is special: no variables,
 * globs or command separators.
 */
std::vector<std::u16string> Split(const std::u16string& CommandLine);
} // namespace WindowsCommandLine
