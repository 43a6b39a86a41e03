#pragma once

// Gives the memory that bulk work freed back to the system. The allocator keeps freed
// blocks for reuse; after a load that built and dropped large temporary structures (the
// own listings of a full program folder), that would stay counted as the program's own.

namespace FreedMemory {

void giveBack();

} // namespace FreedMemory
