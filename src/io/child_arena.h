#pragma once

#include <cstddef>

// Memory for a child process that does one piece of work and exits. A model reader allocates
// millions of small blocks, and on a large file most of its time goes to the system finding and
// mapping fresh pages for them. In such a child, operator new can instead hand out consecutive
// pieces of one large reservation whose pages a second thread maps in ahead of use, and delete
// can mostly keep them: the process exit gives everything back at once.
namespace orva::io {

// Switches this process's operator new to the arena. Only for a child that exits when its work is
// done: of the memory freed afterwards, only small blocks are used again (by the thread that freed
// them, for blocks of the same size), large ones freed with their size go back to the system, and
// the rest stays taken.
// False, with operator new left as it was, when the room could not be reserved. Call it while this
// is the only thread of the process.
bool startChildArena();

// How many bytes the arena has handed out (0 when it is not running).
size_t childArenaUsed();

} // namespace orva::io
