// engine-sim's standard output as this host sees it: a console or not, and
// text written to it. Each host has its own file.
#pragma once

#include <optional>
#include <string>

namespace engine_sim {

// The columns of the console standard output goes to (a terminal, a Windows
// console), at least 1, read anew at each call (a window can be resized);
// nothing when standard output is a file or a pipe.
std::optional<int> OutputConsoleColumns();

// Writes UTF-8 text (the QR codes' half blocks, an interface's name) to
// standard output and flushes it. To a Windows console as the characters it
// stands for, whatever the console's code page (Wine's C runtime re-encodes
// printf's bytes for a console by its own locale, so the blocks came out as
// "â" and two boxes); to a file or pipe, and on Linux, as its bytes. Waits
// while the console takes no output.
void WriteOutput(const std::string& text);

}  // namespace engine_sim
