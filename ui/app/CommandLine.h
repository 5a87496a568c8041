#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zanto {

// The command line starts the game; only "--help" and "--version" are answered instead, on
// standard output and without a window. Everything else is ignored, as it always was.
enum class CommandLineRequest { Play, Help, Version };

// The first of the two options wins; nothing after "--" counts as one.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

std::string HelpText(std::string_view programName);
// From the version information the build put into the program.
std::string VersionText();

// Writes the answer to out. 0, or 1 with a line on standard error when out would not take it
// (a full disk): a help text that never arrived is not a success.
int AnswerCommandLine(CommandLineRequest request, std::string_view programName, std::FILE* out);

} // namespace zanto
