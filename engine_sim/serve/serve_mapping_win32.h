// Windows only: what engine-sim's link server does with one link message.
#pragma once

#include "data/link_block.h"
#include "win32_api.h"

namespace engine_sim {

// Serves the request block that starts `offset` bytes into the client's
// mapping, named by the global atom `atom`: opens the mapping, maps it, fills
// the reads from source and hands the writes to it. Every record is checked
// against the mapping's real size (and kBlockAreaSize), whatever the block
// claims; nothing outside is read or written. Read records of a form not in
// forms count as malformed. Returns false, having served at most the
// records before the fault, when the atom or mapping is unknown, the offset
// lies outside, or the block is malformed. The mapping is unmapped
// and closed before returning.
bool ServeMappedBlock(ATOM atom, LPARAM offset, panel::ValueSource& source, panel::ReadForms forms);

}  // namespace engine_sim
