// engine-sim's console while it serves. Each host has its own file.
#pragma once

#include <string>

namespace engine_sim {

// On Windows turns QuickEdit off for engine-sim's console, so that a click
// into its window starts no selection (which would pause its output until a
// key is pressed). The servers never wait for the console anyway; this
// keeps the report lines coming. Nothing to do elsewhere: a paused terminal
// only delays the report lines.
void KeepConsoleFlowing();

// Writes UTF-8 text (the QR codes' half blocks, an interface's name) to
// standard output, after what printf holds. To a Windows console as the
// characters it stands for, whatever the console's code page (Wine's C
// runtime re-encodes printf's bytes for a console by its own locale, so the
// blocks came out as "â" and two boxes); to a file or pipe, and on Linux,
// as its bytes.
void PrintUtf8(const std::string& text);

}  // namespace engine_sim
