#include "support/FreedMemory.h"

// Any C library header says which library it is.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnwick {

void giveFreedMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace tarnwick
