// The simulator link client: open, queue reads, process them in one exchange,
// close. One link per program, on the program's one thread; the
// client closes the link itself when the program ends.
//
// Every call returns true on success and sets result to LinkResult::Ok, or
// returns false with the reason in result.
//
// When the server the link was opened with has gone (the simulator was
// closed), process looks for a server again before it gives up, so a
// restarted simulator is picked up by the next exchange; the link stays open
// throughout.
#pragma once

#include <cstdint>

#include "data/link_result.h"

namespace panel {

// Finds the link server, makes the exchange area and checks the server's
// versions (up to 5 tries 100 ms apart). selector 0 accepts any simulator;
// another value accepts only the simulator with that number (WrongFs).
// Already open: fails with Open and changes nothing.
bool LinkOpen(std::uint32_t selector, LinkResult& result);

// Queues a read of size bytes at offset into destination, which must stay
// valid until the next process. The destination is written by the next
// successful process and at no other time. Fails with NotOpen, or with Size
// when the record would not fit in the block.
bool LinkRead(std::uint32_t offset, std::uint32_t size, void* destination, LinkResult& result);

// Sends everything queued in one exchange and waits for the answer; on
// success copies each read's bytes to its destination, on failure writes no
// destination. The queue is empty afterwards either way. Fails with NotOpen,
// NoData, Timeout, SendMsg or Data. Waits at most the host's bound: 2 s on
// Linux; on Windows 2 s per try.
bool LinkProcess(LinkResult& result);

// Releases the link; nothing when it is not open.
void LinkClose();

}  // namespace panel
