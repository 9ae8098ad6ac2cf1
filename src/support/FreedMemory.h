#pragma once

namespace tarnwick {

// Hands memory the process has freed back to the system where the C library keeps it for reuse
// (glibc holds it in its arenas). Takes a few milliseconds on a large heap: call it after a large
// part of the heap was freed, not as a habit.
void giveFreedMemoryBack();

} // namespace tarnwick
