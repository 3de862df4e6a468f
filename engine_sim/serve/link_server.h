// engine-sim's link server for this host: on Linux the link's abstract Unix
// socket, on Windows a hidden window of the link's class answering the
// registered link message. Each host has its own implementation file.
#pragma once

#include <functional>

#include "data/link_block.h"
#include "engine_sim/sources/source.h"

namespace engine_sim {

// Serves the link from source until a stop is asked for (Ctrl+C, SIGTERM, or
// the console closed) and returns 0. Runs started once clients can reach
// the link, before the first is served: what it prints must be queued (it
// runs on the thread that answers the clients). A block with a read record
// of a form not in forms is refused as a whole, as one that is malformed.
// Reports "exchanges: N" (report_lines.h) once a second and at exit: the
// source's own count when it has one, else the exchanges served since
// start, refused blocks included. When another server already holds the
// link: says so on standard error and returns 2, without running started.
// Any other failure to start: says why on standard error and returns 1.
int RunLinkServer(Source& source, panel::ReadForms forms, const std::function<void()>& started);

}  // namespace engine_sim
